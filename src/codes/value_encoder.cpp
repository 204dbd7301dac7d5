#include "codes/value_encoder.h"

#include "alaw/alaw_tables.h"

ValueEncoder init_value_encoder(Levels levels, const RawKind& kind)
{
    ValueEncoder encoder;
    encoder.levels = levels;
    encoder.kind = &kind;
    encoder.unit_bytes = kind.unit_bytes;
    // A value's 8-bit offset form (128 is zero) is its high byte with the
    // sign bit flipped.
    const std::uint8_t* encode = ladder_tables().ladder_code;
    for (int high = 0; high < 256; ++high) {
        encoder.by_high_byte[high] = encode[high ^ 0x80];
    }
    return encoder;
}

void encode_values(const ValueEncoder& encoder, const std::int16_t* values, std::size_t count,
                   std::uint8_t* codes)
{
    if (encoder.levels == Levels::g711) {
        encoder.kind->from_levels(values, count, codes);
        return;
    }
    // Four codes a round, and the table in a local: a store through a char
    // pointer may alias anything, so a table read through the encoder would
    // be loaded again after every code.
    const std::uint8_t* table = encoder.by_high_byte;
    const auto high = [](std::int16_t v) { return static_cast<std::uint16_t>(v) >> 8; };
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const std::uint8_t a = table[high(values[i])];
        const std::uint8_t b = table[high(values[i + 1])];
        const std::uint8_t c = table[high(values[i + 2])];
        const std::uint8_t d = table[high(values[i + 3])];
        codes[i] = a;
        codes[i + 1] = b;
        codes[i + 2] = c;
        codes[i + 3] = d;
    }
    for (; i < count; ++i) {
        codes[i] = table[high(values[i])];
    }
}
