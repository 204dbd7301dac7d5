// The codings a WAVE output can have, one row each: the format chunk's
// fields, whether the file needs a "fact" chunk, and how a level becomes
// sample bytes. A new coding is a new row, plus its writer where its
// arithmetic is new.
#ifndef ORVANE_OUTPUT_CODINGS_H
#define ORVANE_OUTPUT_CODINGS_H

#include "codes/g711.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct WaveCoding {
    const char* info_name; // in the information line; nullptr for PCM, shown by its width
    std::uint16_t format_tag;
    std::uint16_t bits;
    std::uint16_t block_align; // bytes of one mono sample
    // The 18-byte format chunk and a "fact" chunk with the sample count, as
    // every format but PCM has them.
    bool fact;
    CodeLaw law; // the G.711 law of its codes, carried from a raw kind of that law; linear for PCM
    // The sample bytes of count 16-bit levels.
    void (*from_levels)(const std::int16_t* levels, std::size_t count, std::uint8_t* bytes);
};

// Integer PCM of 8 bits (unsigned, 128 is zero) or 16 bits (signed).
const WaveCoding& pcm_coding(int bits);

// The coding of an -e word, in either case: "signed" and "unsigned" give a
// PCM row (whose width -q decides), "a-law", "mu-law" and "u-law" G.711's;
// nullptr for any other.
const WaveCoding* find_wave_coding(const char* word);

// The words find_wave_coding takes, as a list for a message.
std::string wave_coding_words();

#endif
