/*
 * Checks how input frames become single bytes and how windows of 11 frames shrink to 8, 4 or 2
 * values at 11025, 22050 and 44100 Hz. The helpers build a WaveLayout and matching raw sample
 * bytes, and init_sample_source turns the layout into a source. That source either decodes a block
 * already in memory through decode_frames, or is read from a file through read_frame and
 * next_reduced_sample. The file path carries state from call to call and adds to the caller's byte
 * counter, so each run starts with a fresh source and a counter of zero.
 */
#include "convert/sample_source.h"

#include "alaw/alaw_tables.h"
#include "convert/g711.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// The format part stays at 16 bits and one channel even for rows that are 8-bit, floating or
// multichannel. The expected values therefore hold only if the source takes a frame's shape from
// coding, container_bytes and channels, and just the rate from format.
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

// One-byte containers hold unsigned samples and wider ones signed little-endian samples. At the
// default 8000 Hz a call of next_reduced_sample takes one frame; a higher rate brings in the
// 11-frame window.
WaveLayout pcm(int container_bytes, int channels, std::uint32_t rate = 8000)
{
    return layout_of(SampleCoding::integer, container_bytes, channels, rate);
}

// A container of 4 bytes goes with floats() and one of 8 with doubles(). The rate stays at 8000
// Hz, so these layouts test decoding without any reduction.
WaveLayout ieee(int container_bytes, int channels)
{
    return layout_of(SampleCoding::floating, container_bytes, channels);
}

// Little-endian sample bytes.
Bytes words(std::initializer_list<int> samples)
{
    Bytes bytes;
    for (int s : samples) {
        // The cast wraps negative values into two's complement, so -1 and 0xFFFF both become the
        // bytes FF FF and rows may use either spelling.
        append_u16(bytes, static_cast<std::uint16_t>(s));
    }
    return bytes;
}

Bytes floats(std::initializer_list<float> samples)
{
    Bytes bytes;
    for (float f : samples) {
        std::uint32_t bits;
        // Copying the bit pattern, rather than converting the value, lets infinities and NaN reach
        // the decoder as they would stand in a file.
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
        // The low half goes first to keep the whole 8 bytes little-endian: 1.0 is
        // 0x3FF0000000000000 and becomes 00 00 00 00 00 00 F0 3F.
        append_u32(bytes, static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
        append_u32(bytes, static_cast<std::uint32_t>(bits >> 32));
    }
    return bytes;
}

// Labels a failing row by its input bytes, as in "FF 7F ", since the rows have no names of their
// own.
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

// Each frame's value, both from a block of frames (where the common layouts
// have loops of their own) and through read_frame, which goes channel by
// channel: the first read of a freshly opened input starts with a refill,
// the second finds the frame in the filled buffer.
TEST(SampleSource, FrameValues)
{
    // The channels are averaged, floored, moved to offset binary and cut to the high byte. For
    // {32767, 32767, -32768} the sum is 32766, the mean 10922, the offset value 43690 or 0xAAAA,
    // and the result 170. Flooring shows just below zero: {-1, 0} has the mean -0.5, which goes to
    // -1 and gives 127, where truncation would give 128. A NaN still counts as a channel: {nan,
    // -1.0f} averages 0 and -32768 to -16384, which gives 64.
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
        const SampleSource source = init_sample_source(row.layout);
        // This must stop the test on a mismatch, because decode_frames is handed a pointer without
        // a length and a larger frame size would read past the row's bytes.
        ASSERT_EQ(source.frame_bytes, row.frame.size()) << hex(row.frame);

        unsigned char value = 0;
        decode_frames(source, row.frame.data(), 1, &value);
        EXPECT_EQ(value, row.value) << "block " << hex(row.frame);

        Bytes twice = row.frame;
        twice.insert(twice.end(), row.frame.begin(), row.frame.end());
        InputFile file(twice);
        // A separate source for the file path, so that its first read has nothing buffered from
        // the block decode above.
        SampleSource reader = init_sample_source(row.layout);
        std::uint64_t consumed = 0;
        EXPECT_EQ(read_frame(reader, file.in, consumed), row.value) << "gathered " << hex(row.frame);
        EXPECT_EQ(read_frame(reader, file.in, consumed), row.value) << "buffered " << hex(row.frame);
        EXPECT_EQ(consumed, twice.size());
    }
}

TEST(SampleSource, WindowValues)
{
    // Each value is the mean of an equal share of the window, with frames split at the borders and
    // the result rounded down. At 11025 Hz a share is 11 / 8 = 1.375 frames, so the first value is
    // (10 + 0.375 * 20) / 1.375 = 12.7, giving 12. At 44100 Hz it is 5.5 frames: (10 + 20 + 30 +
    // 40 + 50 + 0.5 * 60) / 5.5 = 32.7, giving 32.
    const Bytes ramp = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110};
    // Full scale must stay at 255: weights that summed to slightly less than a whole share would
    // give 254 here, and too large a sum could overflow the byte.
    const Bytes loud(11, 255);
    const struct {
        std::uint32_t rate;
        Bytes window;
        std::vector<int> values;
    } rows[] = {
        {11025, ramp, {12, 25, 39, 53, 66, 80, 94, 107}},
        {22050, ramp, {19, 46, 73, 100}},
        {44100, ramp, {32, 87}},
        {11025, loud, {255, 255, 255, 255, 255, 255, 255, 255}},
        {22050, loud, {255, 255, 255, 255}},
        {44100, loud, {255, 255}},
    };
    for (const auto& row : rows) {
        // Two windows: the first is read frame by frame, the second from the
        // filled buffer.
        Bytes data = row.window;
        data.insert(data.end(), row.window.begin(), row.window.end());
        InputFile file(data);
        SampleSource source = init_sample_source(pcm(1, 1, row.rate));
        std::uint64_t consumed = 0;
        std::vector<int> values;
        for (std::size_t i = 0; i < 2 * row.values.size(); ++i) {
            values.push_back(next_reduced_sample(source, file.in, consumed));
        }
        std::vector<int> expected = row.values;
        // The second window must repeat the first one's values, which fails if the position within
        // the window does not return to its start after the last value.
        expected.insert(expected.end(), row.values.begin(), row.values.end());
        EXPECT_EQ(values, expected) << row.rate;
        // Two windows of 11 one-byte frames, with nothing read ahead being counted.
        EXPECT_EQ(consumed, 22u);
    }
}

// Which calls take a fresh window of 11 frames, seen in consumed_bytes.
TEST(SampleSource, FillCadence)
{
    // A window serves 8, 4 or 2 calls, so at 11025 Hz the calls 1, 9 and 17 fill it, each taking
    // 11 frames of 2 bytes. At 8000 Hz there is no window and every call takes one frame of 2
    // bytes.
    const struct {
        std::uint32_t rate;
        std::vector<int> filling_calls; // 1-based, within the first 20
        std::uint64_t bytes_per_fill;
    } rows[] = {
        {11025, {1, 9, 17}, 22},
        {22050, {1, 5, 9, 13, 17}, 22},
        {44100, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}, 22},
        {8000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 2},
    };
    // The busiest row takes 10 windows, or 220 bytes, so the end of the input never disturbs the
    // counts.
    InputFile file(Bytes(2000, 0x40));
    for (const auto& row : rows) {
        ASSERT_TRUE(in_rewind(file.in));
        // The file is shared by the rows but the source is not: a window left partly used by the
        // previous rate would shift the filling calls.
        SampleSource source = init_sample_source(pcm(2, 1, row.rate));
        std::uint64_t consumed = 0;
        std::vector<int> filling_calls;
        for (int call = 1; call <= 20; ++call) {
            const std::uint64_t before = consumed;
            next_reduced_sample(source, file.in, consumed);
            if (consumed != before) {
                filling_calls.push_back(call);
                EXPECT_EQ(consumed - before, row.bytes_per_fill) << row.rate << " call " << call;
            }
        }
        EXPECT_EQ(filling_calls, row.filling_calls) << row.rate;
    }
}

// A frame cut short by the end counts its full size, yields the last whole
// frame's value, and every later read counts nothing.
TEST(SampleSource, ShortInputAtTheEnd)
{
    // The end is counted once, as one full frame, even when no byte of that frame is left: the
    // single double gives 8 and then 16. In the 44100 Hz row five frames and the failed sixth make
    // 6, and the other five places add nothing. Those six places hold 50, so the first value is
    // (10 + 20 + 30 + 40 + 50 + 0.5 * 50) / 5.5 = 31.8, giving 31, and a further window is all 50.
    const struct {
        WaveLayout layout;
        Bytes data;
        std::vector<int> values;
        std::vector<std::uint64_t> consumed;
    } rows[] = {
        {pcm(2, 1), {0xFF, 0x7F, 0x12}, {255, 255, 255}, {2, 4, 4}},
        {pcm(2, 2), {0x00, 0x80, 0x00, 0x80, 0xFF, 0x7F, 0xFF}, {0, 0, 0}, {4, 8, 8}},
        {pcm(1, 2), {9, 11, 200}, {10, 10, 10}, {2, 4, 4}},
        // Nothing whole yet: silence.
        {pcm(2, 1), {0x00}, {128, 128}, {2, 2}},
        {pcm(3, 1), {0xFF, 0x7F}, {128}, {3}},
        {ieee(8, 1), doubles({1.0}), {255, 255}, {8, 16}},
        // The window is completed with the last whole frame's value.
        {pcm(1, 1, 44100), {10, 20, 30, 40, 50}, {31, 50, 50}, {6, 6, 6}},
        {pcm(2, 1, 11025),
         {0x00},
         {128, 128, 128, 128, 128, 128, 128, 128, 128},
         {2, 2, 2, 2, 2, 2, 2, 2, 2}},
    };
    for (const auto& row : rows) {
        InputFile file(row.data);
        SampleSource source = init_sample_source(row.layout);
        std::uint64_t consumed = 0;
        for (std::size_t call = 0; call < row.values.size(); ++call) {
            EXPECT_EQ(next_reduced_sample(source, file.in, consumed), row.values[call])
                << hex(row.data) << " call " << call + 1;
            EXPECT_EQ(consumed, row.consumed[call]) << hex(row.data) << " call " << call + 1;
        }
    }
}

// 8000 Hz mono G.711 codes are carried over in blocks, A-law's bits
// reversed eight bytes at a time. Every pair of codes, at both alignments
// and with a tail that the wide loop leaves over, must give what the
// code-by-code conversion gives.
TEST(SampleSource, CarriedCodesInBlocks)
{
    Bytes all_pairs;
    for (int pair = 0; pair < 256 * 256; ++pair) {
        all_pairs.push_back(static_cast<unsigned char>(pair >> 8));
        all_pairs.push_back(static_cast<unsigned char>(pair));
    }
    // The extra byte makes the length odd, 131073.
    all_pairs.push_back(0x5A);
    for (const SampleCoding coding : {SampleCoding::alaw, SampleCoding::mulaw}) {
        const SampleSource source = init_sample_source(layout_of(coding, 1, 1));
        const bool mulaw = coding == SampleCoding::mulaw;
        for (const std::size_t start : {0, 1}) {
            // Stopping three bytes early gives 131070 codes from start 0 and 131069 from start 1.
            // Neither is a multiple of eight, so 6 or 5 codes are left for the tail.
            const std::size_t count = all_pairs.size() - start - 3;
            std::vector<unsigned char> values(count);
            decode_frames(source, all_pairs.data() + start, count, values.data());
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint8_t code = all_pairs[start + i];
                // Both laws end as A-law codes with their bits reversed. Mu-law has to pass
                // through the table before the reversal, since the table is indexed by the code in
                // its unreversed order.
                const std::uint8_t expected = bit_reverse(mulaw ? mulaw_to_alaw(code) : code);
                if (values[i] != expected) {
                    ADD_FAILURE() << (mulaw ? "mu-law" : "A-law") << " start " << start << " byte " << i
                                  << ": code " << int(code) << " gave " << int(values[i]) << ", not "
                                  << int(expected);
                    // One wrong table entry or shift would spoil thousands of positions, so only
                    // the first mismatch of each run is reported.
                    break;
                }
            }
        }
    }
}
