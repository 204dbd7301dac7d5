// G.711's own codes as WAVE files hold them (A-law and mu-law): the level
// each code stands for, and the line code a mu-law code is carried over as
// into an A-law network. Not the program's own level ladder (src/alaw),
// which its classic conversions keep.
#ifndef ORVANE_G711_H
#define ORVANE_G711_H

#include <cstddef>
#include <cstdint>

// G.711's decoding of a code as it stands in a WAVE file, on a 16-bit
// scale: A-law from +-8 to +-32256, mu-law from 0 to +-32124.
std::int16_t g711_alaw_level(std::uint8_t code);
std::int16_t g711_mulaw_level(std::uint8_t code);

// The A-law code that G.711 assigns to a mu-law code (both as they stand in
// a WAVE file).
std::uint8_t mulaw_to_alaw(std::uint8_t code);

// The same, as tables the loops index.
struct G711Tables {
    std::int16_t alaw_level[256];
    std::int16_t mulaw_level[256];
    std::uint8_t mulaw_line_code[256]; // mulaw_to_alaw, bit-reversed for the line
};
const G711Tables& g711_tables();

// The line codes that count codes of an 8000 Hz mono G.711 WAVE file are
// carried over as; out may be in.
void carry_alaw_codes(const std::uint8_t* in, std::size_t count, std::uint8_t* out);
void carry_mulaw_codes(const std::uint8_t* in, std::size_t count, std::uint8_t* out);

#endif
