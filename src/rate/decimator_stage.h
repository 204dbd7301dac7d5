// A FIR stage of any ratio up / down with up at most 2 (FirStage), every
// phase's taps padded with zero taps to a multiple of 8 and split in two
// 16-bit parts: each part's sum over 16-bit values then stays within 32
// bits, and the two sums together give the exact 64-bit sum.
#ifndef ORVANE_DECIMATOR_STAGE_H
#define ORVANE_DECIMATOR_STAGE_H

#include "rate/decimator_coefficients.h"
#include "rate/stage_limits.h"

#include <cstddef>
#include <cstdint>

struct DecimatorStage {
    const FirStage* fir = nullptr;
    int padded_taps = 0;
    std::int16_t high[decimator_most_taps] = {};
    std::int16_t low[decimator_most_taps] = {};
    std::int16_t values[decimator_stage_capacity + decimator_taps_at_once] = {};
    std::size_t filled = 0;
    std::size_t window = 0; // where the next output's taps start
    int phase = 0;
};

void init_decimator_stage(DecimatorStage& stage, const FirStage* fir);

// Forms the outputs whose windows lie within the values held, at most
// `most` of them, at out; returns how many. Then drops the values that no
// coming output needs.
std::size_t run_decimator_stage(DecimatorStage& stage, std::int16_t* out, std::size_t most);

#endif
