#include "codes/g711.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// G.711's 128 A-law intervals of a magnitude on the scale of 4096, in
// ascending order: 32 of width 2 up to 64, then 16 in each octave up to
// 4096, twice as wide as in the octave before. Interval k is [edge k,
// edge k + 1), its level the midpoint, and its code k with the sign in bit 7
// (set for positive) and the even bits inverted.
std::vector<int> interval_edges()
{
    std::vector<int> edges;
    for (int k = 0; k < 32; ++k) {
        edges.push_back(2 * k);
    }
    for (int octave = 64, width = 4; octave < 4096; octave *= 2, width *= 2) {
        for (int k = 0; k < 16; ++k) {
            edges.push_back(octave + k * width);
        }
    }
    edges.push_back(4096);
    return edges;
}

std::uint8_t code(bool positive, int interval)
{
    return static_cast<std::uint8_t>(((positive ? 0x80 : 0) | interval) ^ 0x55);
}

} // namespace

TEST(G711, ALawLevelsAreTheIntervalMidpoints)
{
    const std::vector<int> edges = interval_edges();
    ASSERT_EQ(edges.size(), 129u);
    for (int k = 0; k < 128; ++k) {
        const int level = 8 * (edges[k] + edges[k + 1]) / 2;
        EXPECT_EQ(g711_alaw_level(code(true, k)), level) << k;
        EXPECT_EQ(g711_alaw_level(code(false, k)), -level) << k;
    }
}

// A value v counts as the magnitude p = floor((v + 4) / 8) when that is not
// negative, else as -p - 1 with the negative sign: on both sides of zero,
// the two values that straddle each interval's lower edge, and both ends.
TEST(G711, ALawCodeAtEveryEdge)
{
    const std::vector<int> edges = interval_edges();
    for (int k = 1; k < 128; ++k) {
        const int up = 8 * edges[k] - 4; // the first value of magnitude edges[k]
        EXPECT_EQ(alaw_code(static_cast<std::int16_t>(up)), code(true, k)) << up;
        EXPECT_EQ(alaw_code(static_cast<std::int16_t>(up - 1)), code(true, k - 1)) << up - 1;
        const int down = -8 * edges[k] - 5; // the first below zero of magnitude edges[k]
        EXPECT_EQ(alaw_code(static_cast<std::int16_t>(down)), code(false, k)) << down;
        EXPECT_EQ(alaw_code(static_cast<std::int16_t>(down + 1)), code(false, k - 1)) << down + 1;
    }
    const struct {
        std::int16_t value;
        std::uint8_t code;
    } ends[] = {{0, code(true, 0)},       {-4, code(true, 0)},      {-5, code(false, 0)},
                {32767, code(true, 127)}, {32763, code(true, 127)}, {-32768, code(false, 127)}};
    for (const auto& end : ends) {
        EXPECT_EQ(alaw_code(end.value), end.code) << end.value;
    }
}

TEST(G711, EveryALawLevelEncodesToItsOwnCode)
{
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(alaw_code(g711_alaw_level(static_cast<std::uint8_t>(c))), c) << c;
    }
}

// The block form gives every value's code, bit-reversed.
TEST(G711, LineCodesAreTheCodesReversed)
{
    std::vector<std::int16_t> values;
    for (int v = -32768; v <= 32767; ++v) {
        values.push_back(static_cast<std::int16_t>(v));
    }
    std::vector<std::uint8_t> line(values.size());
    alaw_line_codes(values.data(), values.size(), line.data());
    for (std::size_t i = 0; i < values.size(); ++i) {
        int reversed = 0;
        for (int bit = 0; bit < 8; ++bit) {
            reversed |= ((alaw_code(values[i]) >> bit) & 1) << (7 - bit);
        }
        ASSERT_EQ(line[i], reversed) << values[i];
    }
}

TEST(G711, NearestEightBit)
{
    const struct {
        std::int16_t value;
        std::uint8_t sample;
    } cases[] = {{0, 128},    {127, 128},   {128, 129},   {-128, 128},  {-129, 127}, {383, 129},
                 {384, 130},  {32639, 255}, {32640, 255}, {32767, 255}, {-32640, 1}, {-32641, 0},
                 {-32768, 0}, {32256, 254}, {-32256, 2},  {8, 128},     {-8, 128}};
    for (const auto& c : cases) {
        EXPECT_EQ(nearest_eight_bit(c.value), c.sample) << c.value;
    }
}
