// Signed 16-bit values to A-law line codes.
#ifndef ORVANE_VALUE_ENCODER_H
#define ORVANE_VALUE_ENCODER_H

#include <cstddef>
#include <cstdint>

enum class Encoding {
    ladder, // the program's own level ladder: the value's high byte picks the code
    g711,   // G.711's: the code of the interval that holds the value
};

struct ValueEncoder {
    Encoding encoding = Encoding::ladder;
    // The ladder's code for each high byte of a value read as unsigned, so
    // that a code costs a shift and a lookup.
    std::uint8_t by_high_byte[256] = {};
};

ValueEncoder init_value_encoder(Encoding encoding);

// The line codes of count values; codes may not overlap values.
void encode_values(const ValueEncoder& encoder, const std::int16_t* values, std::size_t count,
                   std::uint8_t* codes);

#endif
