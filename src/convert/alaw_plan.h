// What a run does with raw A-law codes, decided once from the options:
// each code becomes a level (the program's own ladder, or with -g G.711's),
// the levels go through a rate stage (the classic repeat pattern, or with -g
// above 8000 Hz band-limited interpolation), and the writer puts them out
// at 8 or 16 bits.
#ifndef ORVANE_ALAW_PLAN_H
#define ORVANE_ALAW_PLAN_H

#include <cstdint>

enum class LevelDecoder {
    ladder, // the program's own level ladder, as its files have always had it
    g711,   // G.711's levels, as sox decodes them
};

enum class OutputStage {
    repeat,  // each code copied 1 to 6 times after a fixed pattern
    rate_up, // band-limited interpolation at the exact ratio
};

struct AlawPlan {
    std::int32_t bits = 16;   // 8 or 16
    std::int32_t rate = 8000; // 8000, 11025, 22050 or 44100
    LevelDecoder decoder = LevelDecoder::ladder;
    OutputStage stage = OutputStage::repeat;
};

// g711 for -g.
AlawPlan plan_alaw_input(std::int32_t bits, std::int32_t rate, bool g711);

// Samples written for the given number of codes: by the repeat pattern, or
// floor(codes * rate / 8000) when interpolating.
std::uint64_t wave_samples_for_codes(const AlawPlan& plan, std::uint64_t codes);

#endif
