// What a run does with a raw input, decided once from the options: the
// input's kind and the WAVE output's coding, each a row of its table; each
// unit becomes a level (the program's own ladder for the classic
// conversion, G.711's otherwise) or a carried code, the levels go through
// a rate stage (the classic repeat pattern, or band-limited interpolation
// above 8000 Hz), and the coding's writer puts them out.
#ifndef ORVANE_RAW_PLAN_H
#define ORVANE_RAW_PLAN_H

#include "codes/levels.h"
#include "codes/raw_kinds.h"
#include "wave/output_codings.h"

#include <cstdint>

enum class OutputStage {
    repeat,  // each unit copied 1 to 6 times after a fixed pattern
    rate_up, // band-limited interpolation at the exact ratio
};

struct RawPlan {
    const RawKind* kind = &isdn_alaw_kind();
    const WaveCoding* coding = &pcm_coding(16);
    std::int32_t rate = 8000; // 8000, 11025, 22050 or 44100
    Levels levels = Levels::ladder;
    OutputStage stage = OutputStage::repeat;
};

// The classic conversion serves an ISDN A-law input to PCM without -g
// (g711); every other pair takes G.711's levels and the band-limited stage.
RawPlan plan_raw_input(const RawKind& kind, const WaveCoding& coding, std::int32_t rate, bool g711);

// Samples written for the given number of units: by the repeat pattern, or
// floor(units * rate / 8000) when interpolating.
std::uint64_t wave_samples_for_units(const RawPlan& plan, std::uint64_t units);

#endif
