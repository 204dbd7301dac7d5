// Made by tools/make_decimator_coefficients.py, which holds the design and its
// parameters; run it again rather than editing this file.
//
// The band-limited stages between 8000 Hz and 11025, 22050, 44100 Hz:
// two half-band stages (FirStage, as the decimator runs them) and two
// polyphase stages. Row r of a polyphase stage's taps serves an output
// whose time lies r / phases of an input step past input n; its taps
// meet inputs n - reach to n - reach + taps - 1, and each row sums to
// exactly 1 << coefficient_bits.
#ifndef ORVANE_RATE_STAGE_COEFFICIENTS_H
#define ORVANE_RATE_STAGE_COEFFICIENTS_H

#include "rate/decimator_coefficients.h"
#include "rate/split_taps.h"

#include <cstdint>

// 44100 and 22050 Hz halved, passband to 4600 Hz.
extern const FirStage fir_half_band_44100;
extern const FirStage fir_half_band_22050;

// 11025 Hz to 8000 Hz: Kaiser-windowed sinc, cut off at 3760 Hz, 78 dB.
constexpr int rate_down_phases = 320;
constexpr int rate_down_taps = 112;
constexpr int rate_down_reach = 55;
constexpr int rate_down_step = 441; // phases from one output to the next
extern const std::int32_t rate_down_coefficients[rate_down_phases * rate_down_taps];
extern const SplitTaps<rate_down_phases * rate_down_taps> rate_down_split;

// 8000 Hz up, by 441 phases for every input step: Kaiser-windowed sinc, cut off at 4000 Hz, 78 dB.
constexpr int rate_up_phases = 441;
constexpr int rate_up_taps = 72;
constexpr int rate_up_reach = 35;
extern const std::int32_t rate_up_coefficients[rate_up_phases * rate_up_taps];
extern const SplitTaps<rate_up_phases * rate_up_taps> rate_up_split;

#endif
