#include "codes/g711.h"

#include "alaw/alaw_tables.h"
#include "codes/mulaw_blocks.h"

namespace {

// The standard's table for carrying mu-law codes into an A-law network, not
// the result of decoding to linear and encoding again: that gives other
// codes for 47 of the 256.
constexpr std::uint8_t mulaw_to_alaw_table[256] = {
    0x2A, 0x2B, 0x28, 0x29, 0x2E, 0x2F, 0x2C, 0x2D, 0x22, 0x23, 0x20, 0x21, 0x26, 0x27, 0x24, 0x25,
    0x3A, 0x3B, 0x38, 0x39, 0x3E, 0x3F, 0x3C, 0x3D, 0x32, 0x33, 0x30, 0x31, 0x36, 0x37, 0x34, 0x35,
    0x0A, 0x0B, 0x08, 0x09, 0x0E, 0x0F, 0x0C, 0x0D, 0x02, 0x03, 0x00, 0x01, 0x06, 0x07, 0x04, 0x05,
    0x1B, 0x18, 0x19, 0x1E, 0x1F, 0x1C, 0x1D, 0x12, 0x13, 0x10, 0x11, 0x16, 0x17, 0x14, 0x15, 0x6A,
    0x68, 0x69, 0x6E, 0x6F, 0x6C, 0x6D, 0x62, 0x63, 0x60, 0x61, 0x66, 0x67, 0x64, 0x65, 0x7A, 0x78,
    0x7E, 0x7F, 0x7C, 0x7D, 0x72, 0x73, 0x70, 0x71, 0x76, 0x77, 0x74, 0x75, 0x4B, 0x49, 0x4F, 0x4D,
    0x42, 0x43, 0x40, 0x41, 0x46, 0x47, 0x44, 0x45, 0x5A, 0x5B, 0x58, 0x59, 0x5E, 0x5F, 0x5C, 0x5D,
    0x52, 0x52, 0x53, 0x53, 0x50, 0x50, 0x51, 0x51, 0x56, 0x56, 0x57, 0x57, 0x54, 0x54, 0x55, 0x55,
    0xAA, 0xAB, 0xA8, 0xA9, 0xAE, 0xAF, 0xAC, 0xAD, 0xA2, 0xA3, 0xA0, 0xA1, 0xA6, 0xA7, 0xA4, 0xA5,
    0xBA, 0xBB, 0xB8, 0xB9, 0xBE, 0xBF, 0xBC, 0xBD, 0xB2, 0xB3, 0xB0, 0xB1, 0xB6, 0xB7, 0xB4, 0xB5,
    0x8A, 0x8B, 0x88, 0x89, 0x8E, 0x8F, 0x8C, 0x8D, 0x82, 0x83, 0x80, 0x81, 0x86, 0x87, 0x84, 0x85,
    0x9B, 0x98, 0x99, 0x9E, 0x9F, 0x9C, 0x9D, 0x92, 0x93, 0x90, 0x91, 0x96, 0x97, 0x94, 0x95, 0xEA,
    0xE8, 0xE9, 0xEE, 0xEF, 0xEC, 0xED, 0xE2, 0xE3, 0xE0, 0xE1, 0xE6, 0xE7, 0xE4, 0xE5, 0xFA, 0xF8,
    0xFE, 0xFF, 0xFC, 0xFD, 0xF2, 0xF3, 0xF0, 0xF1, 0xF6, 0xF7, 0xF4, 0xF5, 0xCB, 0xC9, 0xCF, 0xCD,
    0xC2, 0xC3, 0xC0, 0xC1, 0xC6, 0xC7, 0xC4, 0xC5, 0xDA, 0xDB, 0xD8, 0xD9, 0xDE, 0xDF, 0xDC, 0xDD,
    0xD2, 0xD2, 0xD3, 0xD3, 0xD0, 0xD0, 0xD1, 0xD1, 0xD6, 0xD6, 0xD7, 0xD7, 0xD4, 0xD4, 0xD5, 0xD5,
};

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
        tables.mulaw_line_code[code] = bit_reverse(mulaw_to_alaw_table[code]);
        tables.line_code_level[code] = alaw_level_of(bit_reverse(c));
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
    return mulaw_to_alaw_table[code];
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
