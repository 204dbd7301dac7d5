// What a run does with a WAVE input's frames, decided once, right after the
// input has been inspected: the checks, the converter and the tests read
// this and nothing else decides by the input's rate or coding.
#ifndef ORVANE_WAVE_PLAN_H
#define ORVANE_WAVE_PLAN_H

#include "codes/value_encoder.h"
#include "wave/wave_input.h"

#include <cstdint>

// How frames become 8000 Hz values.
enum class RateStage {
    none,            // 8000 Hz: a value per frame
    box_filter,      // the classic way for 11025, 22050, 44100 Hz: the fixed box filter of 11 frames
    decimator,       // 12000 to 96000 Hz: the low-pass FIR decimator
    rate_down,       // 11025, 22050, 44100 Hz with -g: the band-limited resampler at the exact ratio
    sharp_decimator, // 12000 to 96000 Hz with -g: the decimator with a last stage sharp at 4000 Hz
};

// One accepted input rate and what serves it, the classic way and with -g.
struct InputRate {
    std::uint32_t rate;
    RateStage stage;
    int box_phases; // values per window of 11 frames (box filter only)
    RateStage g711_stage;
};

constexpr InputRate input_rates[] = {
    {8000, RateStage::none, 1, RateStage::none},
    {11025, RateStage::box_filter, 8, RateStage::rate_down},
    {22050, RateStage::box_filter, 4, RateStage::rate_down},
    {44100, RateStage::box_filter, 2, RateStage::rate_down},
    {12000, RateStage::decimator, 1, RateStage::sharp_decimator},
    {16000, RateStage::decimator, 1, RateStage::sharp_decimator},
    {24000, RateStage::decimator, 1, RateStage::sharp_decimator},
    {32000, RateStage::decimator, 1, RateStage::sharp_decimator},
    {48000, RateStage::decimator, 1, RateStage::sharp_decimator},
    {96000, RateStage::decimator, 1, RateStage::sharp_decimator},
};

// The entry of an accepted rate; nullptr for any other.
const InputRate* find_input_rate(std::uint32_t rate);

enum class WaveRoute {
    carry_alaw,  // 8000 Hz mono A-law: each code carried over, bit-reversed
    carry_mulaw, // 8000 Hz mono mu-law: each code through G.711's mu-law to A-law table
    values,      // every frame's channel mean through the rate stage to a line code
};

struct WavePlan {
    WaveRoute route = WaveRoute::values;
    std::uint32_t rate = 8000;
    RateStage stage = RateStage::none;
    int box_phases = 1;
    Encoding encoding = Encoding::ladder; // for the values route
};

// For a layout that inspect_wave_input accepted; g711 for -g, G.711's
// levels and band-limited rate changes.
WavePlan plan_wave_input(const WaveLayout& layout, bool g711);

#endif
