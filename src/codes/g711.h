// G.711's own codes as WAVE files hold them (A-law and mu-law): the level
// each code stands for, the A-law code of a 16-bit value, and the line code
// a mu-law code is carried over as into an A-law network. Not the program's
// own level ladder (src/alaw), which its classic conversions keep.
#ifndef ORVANE_G711_H
#define ORVANE_G711_H

#include <cstddef>
#include <cstdint>

// What the samples of a file are: 16-bit levels, or codes of a G.711 law.
enum class CodeLaw { linear, alaw, mulaw };

// G.711's decoding of a code as it stands in a WAVE file, on a 16-bit
// scale: A-law from +-8 to +-32256, mu-law from 0 to +-32124.
std::int16_t g711_alaw_level(std::uint8_t code);
std::int16_t g711_mulaw_level(std::uint8_t code);

// G.711's A-law code (as a WAVE file holds it) for a 16-bit value: the
// value rounded to 13 bits, p = (value + 4) >> 3 (halves up, at most 4095),
// and a negative p coded by the magnitude -p - 1, so that the intervals lie
// symmetric about zero; a positive value gives a positive code. Every level
// that g711_alaw_level gives encodes back to its own code.
std::uint8_t alaw_code(std::int16_t value);

// The line codes (alaw_code bit-reversed) of count values, from a table of
// 16 KiB that the compiler makes.
void alaw_line_codes(const std::int16_t* values, std::size_t count, std::uint8_t* out);

// The 8-bit WAVE sample (128 is zero) nearest to a 16-bit value: halves
// up, clamped to 0 ... 255, no dither.
std::uint8_t nearest_eight_bit(std::int16_t value);

// The A-law code that G.711 assigns to a mu-law code, and the mu-law code
// it assigns to an A-law code (Tables 3 and 4; codes as they stand in a
// WAVE file).
std::uint8_t mulaw_to_alaw(std::uint8_t code);
std::uint8_t alaw_to_mulaw(std::uint8_t code);

// G.711's mu-law code (as a WAVE file holds it) for a 16-bit value: the
// value rounded to 14 bits, p = (value + 2) >> 2 (halves up, at most 8191),
// the magnitude limited to 8159 and biased by 33, every bit inverted; as
// sox encodes it. Every level that g711_mulaw_level gives encodes back to
// its own code (0 to 0xFF).
std::uint8_t mulaw_code(std::int16_t value);

// The codes of count values: A-law and mu-law as a WAVE file holds them,
// and mu-law bit-reversed for the line.
void alaw_codes(const std::int16_t* values, std::size_t count, std::uint8_t* out);
void mulaw_codes(const std::int16_t* values, std::size_t count, std::uint8_t* out);
void mulaw_line_codes(const std::int16_t* values, std::size_t count, std::uint8_t* out);

// The levels and mu-law's carried codes, as tables the loops index.
struct G711Tables {
    std::int16_t alaw_level[256];
    std::int16_t mulaw_level[256];
    std::uint8_t mulaw_line_code[256];  // mulaw_to_alaw, bit-reversed for the line
    std::int16_t line_code_level[256];  // the level of an A-law line code (bit-reversed)
    std::int16_t mulaw_line_level[256]; // the level of a bit-reversed mu-law code
};
const G711Tables& g711_tables();

// The line codes that count codes of an 8000 Hz mono G.711 WAVE file are
// carried over as; out may be in.
void carry_alaw_codes(const std::uint8_t* in, std::size_t count, std::uint8_t* out);
void carry_mulaw_codes(const std::uint8_t* in, std::size_t count, std::uint8_t* out);

#endif
