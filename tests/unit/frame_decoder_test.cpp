#include "wave/frame_decoder.h"

#include "alaw/alaw_tables.h"
#include "codes/g711.h"
#include "rate/box_filter.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

WaveLayout layout_of(SampleCoding coding, int container_bytes, int channels, std::uint32_t rate = 8000)
{
    WaveLayout layout;
    layout.format.sample_rate = rate;
    layout.format.bits_per_sample = 16;
    layout.format.channels = 1;
    layout.coding = coding;
    layout.container_bytes = container_bytes;
    layout.channels = channels;
    return layout;
}

WaveLayout pcm(int container_bytes, int channels, std::uint32_t rate = 8000)
{
    return layout_of(SampleCoding::integer, container_bytes, channels, rate);
}

WaveLayout ieee(int container_bytes, int channels)
{
    return layout_of(SampleCoding::floating, container_bytes, channels);
}

// Little-endian sample bytes.
Bytes words(std::initializer_list<int> samples)
{
    Bytes bytes;
    for (int s : samples) {
        append_u16(bytes, static_cast<std::uint16_t>(s));
    }
    return bytes;
}

Bytes floats(std::initializer_list<float> samples)
{
    Bytes bytes;
    for (float f : samples) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        append_u32(bytes, bits);
    }
    return bytes;
}

Bytes doubles(std::initializer_list<double> samples)
{
    Bytes bytes;
    for (double d : samples) {
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        append_u32(bytes, static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
        append_u32(bytes, static_cast<std::uint32_t>(bits >> 32));
    }
    return bytes;
}

std::string hex(const Bytes& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
        text += ' ';
    }
    return text;
}

const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

} // namespace

// Each frame's mean, both from a block of frames (where the common layouts
// have loops of their own) and through read_frame_mean, which goes channel
// by channel: the first read of a freshly opened input starts with a
// refill, the second finds the frame in the filled buffer. The rows give
// the mean's high byte as an offset value (128 is zero), which is what the
// classic conversion keeps of it; the rows of FrameMeansExactly the whole
// mean.
TEST(FrameDecoder, FrameValues)
{
    const struct {
        WaveLayout layout;
        Bytes frame;
        int value;
    } rows[] = {
        // 16-bit mono: the high byte of the offset-binary sample.
        {pcm(2, 1), words({0x0000}), 128},
        {pcm(2, 1), words({0xFFFF}), 127},
        {pcm(2, 1), words({0x00FF}), 128},
        {pcm(2, 1), words({0x0100}), 129},
        {pcm(2, 1), words({0x7FFF}), 255},
        {pcm(2, 1), words({0x8000}), 0},
        // 16-bit stereo: the mean rounded toward minus infinity.
        {pcm(2, 2), words({-1, 0}), 127},
        {pcm(2, 2), words({1, 0}), 128},
        {pcm(2, 2), words({-32768, -32768}), 0},
        {pcm(2, 2), words({32767, 32767}), 255},
        {pcm(2, 2), words({32767, -32768}), 127},
        {pcm(2, 2), words({-256, -257}), 126},
        // 8-bit: unsigned bytes, passed through or averaged down.
        {pcm(1, 1), {0}, 0},
        {pcm(1, 1), {77}, 77},
        {pcm(1, 1), {255}, 255},
        {pcm(1, 2), {255, 0}, 127},
        {pcm(1, 2), {1, 2}, 1},
        {pcm(1, 2), {255, 255}, 255},
        {pcm(1, 3), {0, 0, 1}, 0},
        {pcm(1, 3), {255, 255, 254}, 254},
        {pcm(1, 4), {1, 2, 3, 4}, 2},
        // 17 to 24 bits and 25 to 32 bits: the container's top 16 bits.
        {pcm(3, 1), {0xFF, 0xFF, 0xFF}, 127},
        {pcm(3, 1), {0xFF, 0xFF, 0x7F}, 255},
        {pcm(3, 1), {0x00, 0x00, 0x80}, 0},
        {pcm(3, 1), {0xFF, 0x00, 0x01}, 129},
        {pcm(3, 1), {0xFF, 0xFF, 0x00}, 128},
        {pcm(3, 2), {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00}, 127},
        {pcm(4, 1), {0xFF, 0xFF, 0xFF, 0xFF}, 127},
        {pcm(4, 1), {0xFF, 0xFF, 0xFF, 0x7F}, 255},
        {pcm(4, 1), {0x00, 0x00, 0x00, 0x80}, 0},
        {pcm(4, 1), {0xFF, 0xFF, 0x00, 0x01}, 129},
        // Three and four channels of 16 bits.
        {pcm(2, 3), words({0, 0, -1}), 127},
        {pcm(2, 3), words({300, 300, 300}), 129},
        {pcm(2, 3), words({-32768, -32768, -32768}), 0},
        {pcm(2, 3), words({32767, 32767, -32768}), 170},
        {pcm(2, 4), words({-1, 0, 0, 0}), 127},
        {pcm(2, 4), words({4, 4, 4, 3}), 128},
        // Float: floor(x * 32768), clamped, NaN as 0.
        {ieee(4, 1), floats({0.0f}), 128},
        {ieee(4, 1), floats({0.5f}), 192},
        {ieee(4, 1), floats({-0.5f}), 64},
        {ieee(4, 1), floats({1.0f / 128}), 129},
        {ieee(4, 1), floats({-1e-9f}), 127},
        {ieee(4, 1), floats({1.0f}), 255},
        {ieee(4, 1), floats({-1.0f}), 0},
        {ieee(4, 1), floats({2.0f}), 255},
        {ieee(4, 1), floats({-2.0f}), 0},
        {ieee(4, 1), floats({inf}), 255},
        {ieee(4, 1), floats({-inf}), 0},
        {ieee(4, 1), floats({nan}), 128},
        {ieee(4, 2), floats({-1e-9f, 0.0f}), 127},
        {ieee(4, 2), floats({nan, -1.0f}), 64},
        {ieee(4, 3), floats({nan, 0.0f, 0.0f}), 128},
        {ieee(8, 1), doubles({0.5}), 192},
        {ieee(8, 1), doubles({-1e-12}), 127},
        {ieee(8, 1), doubles({1e300}), 255},
        {ieee(8, 1), doubles({-1e300}), 0},
        {ieee(8, 1), doubles({std::numeric_limits<double>::quiet_NaN()}), 128},
    };
    for (const auto& row : rows) {
        const FrameDecoder decoder = init_frame_decoder(row.layout);
        ASSERT_EQ(decoder.frame_bytes, row.frame.size()) << hex(row.frame);

        std::int16_t mean = 0;
        frame_means(decoder, row.frame.data(), 1, &mean);
        EXPECT_EQ(value_of_16bit(mean), row.value) << "block " << hex(row.frame);

        Bytes twice = row.frame;
        twice.insert(twice.end(), row.frame.begin(), row.frame.end());
        InputFile file(twice);
        std::uint64_t consumed = 0;
        for (const char* read : {"gathered ", "buffered "}) {
            std::int16_t read_mean = 0;
            EXPECT_TRUE(read_frame_mean(decoder, file.in, read_mean, consumed)) << read << hex(row.frame);
            EXPECT_EQ(read_mean, mean) << read << hex(row.frame);
        }
        EXPECT_EQ(consumed, twice.size());
    }
}

// The whole mean where the high byte alone would not show a fault: 8-bit
// samples on the 16-bit scale, a mean of two that is not a multiple of 256,
// wider samples' top 16 bits, G.711's levels.
TEST(FrameDecoder, FrameMeansExactly)
{
    const struct {
        WaveLayout layout;
        Bytes frame;
        int mean;
    } rows[] = {
        {pcm(1, 1), {0}, -32768},
        {pcm(1, 1), {129}, 256},
        {pcm(1, 2), {129, 128}, 128},
        {pcm(1, 2), {0, 1}, -32640},
        {pcm(1, 3), {127, 128, 128}, -86},
        {pcm(2, 1), words({-5}), -5},
        {pcm(2, 2), words({-5, 0}), -3},
        {pcm(2, 2), words({7, 0}), 3},
        {pcm(3, 1), {0xFF, 0x34, 0x12}, 0x1234},
        {pcm(3, 2), {0x00, 0x01, 0x00, 0x00, 0x02, 0x00}, 1},
        {pcm(4, 2), {0, 0, 0xFF, 0xFF, 0, 0, 0, 0}, -1},
        {layout_of(SampleCoding::alaw, 1, 1), {0xD5}, 8},
        {layout_of(SampleCoding::alaw, 1, 2), {0xAA, 0x2A}, 0},
        {layout_of(SampleCoding::mulaw, 1, 1), {0x00}, -32124},
        {layout_of(SampleCoding::mulaw, 1, 2), {0x80, 0xFF}, 16062},
        {ieee(4, 1), floats({-1.0f / 65536}), -1},
    };
    for (const auto& row : rows) {
        const FrameDecoder decoder = init_frame_decoder(row.layout);
        std::int16_t mean = 0;
        frame_means(decoder, row.frame.data(), 1, &mean);
        EXPECT_EQ(mean, row.mean) << hex(row.frame);
        InputFile file(row.frame);
        std::uint64_t consumed = 0;
        std::int16_t read_mean = 0;
        EXPECT_TRUE(read_frame_mean(decoder, file.in, read_mean, consumed));
        EXPECT_EQ(read_mean, row.mean) << hex(row.frame);
    }
}

// A frame the input ends inside: false, and only the bytes that were there
// count.
TEST(FrameDecoder, FrameCutShort)
{
    InputFile file(Bytes{1, 2, 3, 4, 5});
    const FrameDecoder decoder = init_frame_decoder(pcm(2, 2));
    std::uint64_t consumed = 0;
    std::int16_t mean = 0;
    EXPECT_TRUE(read_frame_mean(decoder, file.in, mean, consumed));
    EXPECT_FALSE(read_frame_mean(decoder, file.in, mean, consumed));
    EXPECT_EQ(consumed, 5u);
}

// The box filter's values from one window, taken whole and phase by phase;
// its input is 16-bit, of which the high byte counts.
TEST(BoxFilter, WindowValues)
{
    const std::vector<int> ramp = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110};
    const std::vector<int> loud(11, 255);
    const struct {
        int phases;
        std::vector<int> window;
        std::vector<int> values;
    } rows[] = {
        {8, ramp, {12, 25, 39, 53, 66, 80, 94, 107}},
        {4, ramp, {19, 46, 73, 100}},
        {2, ramp, {32, 87}},
        {8, loud, {255, 255, 255, 255, 255, 255, 255, 255}},
        {4, loud, {255, 255, 255, 255}},
        {2, loud, {255, 255}},
    };
    for (const auto& row : rows) {
        // Two windows; the low byte of each input must not count.
        std::vector<std::int16_t> inputs;
        for (int round = 0; round < 2; ++round) {
            for (int v : row.window) {
                inputs.push_back(static_cast<std::int16_t>((v - 128) * 256 + 255));
            }
        }
        BoxFilter box = init_box_filter(row.phases);
        std::vector<std::int16_t> values(2 * row.values.size());
        box_filter_windows(box, inputs.data(), 2, values.data());
        std::vector<int> expected;
        for (int round = 0; round < 2; ++round) {
            for (int v : row.values) {
                expected.push_back((v - 128) * 256);
            }
        }
        EXPECT_EQ(std::vector<int>(values.begin(), values.end()), expected) << row.phases;

        // The window kept, value by value.
        std::vector<int> one_by_one;
        for (std::size_t i = 0; i < row.values.size(); ++i) {
            one_by_one.push_back(value_of_16bit(box_filter_value(box)));
        }
        EXPECT_EQ(one_by_one, row.values) << row.phases;
        EXPECT_EQ(box.phase, 0);
    }
}

// 8000 Hz mono G.711 codes are carried over in blocks, A-law's bits
// reversed eight bytes at a time, mu-law's mapped sixteen at a time where
// the host can. Every pair of codes, at both alignments
// and with a tail that the wide loop leaves over, must give what the
// code-by-code conversion gives.
TEST(CarriedCodes, InBlocks)
{
    Bytes all_pairs;
    for (int pair = 0; pair < 256 * 256; ++pair) {
        all_pairs.push_back(static_cast<unsigned char>(pair >> 8));
        all_pairs.push_back(static_cast<unsigned char>(pair));
    }
    all_pairs.push_back(0x5A);
    for (const SampleCoding coding : {SampleCoding::alaw, SampleCoding::mulaw}) {
        const bool mulaw = coding == SampleCoding::mulaw;
        for (const std::size_t start : {0, 1}) {
            const std::size_t count = all_pairs.size() - start - 3;
            std::vector<unsigned char> values(count);
            (mulaw ? carry_mulaw_codes : carry_alaw_codes)(all_pairs.data() + start, count, values.data());
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint8_t code = all_pairs[start + i];
                const std::uint8_t expected = bit_reverse(mulaw ? mulaw_to_alaw(code) : code);
                if (values[i] != expected) {
                    ADD_FAILURE() << (mulaw ? "mu-law" : "A-law") << " start " << start << " byte " << i
                                  << ": code " << int(code) << " gave " << int(values[i]) << ", not "
                                  << int(expected);
                    break;
                }
            }
        }
    }
}
