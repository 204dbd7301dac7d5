#include "alaw/alaw_tables.h"

#include <cstring>

namespace {

// The level ladder that both tables are derived from: 256 levels centred on
// index 128, rising above 0x8000 from there and falling below it from 127.
// Note that its first segment is not G.711's reconstruction values.
constexpr void fill_level_table(std::uint16_t (&level_table)[256])
{
    std::uint32_t spacing = 16;
    std::uint32_t a = 16;

    // Centre run: in pass 0 both writes go to entry 128 and the upper one
    // stands.
    for (int r = 0; r <= 16; ++r) {
        level_table[128 - r] = static_cast<std::uint16_t>(0x8000 - a);
        level_table[128 + r] = static_cast<std::uint16_t>(0x8000 + a);
        a += spacing;
    }

    // Segment runs; the first pass of segment 1 overwrites entries 112 and
    // 144 that the centre run left, so the ladder value 272 is skipped.
    for (int s = 1; s <= 7; ++s) {
        for (int t = 0; t <= 15; ++t) {
            level_table[128 - 16 * s - t] = static_cast<std::uint16_t>(0x8000 - a);
            level_table[128 + 16 * s + t] = static_cast<std::uint16_t>(0x8000 + a);
            a += spacing;
        }
        spacing *= 2;
    }

    level_table[0] = 0;
    // End stop for the encode search: above every key.
    level_table[255] = 0xFFFF;
}

constexpr LadderTables compute_ladder_tables()
{
    LadderTables tables{};
    std::uint16_t level_table[256]{};
    fill_level_table(level_table);

    for (int x = 0; x < 256; ++x) {
        const std::uint8_t plain = bit_reverse(static_cast<std::uint8_t>(x ^ 0xAA));
        const int m = plain & 0x7F;
        tables.ladder_level[x] = (plain & 0x80) ? level_table[128 - m] : level_table[128 + m];
    }

    for (int v = 0; v < 256; ++v) {
        const bool lower = v < 128;
        const std::uint32_t w = lower ? 255u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
        const std::uint32_t key = w * 256;
        int j = 128;
        while (level_table[j] <= key) {
            ++j;
        }
        int n = j - 128;
        if (lower) {
            n |= 0x80;
        }
        tables.ladder_code[v] = static_cast<std::uint8_t>(bit_reverse(static_cast<std::uint8_t>(n)) ^ 0xAA);
    }
    return tables;
}

constexpr LadderTables computed_tables = compute_ladder_tables();

} // namespace

void bit_reverse_bytes(const std::uint8_t* in, std::size_t count, std::uint8_t* out)
{
    // Swapping the nibbles, then the bit pairs, then the bits of every byte
    // never moves a bit out of its byte, so the word's byte order does not
    // matter.
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, in + i, 8);
        w = ((w >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((w & 0x0F0F0F0F0F0F0F0Fu) << 4);
        w = ((w >> 2) & 0x3333333333333333u) | ((w & 0x3333333333333333u) << 2);
        w = ((w >> 1) & 0x5555555555555555u) | ((w & 0x5555555555555555u) << 1);
        std::memcpy(out + i, &w, 8);
    }
    for (; i < count; ++i) {
        out[i] = bit_reverse(in[i]);
    }
}

void translate_bytes(const std::uint8_t* in, std::size_t count, const std::uint8_t* table, std::uint8_t* out)
{
    // Four bytes a round, so that the loop's own compare and jump, whose
    // cost varies with where the code happens to lie, weigh less. The table
    // is a parameter, not a field read through a pointer, so that a store
    // through out (a char pointer, which may alias anything) does not make
    // the compiler load it again for every byte.
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        out[i] = table[in[i]];
        out[i + 1] = table[in[i + 1]];
        out[i + 2] = table[in[i + 2]];
        out[i + 3] = table[in[i + 3]];
    }
    for (; i < count; ++i) {
        out[i] = table[in[i]];
    }
}

const LadderTables& ladder_tables()
{
    return computed_tables;
}
