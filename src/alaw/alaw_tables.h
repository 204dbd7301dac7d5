// The program's own level ladder, which its classic conversions have always
// used (not G.711's levels: see codes/g711.h), and the bit order of the
// line.
#ifndef ORVANE_ALAW_TABLES_H
#define ORVANE_ALAW_TABLES_H

#include <cstddef>
#include <cstdint>

// The ladder's two tables: line code -> 16-bit level (0x8000 is zero), and
// 8-bit linear value (128 is zero) -> line code. Line codes are stored
// bit-reversed, as an ISDN line carries them.
struct LadderTables {
    std::uint16_t ladder_level[256];
    std::uint8_t ladder_code[256];
};

// Bit k of the argument becomes bit 7 - k of the result.
constexpr std::uint8_t bit_reverse(std::uint8_t byte)
{
    std::uint8_t result = 0;
    for (int k = 0; k < 8; ++k) {
        if (byte & (1u << k)) {
            result = static_cast<std::uint8_t>(result | (0x80u >> k));
        }
    }
    return result;
}

// bit_reverse of each of count bytes; out may be in. Eight bytes at a time
// in one 64-bit word, in a third of the time of a lookup per byte.
void bit_reverse_bytes(const std::uint8_t* in, std::size_t count, std::uint8_t* out);

// table[in[i]] for each of count bytes; out may be in.
void translate_bytes(const std::uint8_t* in, std::size_t count, const std::uint8_t* table, std::uint8_t* out);

// The tables, computed by the compiler, so that a run pays nothing for
// them: built at run time they cost a run on a one-second file half of its
// instructions.
const LadderTables& ladder_tables();

#endif
