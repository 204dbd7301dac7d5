// A half-band stage: down 2, every tap at an even distance from the centre
// zero but the centre itself. It keeps only its taps at odd distances, in
// order, split in high and low, and its centre tap whole: an output is then
// the sum over every other input from the window's start, plus the centre
// tap times the input in the middle, the same integer as over all the taps.
#ifndef ORVANE_HALF_BAND_STAGE_H
#define ORVANE_HALF_BAND_STAGE_H

#include "rate/decimator_coefficients.h"
#include "rate/stage_limits.h"

#include <cstddef>
#include <cstdint>

// The most taps at odd distances from the centre, padded.
constexpr int half_band_stage_most_taps = 32;

struct HalfBandStage {
    const FirStage* fir = nullptr;
    int padded_taps = 0;
    int centre = 0; // of the window
    std::int32_t centre_tap = 0;
    std::int16_t centre_high = 0; // the centre tap split as the others
    std::int16_t centre_low = 0;
    int even_taps = 0; // before padding
    std::int16_t high[half_band_stage_most_taps] = {};
    std::int16_t low[half_band_stage_most_taps] = {};
    std::int16_t values[decimator_stage_capacity + decimator_taps_at_once] = {};
    std::size_t filled = 0;
    std::size_t window = 0; // where the next output's taps start
};

// Whether a stage's taps make it a half-band stage that HalfBandStage holds.
bool is_half_band(const FirStage& fir);

void init_half_band_stage(HalfBandStage& stage, const FirStage* fir);

// Forms the outputs whose windows lie within the values held, at most
// `most` of them, at out; returns how many. Then drops the values that no
// coming output needs.
std::size_t run_half_band_stage(HalfBandStage& stage, std::int16_t* out, std::size_t most);

#endif
