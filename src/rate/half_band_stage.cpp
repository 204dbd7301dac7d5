#include "rate/half_band_stage.h"

#include "rate/fir_blocks.h"
#include "rate/fir_output.h"

namespace {

// The window's values at even offsets are taken apart first, so that the
// taps that are not zero meet contiguous values and each output costs half
// the products.
template <int Taps> std::size_t run_windows(HalfBandStage& stage, std::int16_t* out, std::size_t most)
{
    const int taps = Taps != 0 ? Taps : stage.padded_taps;
    const std::size_t needed = static_cast<std::size_t>(stage.fir->taps);
    if (stage.window + needed > stage.filled) {
        return 0;
    }
    std::size_t n = (stage.filled - stage.window - needed) / 2 + 1;
    n = n < most ? n : most;
    // Output j takes evens j to j + (needed - 1) / 2 and the centre's odd
    // value; the evens past the last window meet only the padding's zero taps.
    std::int16_t evens[decimator_stage_capacity / 2 + half_band_stage_most_taps];
    const std::int16_t* x = stage.values + stage.window;
    const std::size_t even_count = n + (needed - 1) / 2;
    for (std::size_t m = 0; m < even_count; ++m) {
        evens[m] = x[2 * m];
    }
    for (std::size_t m = even_count; m < n - 1 + static_cast<std::size_t>(taps); ++m) {
        evens[m] = 0;
    }
    const std::int16_t* middle = x + stage.centre;
    std::int16_t centres[decimator_stage_capacity / 2];
    for (std::size_t j = 0; j < n; ++j) {
        centres[j] = middle[2 * j];
    }
    const std::size_t blocks = half_band_outputs_in_blocks(
        evens, centres, n, stage.high, stage.low, stage.even_taps, stage.centre_high, stage.centre_low, out);
    for (std::size_t j = blocks; j < n; ++j) {
        const std::int64_t sum = split_window_sum(evens + j, stage.high, stage.low, taps) +
                                 static_cast<std::int64_t>(stage.centre_tap) * middle[2 * j];
        out[j] = fir_output(sum);
    }
    stage.window += 2 * n;
    return n;
}

} // namespace

// Down 2, a centre at an odd offset, and every tap at an even distance from
// it zero.
bool is_half_band(const FirStage& fir)
{
    const int centre = (fir.taps - 1) / 2;
    if (fir.up != 1 || fir.down != 2 || fir.taps % 2 == 0 || centre % 2 == 0 ||
        (fir.taps + 1) / 2 > half_band_stage_most_taps) {
        return false;
    }
    for (int t = 1; t < fir.taps; t += 2) {
        if (t != centre && fir.coefficients[t] != 0) {
            return false;
        }
    }
    return true;
}

void init_half_band_stage(HalfBandStage& stage, const FirStage* fir)
{
    const int evens = (fir->taps + 1) / 2;
    stage.fir = fir;
    stage.centre = (fir->taps - 1) / 2;
    stage.centre_tap = fir->coefficients[stage.centre];
    stage.even_taps = evens;
    const SplitTap centre = split_tap(stage.centre_tap);
    stage.centre_high = centre.high;
    stage.centre_low = centre.low;
    stage.padded_taps =
        (evens + decimator_taps_at_once - 1) / decimator_taps_at_once * decimator_taps_at_once;
    for (int k = 0; k < evens; ++k) {
        const SplitTap s = split_tap(fir->coefficients[2 * k]);
        stage.high[k] = s.high;
        stage.low[k] = s.low;
    }
}

std::size_t run_half_band_stage(HalfBandStage& stage, std::int16_t* out, std::size_t most)
{
    const std::size_t made =
        stage.padded_taps == 32 ? run_windows<32>(stage, out, most) : run_windows<0>(stage, out, most);
    drop_used_values(stage.values, stage.filled, stage.window);
    return made;
}
