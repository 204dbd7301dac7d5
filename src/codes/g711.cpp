#include "codes/g711.h"

#include "alaw/alaw_tables.h"
#include "codes/g711_law_tables.h"
#include "codes/mulaw_blocks.h"

namespace {

// G.711's own tables for carrying codes between the laws (Tables 3 and 4),
// not the result of decoding to linear and encoding again: that gives
// other codes for 47 of the 256 mu-law codes.
// The code of a 13-bit value p (-4096 ... 4095): sign and magnitude, then
// the segment, the magnitude's highest bit from 2^5 on, and the four bits
// below that highest bit (below 2^5, magnitude / 2); even bits inverted.
constexpr std::uint8_t code_of_13_bits(int p)
{
    const int sign = p >= 0 ? 0x80 : 0x00;
    const int magnitude = p >= 0 ? p : -p - 1;
    int segment = 0;
    while (segment < 7 && magnitude >= (32 << segment)) {
        ++segment;
    }
    const int step = segment == 0 ? magnitude >> 1 : (magnitude >> segment) & 0x0F;
    return static_cast<std::uint8_t>((sign | segment << 4 | step) ^ 0x55);
}

// Line codes by a value's 16 bits read as unsigned, shifted right by 2:
// (value + 4) >> 3 is (value >> 2) + 1 halved, so a quarter of the values'
// range picks the code, and a loop needs only a shift to form the index.
// What 32764 ... 32767 round to, 4096, takes 4095's code.
struct LineCodeTable {
    std::uint8_t codes[1 << 14];
};

constexpr LineCodeTable make_line_code_table()
{
    LineCodeTable table{};
    for (int quarter = 0; quarter < (1 << 14); ++quarter) {
        const int signed_quarter = quarter < (1 << 13) ? quarter : quarter - (1 << 14);
        const int p = (signed_quarter + 1) >> 1;
        table.codes[quarter] = bit_reverse(code_of_13_bits(p < 4095 ? p : 4095));
    }
    return table;
}

constexpr LineCodeTable line_code_table = make_line_code_table();

// Even bits are inverted on the line; bit 7 set is positive.
constexpr std::int16_t alaw_level_of(std::uint8_t code)
{
    const int value = code ^ 0x55;
    const int step = (value & 0x0F) << 4;
    const int segment = (value >> 4) & 0x07;
    const int magnitude = segment == 0 ? step + 8 : (step + 0x108) << (segment - 1);
    return static_cast<std::int16_t>((value & 0x80) != 0 ? magnitude : -magnitude);
}

// Every bit is inverted; bit 7 set in the file is positive.
constexpr std::int16_t mulaw_level_of(std::uint8_t code)
{
    const int value = ~code & 0xFF;
    const int bias = 0x84;
    const int magnitude = (((value & 0x0F) << 3) + bias) << ((value >> 4) & 0x07);
    return static_cast<std::int16_t>((value & 0x80) != 0 ? bias - magnitude : magnitude - bias);
}

constexpr G711Tables compute_g711_tables()
{
    G711Tables tables{};
    for (int code = 0; code < 256; ++code) {
        const std::uint8_t c = static_cast<std::uint8_t>(code);
        tables.alaw_level[code] = alaw_level_of(c);
        tables.mulaw_level[code] = mulaw_level_of(c);
        tables.mulaw_line_code[code] = bit_reverse(g711_mulaw_to_alaw[code]);
        tables.line_code_level[code] = alaw_level_of(bit_reverse(c));
        tables.mulaw_line_level[code] = mulaw_level_of(bit_reverse(c));
    }
    return tables;
}

// Computed by the compiler, so that a run pays nothing for them.
constexpr G711Tables computed_tables = compute_g711_tables();

} // namespace

std::int16_t g711_alaw_level(std::uint8_t code)
{
    return computed_tables.alaw_level[code];
}

std::int16_t g711_mulaw_level(std::uint8_t code)
{
    return computed_tables.mulaw_level[code];
}

std::uint8_t alaw_code(std::int16_t value)
{
    const int p = (value + 4) >> 3;
    return code_of_13_bits(p < 4095 ? p : 4095);
}

void alaw_line_codes(const std::int16_t* values, std::size_t count, std::uint8_t* out)
{
    // Four codes a round, all loaded before any is stored: a store through
    // a char pointer may alias the values, which would otherwise be loaded
    // again after every code.
    const std::uint8_t* codes = line_code_table.codes;
    const auto quarter = [](std::int16_t v) { return static_cast<std::uint16_t>(v) >> 2; };
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const std::uint8_t a = codes[quarter(values[i])];
        const std::uint8_t b = codes[quarter(values[i + 1])];
        const std::uint8_t c = codes[quarter(values[i + 2])];
        const std::uint8_t d = codes[quarter(values[i + 3])];
        out[i] = a;
        out[i + 1] = b;
        out[i + 2] = c;
        out[i + 3] = d;
    }
    for (; i < count; ++i) {
        out[i] = codes[quarter(values[i])];
    }
}

std::uint8_t nearest_eight_bit(std::int16_t value)
{
    const int sample = ((value + 128) >> 8) + 128;
    return static_cast<std::uint8_t>(sample < 255 ? sample : 255);
}

std::uint8_t mulaw_to_alaw(std::uint8_t code)
{
    return g711_mulaw_to_alaw[code];
}

std::uint8_t alaw_to_mulaw(std::uint8_t code)
{
    return g711_alaw_to_mulaw[code];
}

std::uint8_t mulaw_code(std::int16_t value)
{
    // The value rounded to 14 bits, halves up, at most 8191; then G.711's
    // biased segments of the magnitude, every bit inverted.
    int p = (value + 2) >> 2;
    p = p < 8191 ? p : 8191;
    const int mask = p < 0 ? 0x7F : 0xFF;
    int magnitude = p < 0 ? -p : p;
    magnitude = (magnitude < 8159 ? magnitude : 8159) + 33;
    if (magnitude >= 0x2000) {
        return static_cast<std::uint8_t>(0x7F ^ mask);
    }
    int segment = 0;
    while (magnitude >= (0x40 << segment)) {
        ++segment;
    }
    return static_cast<std::uint8_t>(((segment << 4) | ((magnitude >> (segment + 1)) & 0x0F)) ^ mask);
}

void alaw_codes(const std::int16_t* values, std::size_t count, std::uint8_t* out)
{
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = alaw_code(values[i]);
    }
}

void mulaw_codes(const std::int16_t* values, std::size_t count, std::uint8_t* out)
{
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = mulaw_code(values[i]);
    }
}

void mulaw_line_codes(const std::int16_t* values, std::size_t count, std::uint8_t* out)
{
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = bit_reverse(mulaw_code(values[i]));
    }
}

const G711Tables& g711_tables()
{
    return computed_tables;
}

void carry_alaw_codes(const std::uint8_t* in, std::size_t count, std::uint8_t* out)
{
    bit_reverse_bytes(in, count, out);
}

void carry_mulaw_codes(const std::uint8_t* in, std::size_t count, std::uint8_t* out)
{
    // Whole blocks without the table where the host can, the rest through it.
    const std::size_t done = mulaw_line_codes_in_blocks(in, count, out);
    translate_bytes(in + done, count - done, computed_tables.mulaw_line_code, out + done);
}
