// What a run does with a WAVE input's frames, decided once, right after the
// input has been inspected: the checks, the converter and the tests read
// this and nothing else decides by the input's rate or coding.
#ifndef ORVANE_WAVE_PLAN_H
#define ORVANE_WAVE_PLAN_H

#include "codes/levels.h"
#include "codes/raw_kinds.h"
#include "wave/input_rates.h"
#include "wave/wave_input.h"

#include <cstdint>

enum class WaveRoute {
    carry_alaw,  // 8000 Hz mono A-law: each code carried over
    carry_mulaw, // 8000 Hz mono mu-law: each code carried over
    values,      // every frame's channel mean through the rate stage to the output's unit
};

struct WavePlan {
    const RawKind* kind = &isdn_alaw_kind(); // the output's
    WaveRoute route = WaveRoute::values;
    std::uint32_t rate = 8000;
    RateStage stage = RateStage::none;
    int box_phases = 1;
    Levels levels = Levels::ladder; // for the values route
};

// For a layout that inspect_wave_input accepted and the output's kind; g711
// for -g, G.711's levels and band-limited rate changes, which every kind but
// the classic one takes anyway.
WavePlan plan_wave_input(const WaveLayout& layout, const RawKind& kind, bool g711);

#endif
