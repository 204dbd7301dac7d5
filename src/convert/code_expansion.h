// What every code of a one-byte raw kind becomes in a WAVE file of one
// coding and rate, and the loops that write the samples of a run of codes
// from those tables.
#ifndef ORVANE_CODE_EXPANSION_H
#define ORVANE_CODE_EXPANSION_H

#include "codes/levels.h"
#include "codes/raw_kinds.h"
#include "wave/output_codings.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Copies written per code at an output rate, phase by phase: each code once
// at 8000 Hz, and 11 samples for every 8, 4 or 2 codes at the higher rates.
struct RepeatPattern {
    int phases;
    unsigned char copies[8];
};

RepeatPattern repeat_pattern(std::int32_t rate);

// A code's sample bytes, the same repeated to fill a fixed run, and how far
// the output moves on at each phase of the repeat pattern. The 8000 Hz loops
// read the small table: one byte per code from the 4 KiB one measured
// slower. At 8 bits and 8000 Hz they read two codes' bytes at once from the
// pair table (128 KiB, only made for that case), a third less time than one
// lookup per code; but making it costs as much as converting a few million
// codes one by one, so a shorter input goes without it.
constexpr std::size_t expansion_slack = 16; // bytes one code may write
struct CodeExpansion {
    std::size_t width = 2; // bytes per sample
    int phases = 1;        // 1 at 8000 Hz: one copy of every code
    unsigned char advance[8] = {};
    unsigned char sample[256][2] = {};
    unsigned char repeated[256][expansion_slack] = {};
    // Indexed by the two codes read as one host-order 16-bit number: the
    // two output bytes in order.
    std::vector<unsigned char> pairs;
};

constexpr std::uint64_t pair_table_min_codes = 4 * 1024 * 1024;

// For the repeat stage, and an input of the given number of codes of a kind
// whose unit is one byte, written in a coding of at most two bytes: with
// G.711's levels a coding of codes takes each code carried over.
CodeExpansion init_code_expansion(const RawKind& kind, const WaveCoding& coding, Levels levels,
                                  std::int32_t rate, std::uint64_t codes);

// The most bytes that one code turns into at this width and rate.
std::size_t most_bytes_per_code(const CodeExpansion& expansion);

// Writes the samples of count codes at out, starting at the given phase, and
// returns the end of what belongs to them; phase is left for the next code.
// Up to expansion_slack bytes past that end may be written over.
unsigned char* expand_codes(const CodeExpansion& expansion, const unsigned char* codes, std::size_t count,
                            int& phase, unsigned char* out);

#endif
