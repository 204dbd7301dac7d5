// Signed 16-bit values to the units of a raw kind.
#ifndef ORVANE_VALUE_ENCODER_H
#define ORVANE_VALUE_ENCODER_H

#include "codes/levels.h"
#include "codes/raw_kinds.h"

#include <cstddef>
#include <cstdint>

struct ValueEncoder {
    Levels levels = Levels::ladder; // the ladder: the value's high byte picks the line code
    const RawKind* kind = &isdn_alaw_kind();
    std::size_t unit_bytes = 1;
    // The ladder's code for each high byte of a value read as unsigned, so
    // that a code costs a shift and a lookup.
    std::uint8_t by_high_byte[256] = {};
};

// The ladder serves ISDN A-law only; G.711's levels any kind, by its row.
ValueEncoder init_value_encoder(Levels levels, const RawKind& kind);

// The units of count values; units may not overlap values.
void encode_values(const ValueEncoder& encoder, const std::int16_t* values, std::size_t count,
                   std::uint8_t* units);

#endif
