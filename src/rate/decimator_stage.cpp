#include "rate/decimator_stage.h"

#include "rate/fir_output.h"

namespace {

// Called with the padded tap count as a constant (0: the stage's own), so
// that the compiler lays out each window's products as a few whole vectors.
template <int Taps, int Down = 0>
std::size_t run_windows(DecimatorStage& stage, std::int16_t* out, std::size_t most)
{
    const FirStage& fir = *stage.fir;
    const int taps = Taps != 0 ? Taps : stage.padded_taps;
    const std::size_t needed = static_cast<std::size_t>(fir.taps);
    std::size_t window = stage.window;
    int phase = stage.phase;
    std::size_t n = 0;
    for (; n < most && window + needed <= stage.filled; ++n) {
        out[n] = fir_output(split_window_sum(stage.values + window, stage.high + phase * taps,
                                             stage.low + phase * taps, taps));
        if (Down != 0) {
            window += Down;
        } else {
            window += static_cast<std::size_t>(fir.steps[phase]);
            phase = phase + 1 == fir.up ? 0 : phase + 1;
        }
    }
    stage.window = window;
    stage.phase = phase;
    return n;
}

// A case for each padded tap count that a stage has (32, 48, 96, and the
// band-limited way's 128, 168, 248). 16 taps have no case of their own:
// with the count fixed at 16, GCC 12 unrolled the window into scalar
// products instead of vectors, and the 96000 Hz chain took 2.4 times as
// long as through the general loop.
std::size_t run_windows_of(DecimatorStage& stage, std::int16_t* out, std::size_t most)
{
    switch (stage.padded_taps) {
    case 32:
        // The one phase of 48000 Hz down 3 steps by a constant.
        return stage.fir->up == 1 && stage.fir->down == 3 ? run_windows<32, 3>(stage, out, most)
                                                          : run_windows<32>(stage, out, most);
    case 48:
        return run_windows<48>(stage, out, most);
    case 96:
        return run_windows<96>(stage, out, most);
    case 128:
        return run_windows<128>(stage, out, most);
    case 168:
        return run_windows<168>(stage, out, most);
    case 248:
        return run_windows<248>(stage, out, most);
    default:
        return run_windows<0>(stage, out, most);
    }
}

} // namespace

void init_decimator_stage(DecimatorStage& stage, const FirStage* fir)
{
    stage.fir = fir;
    stage.padded_taps =
        (fir->taps + decimator_taps_at_once - 1) / decimator_taps_at_once * decimator_taps_at_once;
    for (int p = 0; p < fir->up; ++p) {
        for (int t = 0; t < fir->taps; ++t) {
            const SplitTap s = split_tap(fir->coefficients[p * fir->taps + t]);
            stage.high[p * stage.padded_taps + t] = s.high;
            stage.low[p * stage.padded_taps + t] = s.low;
        }
    }
}

std::size_t run_decimator_stage(DecimatorStage& stage, std::int16_t* out, std::size_t most)
{
    const std::size_t made = run_windows_of(stage, out, most);
    drop_used_values(stage.values, stage.filled, stage.window);
    return made;
}
