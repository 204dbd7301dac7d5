// The codes of G.711 WAVE files (A-law and mu-law): their 16-bit linear
// values, and the line code each one is carried over as when nothing needs
// to be resampled or mixed.
#ifndef ORVANE_G711_H
#define ORVANE_G711_H

#include <cstddef>
#include <cstdint>

// G.711's expansion of a code as it stands in a WAVE file, on a 16-bit
// scale: A-law from +-8 to +-32256, mu-law from 0 to +-32124.
std::int16_t alaw_linear(std::uint8_t code);
std::int16_t mulaw_linear(std::uint8_t code);

// G.711's A-law code (as a WAVE file holds it) for a 16-bit value: the
// value rounded to 13 bits, p = (value + 4) >> 3 (halves up, at most 4095),
// and a negative p coded by the magnitude -p - 1, so that the intervals lie
// symmetric about zero; a positive value gives a positive code. Every level
// that alaw_linear gives encodes back to its own code.
std::uint8_t alaw_code(std::int16_t value);

// The line codes (alaw_code bit-reversed) of count values, from a table of
// 8 KiB that the compiler makes.
void alaw_line_codes(const std::int16_t* values, std::size_t count, std::uint8_t* out);

// The 8-bit WAVE sample (128 is zero) nearest to a 16-bit value: halves
// up, clamped to 0 ... 255, no dither.
std::uint8_t nearest_eight_bit(std::int16_t value);

// The A-law code that G.711 assigns to a mu-law code (both as they stand in
// a WAVE file).
std::uint8_t mulaw_to_alaw(std::uint8_t code);

#endif
