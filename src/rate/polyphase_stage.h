// A polyphase FIR stage at a fractional ratio, in integer arithmetic: row r
// of its taps serves an output whose time lies r / phases of an input step
// past an input, and each output moves on by `step` phases.
#ifndef ORVANE_POLYPHASE_STAGE_H
#define ORVANE_POLYPHASE_STAGE_H

#include "rate/stage_limits.h"

#include <cstddef>
#include <cstdint>

constexpr std::size_t polyphase_capacity = decimator_stage_capacity;

// The input values from the first that a coming output still needs; the
// next output's window starts at values[window] and takes row `fraction`.
struct PolyphaseStage {
    const std::int16_t* high = nullptr;
    const std::int16_t* low = nullptr;
    int phases = 0;
    int taps = 0;  // per row, a multiple of 8
    int step = 0;  // less than 2 * phases
    int reach = 0; // output 0's window starts this many inputs before input 0
    std::int16_t values[polyphase_capacity] = {};
    std::size_t filled = 0;
    std::size_t window = 0;
    int fraction = 0;
};

// Moves a window on by one output's step. Without branches, whose outcome
// follows the ratio and is hard to predict: a step is less than two input
// steps.
inline void step_polyphase(const PolyphaseStage& stage, std::size_t& window, int& fraction)
{
    fraction += stage.step;
    const int whole = (fraction >= stage.phases) + (fraction >= 2 * stage.phases);
    fraction -= whole * stage.phases;
    window += static_cast<std::size_t>(whole);
}

// Forms the outputs whose windows lie within the values held, at most
// `most` of them, at out; returns how many. Then drops the values that no
// coming output needs.
std::size_t run_polyphase_stage(PolyphaseStage& stage, std::int16_t* out, std::size_t most);

#endif
