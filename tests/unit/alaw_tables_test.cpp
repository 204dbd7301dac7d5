/*
 * Checks the 16-bit levels that A-law line codes decode to, and the line codes chosen for the 256
 * high-byte values. The helpers turn a plain code or a ladder index into the line code that
 * indexes ladder_level, and ladder_value supplies the expected distance from 0x8000 without
 * reading the tables. The encode tests take codes from ladder_code and compare them with the same
 * helpers; the last test chains both tables and keeps the high byte.
 */
#include "alaw/alaw_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

// The line code that stores a plain code (sign, segment, step number).
std::uint8_t line_code_of(unsigned plain)
{
    // Reversal moves the sign from bit 7 to bit 0, which 0xAA leaves alone, so an odd line code
    // has its sign set. Plain 0x01 reverses to 0x80 and is stored as 0x2A.
    return static_cast<std::uint8_t>(bit_reverse(static_cast<std::uint8_t>(plain)) ^ 0xAA);
}

// Entry i of the level ladder as the decode table exposes it: the upper
// half through sign-clear codes, the lower half through sign-set codes.
// Entry 0 is reachable through neither.
std::uint16_t ladder_entry(int index)
{
    const LadderTables& tables = ladder_tables();
    if (index >= 128) {
        return tables.ladder_level[line_code_of(static_cast<unsigned>(index - 128))];
    }
    // Index 127 becomes plain 0x81 and index 1 becomes 0xFF. Index 0 would give 0x80 | 128 = 0x80,
    // which decodes to entry 128's level, so callers start at 1.
    return tables.ladder_level[line_code_of(0x80u | static_cast<unsigned>(128 - index))];
}

// The ladder's distance from 0x8000 for magnitude index m, written from the
// closed form rather than from the filling passes.
std::uint32_t ladder_value(int m)
{
    const int s = m >> 4;
    const int t = m & 15;
    if (s == 0) {
        return 16u * static_cast<std::uint32_t>(t + 1);
    }
    // From segment 1 on, the step doubles with each segment: m = 16 gives 32 + 16 * 16 = 288, and
    // m = 112 gives 32 + 16 * 1024 = 16416.
    return 32u + (16u + static_cast<std::uint32_t>(t)) * (1u << (s + 3));
}

} // namespace

TEST(BitReverse, TellingValues)
{
    const struct {
        unsigned in;
        unsigned out;
    } rows[] = {{0x01, 0x80}, {0xAA, 0x55}, {0xF0, 0x0F}, {0x00, 0x00},
                {0xFF, 0xFF}, {0x12, 0x48}, {0xC5, 0xA3}};
    for (const auto& row : rows) {
        EXPECT_EQ(bit_reverse(static_cast<std::uint8_t>(row.in)), row.out) << std::hex << row.in;
    }
}

TEST(BitReverse, MovesEveryBitAndIsItsOwnInverse)
{
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(bit_reverse(static_cast<std::uint8_t>(1u << k)), 0x80u >> k) << "bit " << k;
    }
    for (int x = 0; x < 256; ++x) {
        const auto byte = static_cast<std::uint8_t>(x);
        EXPECT_EQ(bit_reverse(bit_reverse(byte)), byte) << x;
    }
}

TEST(LevelLadder, TellingEntries)
{
    const struct {
        int index;
        std::uint16_t level;
    } rows[] = {
        {1, 0x03E0},   {16, 0x3FE0},  {112, 0x7EE0}, {113, 0x7F00}, {127, 0x7FE0},
        {128, 0x8010}, {129, 0x8020}, {143, 0x8100}, {144, 0x8120}, {160, 0x8220},
        {240, 0xC020}, {254, 0xF820}, {255, 0xFFFF},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ladder_entry(row.index), row.level) << "entry " << row.index;
    }
}

TEST(LevelLadder, SegmentBounds)
{
    const struct {
        int segment;
        std::uint32_t first;
        std::uint32_t last; // of the lower half; the upper half's entry 255 is the end stop
    } rows[] = {
        {1, 288, 528},   {2, 544, 1024},   {3, 1056, 2016},   {4, 2080, 4000},
        {5, 4128, 7968}, {6, 8224, 15904}, {7, 16416, 31776},
    };
    // Segment 3 covers m = 48 to 63: entries 176 to 191 above the centre, and 80 down to 65 below
    // it.
    for (const auto& row : rows) {
        const int first = 16 * row.segment;
        const int last = first + 15;
        EXPECT_EQ(ladder_entry(128 + first), 0x8000 + row.first) << "segment " << row.segment;
        EXPECT_EQ(ladder_entry(128 - first), 0x8000 - row.first) << "segment " << row.segment;
        EXPECT_EQ(ladder_entry(128 - last), 0x8000 - row.last) << "segment " << row.segment;
        if (row.segment < 7) {
            EXPECT_EQ(ladder_entry(128 + last), 0x8000 + row.last) << "segment " << row.segment;
        }
    }
    // Segment 0 runs 16..256 above the centre; below it starts at m = 1.
    EXPECT_EQ(ladder_entry(128), 0x8000 + 16);
    EXPECT_EQ(ladder_entry(143), 0x8000 + 256);
    EXPECT_EQ(ladder_entry(113), 0x8000 - 256);
}

TEST(LevelLadder, EveryEntryFollowsTheClosedForm)
{
    // The loop stops before m = 127, where the closed form gives 0x8000 + 31776 = 0xFC20 but entry
    // 255 holds 0xFFFF.
    for (int m = 0; m <= 126; ++m) {
        EXPECT_EQ(ladder_entry(128 + m), 0x8000 + ladder_value(m)) << "m " << m;
    }
    EXPECT_EQ(ladder_entry(255), 0xFFFF);
    for (int m = 1; m <= 127; ++m) {
        EXPECT_EQ(ladder_entry(128 - m), 0x8000 - ladder_value(m)) << "m " << m;
    }
    // 272 is skipped where segment 0 meets segment 1.
    EXPECT_EQ(ladder_entry(144) - ladder_entry(143), 32);
}

TEST(DecodeTable, TellingCodes)
{
    const struct {
        unsigned code;
        unsigned plain;
        std::uint16_t level;
    } rows[] = {
        {0xAA, 0x00, 0x8010}, {0xAB, 0x80, 0x8010}, {0x2A, 0x01, 0x8020}, {0x2B, 0x81, 0x7FE0},
        {0xD4, 0x7E, 0xF820}, {0xD5, 0xFE, 0x07E0}, {0x54, 0x7F, 0xFFFF}, {0x55, 0xFF, 0x03E0},
    };
    const LadderTables& tables = ladder_tables();
    for (const auto& row : rows) {
        EXPECT_EQ(bit_reverse(static_cast<std::uint8_t>(row.code ^ 0xAA)), row.plain) << std::hex << row.code;
        EXPECT_EQ(line_code_of(row.plain), row.code) << std::hex << row.plain;
        EXPECT_EQ(tables.ladder_level[row.code], row.level) << std::hex << row.code;
    }
}

TEST(DecodeTable, SignBitSelectsTheHalf)
{
    const LadderTables& tables = ladder_tables();
    std::set<std::uint16_t> levels;
    for (int code = 0; code < 256; ++code) {
        const std::uint16_t level = tables.ladder_level[code];
        levels.insert(level);
        EXPECT_GE(level, 0x03E0) << code;
        if ((code & 1) == 0) {
            EXPECT_GE(level, 0x8010) << code;
        } else if (code != 0xAB) {
            // 0xAB is exempt because it is plain 0x80, magnitude 0 with the sign set, and decodes
            // to 0x8010, above the centre.
            EXPECT_LT(level, 0x8000) << code;
        }
    }
    // Entries 1 to 255 of the ladder, each once; 0xAA and 0xAB share one.
    EXPECT_EQ(levels.size(), 255u);
}

TEST(EncodeTable, TellingValues)
{
    const struct {
        int first_v;
        int last_v;
        unsigned plain;
        unsigned code;
        std::uint16_t level;
    } rows[] = {
        {0, 6, 0xFF, 0x55, 0x03E0},     {7, 7, 0xFE, 0xD5, 0x07E0},     {126, 126, 0x90, 0xA3, 0x7EE0},
        {127, 127, 0x80, 0xAB, 0x8010}, {128, 128, 0x00, 0xAA, 0x8010}, {129, 129, 0x10, 0xA2, 0x8120},
        {130, 130, 0x1F, 0x52, 0x8210}, {248, 248, 0x7E, 0xD4, 0xF820}, {249, 255, 0x7F, 0x54, 0xFFFF},
    };
    const LadderTables& tables = ladder_tables();
    for (const auto& row : rows) {
        for (int v = row.first_v; v <= row.last_v; ++v) {
            const std::uint8_t code = tables.ladder_code[v];
            EXPECT_EQ(code, row.code) << "v " << v;
            // 0xAA reversed is 0x55, so reversing first and then applying 0x55 undoes
            // line_code_of.
            EXPECT_EQ(bit_reverse(code) ^ 0x55u, row.plain) << "v " << v;
            EXPECT_EQ(tables.ladder_level[code], row.level) << "v " << v;
        }
    }
}

// Each value maps to the first upper ladder entry strictly above its key
// (w * 256), mirrored to the sign-set codes for values below 128.
TEST(EncodeTable, EveryValuePicksTheFirstLevelAboveItsKey)
{
    const LadderTables& tables = ladder_tables();
    for (int v = 0; v < 256; ++v) {
        const bool lower = v < 128;
        const std::uint32_t key = static_cast<std::uint32_t>(lower ? 255 - v : v) * 256;
        int m = 0;
        // A level equal to the key is passed over: v = 129 has key 0x8100, exactly the level of m
        // = 15, so the search goes on to m = 16 at 0x8120. The bound of 127 catches 0 to 6 and 249
        // to 255, whose keys lie above 0xF820, the level of m = 126.
        while (m < 127 && 0x8000 + ladder_value(m) <= key) {
            ++m;
        }
        const unsigned plain = static_cast<unsigned>(m) | (lower ? 0x80u : 0u);
        EXPECT_EQ(tables.ladder_code[v], line_code_of(plain)) << "v " << v;
    }
}

TEST(EncodeTable, UsesSixtyFourCodesOfEachSign)
{
    const LadderTables& tables = ladder_tables();
    std::set<std::uint8_t> lower;
    std::set<std::uint8_t> upper;
    for (int v = 0; v < 256; ++v) {
        const std::uint8_t code = tables.ladder_code[v];
        ((code & 1) ? lower : upper).insert(code);
    }
    // Going out from the centre, the first 32 values of a half get a code each. Segments 6 and 7,
    // with steps of 512 and 1024, then add 16 codes each, shared by neighbouring values: 32 + 16 +
    // 16 = 64.
    EXPECT_EQ(lower.size(), 64u);
    EXPECT_EQ(upper.size(), 64u);
}

TEST(EncodeDecode, RoundTripThroughTheHighByte)
{
    const LadderTables& tables = ladder_tables();
    auto back = [&tables](int v) { return tables.ladder_level[tables.ladder_code[v]] >> 8; };

    int exact = 0;
    for (int v = 0; v < 256; ++v) {
        exact += back(v) == v ? 1 : 0;
    }
    // Each code gives back at most one value exactly. All 64 upper codes do, 0x54 through 0xFFFF
    // for v = 255, but only 63 lower ones, since 0xAB decodes to 0x8010 and turns 127 into 128.
    EXPECT_EQ(exact, 127);
    for (int v = 96; v <= 160; ++v) {
        if (v != 127) {
            EXPECT_EQ(back(v), v);
        }
    }
    EXPECT_EQ(back(127), 128);
    EXPECT_EQ(back(0), 3);
    EXPECT_EQ(back(247), 248);
}
