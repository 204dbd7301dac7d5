#include "codes/raw_kinds.h"

#include "alaw/alaw_tables.h"
#include "codes/code_carrier.h"
#include "codes/g711.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The 256 values of a published table whose rows read "| R_ | hh | ... |".
std::vector<int> published_table(const char* name)
{
    std::ifstream file(std::string(ORVANE_TEST_DATA_DIR) + "/" + name);
    std::vector<int> table(256, -1);
    std::string line;
    while (std::getline(file, line)) {
        if (line.size() < 5 || line[0] != '|' || line[3] != '_') {
            continue;
        }
        const int row = std::stoi(line.substr(2, 1), nullptr, 16);
        std::istringstream cells(line.substr(5));
        std::string cell;
        int column = 0;
        while (std::getline(cells, cell, '|') && column < 16) {
            if (cell.find_first_not_of(' ') != std::string::npos) {
                table[16 * row + column++] = std::stoi(cell, nullptr, 16);
            }
        }
    }
    return table;
}

const RawKind& kind(const char* name)
{
    const RawKind* found = find_raw_kind(name);
    EXPECT_NE(found, nullptr) << name;
    return found != nullptr ? *found : isdn_alaw_kind();
}

std::int16_t level_of(const RawKind& k, std::uint8_t unit)
{
    std::int16_t level = 0;
    k.to_levels(&unit, 1, &level);
    return level;
}

std::uint8_t unit_of(const RawKind& k, std::int16_t level)
{
    std::uint8_t unit = 0;
    k.from_levels(&level, 1, &unit);
    return unit;
}

} // namespace

TEST(G711LawTables, TablesThreeAndFourAsPublished)
{
    const std::vector<int> table3 = published_table("g711-mu-law-to-a-law.md");
    const std::vector<int> table4 = published_table("g711-a-law-to-mu-law.md");
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(mulaw_to_alaw(static_cast<std::uint8_t>(code)), table3[code]) << code;
        EXPECT_EQ(alaw_to_mulaw(static_cast<std::uint8_t>(code)), table4[code]) << code;
    }
}

TEST(RawKinds, NamesInEitherCase)
{
    const struct {
        const char* word;
        const char* name;
    } rows[] = {{"la", "la"}, {"LA", "la"},   {"al", "al"},   {"Al", "al"},   {"ul", "ul"},  {"UL", "ul"},
                {"lu", "lu"}, {"sln", "sln"}, {"SLN", "sln"}, {"gsm", "gsm"}, {"GSM", "gsm"}};
    for (const auto& row : rows) {
        const RawKind* found = find_raw_kind(row.word);
        ASSERT_NE(found, nullptr) << row.word;
        EXPECT_STREQ(found->name, row.name);
    }
    for (const char* word : {"", "l", "alaw", "u-law", "s16", "la ", "slin", "gsm6"}) {
        EXPECT_EQ(find_raw_kind(word), nullptr) << word;
    }
}

TEST(RawKinds, Extensions)
{
    const struct {
        const char* extension;
        const char* name; // nullptr: no kind
    } rows[] = {
        {".la", "la"},     {".LA", "la"},     {".alaw", "al"},    {".al", "al"},     {".ALW", "al"},
        {".ulaw", "ul"},   {".ul", "ul"},     {".ulw", "ul"},     {".mu", "ul"},     {".MuLaw", "ul"},
        {".lu", "lu"},     {".sln", "sln"},   {".SLIN", "sln"},   {".711", nullptr}, {".raw", nullptr},
        {".pcm", nullptr}, {".wav", nullptr}, {".a", nullptr},    {".", nullptr},    {".alaws", nullptr},
        {".gsm", "gsm"},   {".GSM", "gsm"},   {".gsm6", nullptr},
    };
    for (const auto& row : rows) {
        const RawKind* found = raw_kind_of_extension(row.extension);
        if (row.name == nullptr) {
            EXPECT_EQ(found, nullptr) << row.extension;
        } else {
            ASSERT_NE(found, nullptr) << row.extension;
            EXPECT_STREQ(found->name, row.name) << row.extension;
        }
    }
}

// Every code of a one-byte kind decodes to its law's G.711 level in its bit
// order, and every such level encodes back to the same code (mu-law's two
// zeros to the positive one).
TEST(RawKinds, EveryCodeBothWays)
{
    const struct {
        const char* name;
        bool mulaw;
        bool reversed;
    } rows[] = {{"la", false, true}, {"al", false, false}, {"ul", true, false}, {"lu", true, true}};
    for (const auto& row : rows) {
        const RawKind& k = kind(row.name);
        EXPECT_EQ(k.unit_bytes, 1u);
        for (int code = 0; code < 256; ++code) {
            const std::uint8_t unit = static_cast<std::uint8_t>(code);
            const std::uint8_t wave_code = row.reversed ? bit_reverse(unit) : unit;
            const std::int16_t level = level_of(k, unit);
            EXPECT_EQ(level, row.mulaw ? g711_mulaw_level(wave_code) : g711_alaw_level(wave_code))
                << row.name << " " << code;
            const std::uint8_t back = unit_of(k, level);
            const std::uint8_t zero = row.reversed ? bit_reverse(0xFF) : 0xFF;
            const std::uint8_t expected = row.mulaw && wave_code == 0x7F ? zero : unit;
            EXPECT_EQ(back, expected) << row.name << " " << code;
        }
    }
}

// Every 16-bit value: an sln unit is the value, low byte first.
TEST(RawKinds, LinearUnitsAreTheLevels)
{
    const RawKind& sln = kind("sln");
    EXPECT_EQ(sln.unit_bytes, 2u);
    for (int value = -32768; value <= 32767; ++value) {
        const std::int16_t level = static_cast<std::int16_t>(value);
        std::uint8_t bytes[2] = {};
        sln.from_levels(&level, 1, bytes);
        EXPECT_EQ(bytes[0] | bytes[1] << 8, value & 0xFFFF);
        std::int16_t back = 0;
        sln.to_levels(bytes, 1, &back);
        ASSERT_EQ(back, level);
    }
}

// The mu-law encoder: codes never fall as values rise, each level comes
// back to its code, and a value lies in its code's interval: within half a
// step (8 << segment on a 16-bit scale) of its level, up to the rounding
// to 14 bits, or beyond the last level.
TEST(RawKinds, MulawEncoderIntervals)
{
    int last_level = -32768;
    for (int value = -32768; value <= 32767; ++value) {
        const std::uint8_t code = mulaw_code(static_cast<std::int16_t>(value));
        const int level = g711_mulaw_level(code);
        ASSERT_GE(level, last_level) << value;
        last_level = level;
        const int segment = ((~code) >> 4) & 7;
        const int half_step = 4 << segment;
        if (value > -32124 && value < 32124) {
            EXPECT_LE(std::abs(value - level), half_step + 4) << value;
        }
    }
}

// Every pair of code kinds: the carried code is the code of the same law's
// value, through Table 3 or 4 between the laws, in the target's bit order;
// within a law every round trip gives the codes back.
TEST(CodeCarrier, EveryPairOfKinds)
{
    const char* names[] = {"la", "al", "ul", "lu"};
    for (const char* from_name : names) {
        for (const char* to_name : names) {
            const RawKind& from = kind(from_name);
            const RawKind& to = kind(to_name);
            const CodeCarrier carrier = init_code_carrier(from.law, from.line_order, to.law, to.line_order);
            std::uint8_t codes[256];
            std::uint8_t carried[256];
            for (int code = 0; code < 256; ++code) {
                codes[code] = static_cast<std::uint8_t>(code);
            }
            carry_codes(carrier, codes, 256, carried);
            for (int code = 0; code < 256; ++code) {
                std::uint8_t c = from.line_order ? bit_reverse(codes[code]) : codes[code];
                if (from.law != to.law) {
                    c = from.law == CodeLaw::mulaw ? mulaw_to_alaw(c) : alaw_to_mulaw(c);
                }
                EXPECT_EQ(carried[code], to.line_order ? bit_reverse(c) : c) << from_name << " " << to_name;
            }
            if (from.law == to.law) {
                const CodeCarrier back = init_code_carrier(to.law, to.line_order, from.law, from.line_order);
                carry_codes(back, carried, 256, carried);
                for (int code = 0; code < 256; ++code) {
                    EXPECT_EQ(carried[code], code) << from_name << " " << to_name;
                }
            }
        }
    }
}
