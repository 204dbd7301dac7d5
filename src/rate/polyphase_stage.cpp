/*
 * Forms a polyphase stage's outputs, in vector blocks first and then singly. Both parts share the
 * stage's window and fraction, so the single loop starts where the blocks stopped.
 */
#include "rate/polyphase_stage.h"

#include "rate/fir_blocks.h"
#include "rate/fir_output.h"

namespace {

// With the tap count a constant, the compiler lays each window's products
// out as whole vectors of multiply-and-add.
template <int Taps> std::size_t run_windows(PolyphaseStage& stage, std::int16_t* out, std::size_t most)
{
    const int taps = Taps != 0 ? Taps : stage.taps;
    std::size_t window = stage.window;
    int fraction = stage.fraction;
    std::size_t n = 0;
    // An output whose window would run past the filled values waits for a later call.
    for (; n < most && window + static_cast<std::size_t>(taps) <= stage.filled; ++n) {
        out[n] = fir_output(split_window_sum(stage.values + window, stage.high + fraction * taps,
                                             stage.low + fraction * taps, taps));
        step_polyphase(stage, window, fraction);
    }
    stage.window = window;
    stage.fraction = fraction;
    return n;
}

} // namespace

std::size_t run_polyphase_stage(PolyphaseStage& stage, std::int16_t* out, std::size_t most)
{
    // At 72 taps, with most 10 and values enough, vector blocks give 8 outputs and the loop below
    // the other 2.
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
    drop_used_values(stage.values, stage.filled, stage.window);
    return made;
}
