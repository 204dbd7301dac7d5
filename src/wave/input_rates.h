// The rates a WAVE input may have, and the stage that brings each to
// 8000 Hz, the classic way and with G.711's band-limited stages. Every
// other rate is refused.
#ifndef ORVANE_INPUT_RATES_H
#define ORVANE_INPUT_RATES_H

#include <cstdint>

// How frames become 8000 Hz values.
enum class RateStage {
    none,       // 8000 Hz: a value per frame
    box_filter, // the classic way for 11025, 22050, 44100 Hz: the fixed box filter of 11 frames
    decimator,  // 12000 to 96000 Hz: the low-pass FIR decimator
    rate_down,  // 11025, 22050, 44100 Hz with G.711's stages: the band-limited resampler at the exact ratio
};

// One accepted input rate and what serves it, the classic way and with
// G.711's stages.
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
    {12000, RateStage::decimator, 1, RateStage::decimator},
    {16000, RateStage::decimator, 1, RateStage::decimator},
    {24000, RateStage::decimator, 1, RateStage::decimator},
    {32000, RateStage::decimator, 1, RateStage::decimator},
    {48000, RateStage::decimator, 1, RateStage::decimator},
    {96000, RateStage::decimator, 1, RateStage::decimator},
};

// The entry of an accepted rate; nullptr for any other.
inline const InputRate* find_input_rate(std::uint32_t rate)
{
    for (const InputRate& entry : input_rates) {
        if (entry.rate == rate) {
            return &entry;
        }
    }
    return nullptr;
}

#endif
