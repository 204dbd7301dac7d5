// The codes of G.711 WAVE files (A-law and mu-law): their 16-bit linear
// values, and the line code each one is carried over as when nothing needs
// to be resampled or mixed.
#ifndef ORVANE_G711_H
#define ORVANE_G711_H

#include <cstdint>

// G.711's expansion of a code as it stands in a WAVE file, on a 16-bit
// scale: A-law from +-8 to +-32256, mu-law from 0 to +-32124.
std::int16_t alaw_linear(std::uint8_t code);
std::int16_t mulaw_linear(std::uint8_t code);

// The A-law code that G.711 assigns to a mu-law code (both as they stand in
// a WAVE file).
std::uint8_t mulaw_to_alaw(std::uint8_t code);

#endif
