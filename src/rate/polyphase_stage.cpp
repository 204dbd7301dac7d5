#include "rate/polyphase_stage.h"

#include "rate/fir_blocks.h"
#include "rate/fir_output.h"

#include <cstring>

namespace {

// With the tap count a constant, the compiler lays each window's products
// out as whole vectors of multiply-and-add.
template <int Taps> std::size_t run_windows(PolyphaseStage& stage, std::int16_t* out, std::size_t most)
{
    const int taps = Taps != 0 ? Taps : stage.taps;
    std::size_t window = stage.window;
    int fraction = stage.fraction;
    std::size_t n = 0;
    for (; n < most && window + static_cast<std::size_t>(taps) <= stage.filled; ++n) {
        const std::int16_t* x = stage.values + window;
        const std::int16_t* high = stage.high + fraction * taps;
        const std::int16_t* low = stage.low + fraction * taps;
        std::int32_t high_sum = 0;
        std::int32_t low_sum = 0;
        for (int t = 0; t < taps; ++t) {
            high_sum += x[t] * high[t];
            low_sum += x[t] * low[t];
        }
        const std::int64_t sum = static_cast<std::int64_t>(high_sum) * (1 << split_taps_bits) + low_sum;
        out[n] = fir_output(sum);
        step_polyphase(stage, window, fraction);
    }
    stage.window = window;
    stage.fraction = fraction;
    return n;
}

} // namespace

std::size_t run_polyphase_stage(PolyphaseStage& stage, std::int16_t* out, std::size_t most)
{
    std::size_t made = polyphase_outputs_in_blocks(stage, out, most);
    out += made;
    most -= made;
    switch (stage.taps) {
    case 72:
        made += run_windows<72>(stage, out, most);
        break;
    case 112:
        made += run_windows<112>(stage, out, most);
        break;
    default:
        made += run_windows<0>(stage, out, most);
        break;
    }
    const std::size_t drop = stage.window < stage.filled ? stage.window : stage.filled;
    std::memmove(stage.values, stage.values + drop, (stage.filled - drop) * sizeof(std::int16_t));
    stage.filled -= drop;
    stage.window -= drop;
    return made;
}
