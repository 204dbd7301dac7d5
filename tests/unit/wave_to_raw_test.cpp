#include "convert/wave_to_raw.h"

#include "alaw/alaw_tables.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace {

Conversion convert(const Bytes& file)
{
    InputFile input(file);
    const std::string out_name = input.dir.file("out.711");
    Conversion result;
    if (!input.opened) {
        return result;
    }
    const WaveDetection detection = detect_input(input.in, file.size());
    if (detection.kind != InputKind::wave) {
        ADD_FAILURE() << "not taken as WAVE";
        return result;
    }
    const WaveInspection inspection = inspect_wave_input(input.in, detection);
    if (inspection.check != WaveCheck::ok) {
        ADD_FAILURE() << "input refused";
        return result;
    }
    OutStream out;
    if (!out_open(out, out_name.c_str())) {
        ADD_FAILURE() << "cannot open the output";
        return result;
    }
    std::vector<std::int32_t> calls;
    result.status = convert_wave_to_raw(input.in, out, inspection.layout,
                                        plan_wave_input(inspection.layout, isdn_alaw_kind(), false),
                                        record_progress(calls));
    result.output = read_file(out_name);
    result.shown = shown_changes(calls);
    return result;
}

// A canonical file declaring data_size data bytes and holding `held` bytes of
// samples behind its header.
Bytes wave(std::uint32_t rate, std::uint16_t bits, std::uint16_t channels, std::uint32_t data_size,
           std::size_t held)
{
    Bytes samples(held);
    for (std::size_t i = 0; i < held; ++i) {
        samples[i] = static_cast<unsigned char>(i * 37 + 11);
    }
    return canonical_wave(rate, bits, channels, data_size, samples);
}

// The bytes of one frame whose value comes out as v, every channel alike.
void append_frame(Bytes& bytes, std::uint16_t bits, std::uint16_t channels, int v)
{
    const auto word = static_cast<std::uint16_t>((v - 128) * 256);
    for (int c = 0; c < channels; ++c) {
        if (bits == 8) {
            bytes.push_back(static_cast<unsigned char>(v));
            continue;
        }
        if (bits == 24) {
            bytes.push_back(0x5A); // below the 16 bits that count
        }
        append_u16(bytes, word);
    }
}

const int ramp[11] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110};

} // namespace

TEST(WavToAlaw, OutputLengths)
{
    const struct {
        std::uint32_t rate;
        std::uint16_t bits;
        std::uint16_t channels;
        std::uint32_t data_size;
        std::size_t held;
        std::size_t length;
    } rows[] = {
        // 8000 Hz: one code per frame begun, the data size over the frame size
        // rounded up.
        {8000, 16, 1, 4, 4, 2},
        {8000, 16, 1, 5, 5, 3},
        {8000, 8, 1, 1000, 1000, 1000},
        {8000, 16, 2, 1000, 1000, 250},
        {8000, 16, 2, 1001, 1001, 251},
        {8000, 24, 1, 10, 10, 4},
        {8000, 8, 2, 7, 20, 4},
        // The higher rates: a value for every phase of each window begun but
        // the last, and the first phase's value of that one.
        {11025, 16, 1, 22050, 22050, 8017},
        {11025, 16, 1, 44, 44, 9},
        {11025, 8, 2, 1000, 1100, 361},
        {22050, 16, 1, 23, 23, 5},
        {22050, 16, 2, 440, 440, 37},
        {44100, 16, 1, 22, 22, 1},
        {44100, 8, 1, 100, 100, 19},
        {44100, 16, 1, 100, 110, 9},
        // No data.
        {8000, 16, 1, 0, 10, 0},
        {11025, 16, 1, 0, 10, 0},
        {22050, 8, 2, 0, 10, 0},
        {44100, 16, 2, 0, 10, 0},
        // Fewer bytes than the data size: at 8000 Hz one more copy of the last value, at
        // the other rates the phase 0 value of the window the end came in.
        {8000, 16, 1, 100, 10, 6},
        {44100, 16, 1, 1000, 50, 5},
        {11025, 16, 1, 1000, 1, 1},
        // A frame larger than the whole data.
        {8000, 16, 65535, 10, 10, 1},
    };
    for (const auto& row : rows) {
        const Conversion c = convert(wave(row.rate, row.bits, row.channels, row.data_size, row.held));
        EXPECT_EQ(c.status, ConvertStatus::ok);
        EXPECT_EQ(c.output.size(), row.length)
            << row.rate << " Hz, " << row.bits << " bits, " << row.channels << " channels, data size "
            << row.data_size << ", " << row.held << " bytes held";
    }
}

TEST(WavToAlaw, TwoWords)
{
    const Conversion c = convert(canonical_wave(8000, 16, 1, 4, {0x00, 0x00, 0xFF, 0x7F}));
    EXPECT_EQ(c.output, Bytes({0xAA, 0x54}));
    EXPECT_EQ(c.output, Bytes({ladder_tables().ladder_code[128], ladder_tables().ladder_code[255]}));
    EXPECT_EQ(c.shown, std::vector<std::int32_t>({50, 100}));
}

TEST(WavToAlaw, FinalPercentage)
{
    const struct {
        std::uint32_t rate;
        std::uint32_t data_size;
        std::size_t held;
        std::int32_t last;
    } rows[] = {
        {44100, 100, 100, 102}, {44100, 100, 110, 110}, {44100, 100, 1000, 110},    {44100, 88, 88, 100},
        {8000, 100, 100, 100},  {8000, 101, 101, 100},  {11025, 22050, 22050, 100}, {22050, 23, 23, 104},
    };
    for (const auto& row : rows) {
        const Conversion c = convert(wave(row.rate, 16, 1, row.data_size, row.held));
        ASSERT_FALSE(c.shown.empty());
        EXPECT_EQ(c.shown.back(), row.last)
            << row.rate << " data size " << row.data_size << " held " << row.held;
        for (std::size_t i = 1; i < c.shown.size(); ++i) {
            EXPECT_GT(c.shown[i], c.shown[i - 1]);
        }
    }
}

// When the input ends inside a frame or a window, the value written is the
// last whole frame's, however that frame was read.
TEST(WavToAlaw, ShortInputRepeatsTheLastWholeFrame)
{
    const std::uint8_t* encode = ladder_tables().ladder_code;
    const Bytes ramp_bytes(std::begin(ramp), std::end(ramp));
    Bytes ramp_and_a_half = ramp_bytes;
    ramp_and_a_half.insert(ramp_and_a_half.end(), {7, 7, 7});
    const struct {
        Bytes file;
        std::vector<int> values;
    } rows[] = {
        {canonical_wave(8000, 16, 1, 100, {0xFF, 0x7F, 0x00, 0x00, 0x00, 0x40, 0x12}), {255, 128, 192, 192}},
        {canonical_wave(44100, 8, 1, 100, ramp_bytes), {32, 87, 110}},
        {canonical_wave(44100, 8, 1, 100, ramp_and_a_half), {32, 87, 7}},
        {canonical_wave(22050, 8, 2, 100, ramp_and_a_half), {33}},
        {canonical_wave(8000, 16, 2, 100, {0x00, 0x80, 0x00, 0x80, 0xFF, 0x7F, 0xFF}), {0, 0}},
        {canonical_wave(8000, 24, 2, 100, {0x00, 0x00, 0x80, 0x00, 0x00, 0x80, 0xFF, 0xFF}), {0, 0}},
        // Nothing whole yet: silence.
        {canonical_wave(8000, 16, 1, 100, {0x00}), {128}},
        {canonical_wave(8000, 24, 1, 100, {0xFF, 0x7F}), {128}},
        {canonical_wave(11025, 16, 1, 100, {0x00}), {128}},
    };
    for (const auto& row : rows) {
        Bytes expected;
        for (int v : row.values) {
            expected.push_back(encode[v]);
        }
        EXPECT_EQ(convert(row.file).output, expected);
    }
}

// With other chunks before it, the samples are read from the data chunk
// and no further than its size, whatever follows.
TEST(WavToAlaw, StartsAtTheDataChunk)
{
    Bytes chunks;
    append_chunk(chunks, "fmt ", fmt_body(1, 1, 8000, 8));
    append_chunk(chunks, "LIST", Bytes(9, 0xEE));
    append_chunk(chunks, "data", {10, 200, 128});
    append_chunk(chunks, "id3 ", Bytes(8, 0xEE));
    const std::uint8_t* encode = ladder_tables().ladder_code;
    EXPECT_EQ(convert(riff_file(chunks)).output, Bytes({encode[10], encode[200], encode[128]}));
}

TEST(WavToAlaw, EmptyDataShowsNothing)
{
    const Conversion c = convert(wave(11025, 16, 1, 0, 100));
    EXPECT_TRUE(c.output.empty());
    EXPECT_TRUE(c.shown.empty());
}

// An output of several of the stream's buffers, which go through its writer
// thread: at 8000 Hz every 8-bit mono sample becomes one code, and the
// samples never repeat at a buffer's length, so a block lost, written
// twice or out of order shows.
TEST(WavToAlaw, LongOutputInOrder)
{
    Bytes samples(2 * out_buffer_size + 12345);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<unsigned char>(i * 31 + i / 257);
    }
    const Conversion c =
        convert(canonical_wave(8000, 8, 1, static_cast<std::uint32_t>(samples.size()), samples));

    const std::uint8_t* encode = ladder_tables().ladder_code;
    Bytes expected;
    for (unsigned char v : samples) {
        expected.push_back(encode[v]);
    }
    EXPECT_EQ(c.status, ConvertStatus::ok);
    ASSERT_EQ(c.output.size(), expected.size());
    EXPECT_TRUE(c.output == expected);
}

// Long inputs whose frames and windows straddle the input buffer's refills:
// every window holds the same ramp, so every window yields the same values.
TEST(WavToAlaw, LongInputAcrossBuffers)
{
    const struct {
        std::uint32_t rate;
        std::uint16_t bits;
        std::uint16_t channels;
        std::vector<int> window_values;
    } rows[] = {
        {8000, 24, 2, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110}},
        {8000, 24, 1, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110}},
        {8000, 8, 1, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110}},
        {8000, 16, 3, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110}},
        {8000, 16, 1, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110}},
        {8000, 16, 2, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110}},
        {8000, 8, 2, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110}},
        {11025, 24, 2, {12, 25, 39, 53, 66, 80, 94, 107}},
        {11025, 16, 2, {12, 25, 39, 53, 66, 80, 94, 107}},
        {22050, 24, 1, {19, 46, 73, 100}},
        {44100, 16, 1, {32, 87}},
        {44100, 8, 2, {32, 87}},
    };
    const std::uint8_t* encode = ladder_tables().ladder_code;
    for (const auto& row : rows) {
        const std::size_t frame_bytes = static_cast<std::size_t>((row.bits + 7) / 8) * row.channels;
        const std::size_t windows = 2 * in_buffer_size / (11 * frame_bytes) + 7;
        Bytes samples;
        for (std::size_t w = 0; w < windows; ++w) {
            for (int v : ramp) {
                append_frame(samples, row.bits, row.channels, v);
            }
        }
        ASSERT_GT(samples.size(), 2 * in_buffer_size);
        const Conversion c = convert(canonical_wave(row.rate, row.bits, row.channels,
                                                    static_cast<std::uint32_t>(samples.size()), samples));

        // All P values of every window but the last, of which only the first.
        Bytes expected;
        for (std::size_t w = 0; w + 1 < windows; ++w) {
            for (int v : row.window_values) {
                expected.push_back(encode[v]);
            }
        }
        expected.push_back(encode[row.window_values[0]]);
        if (row.rate == 8000) {
            for (std::size_t i = 1; i < row.window_values.size(); ++i) {
                expected.push_back(encode[row.window_values[i]]);
            }
        }
        EXPECT_EQ(c.status, ConvertStatus::ok);
        EXPECT_EQ(c.output.size(), expected.size()) << row.rate << " " << row.bits << " " << row.channels;
        EXPECT_TRUE(c.output == expected) << row.rate << " " << row.bits << " " << row.channels;
        std::vector<std::int32_t> every;
        for (std::int32_t p = 1; p <= 100; ++p) {
            every.push_back(p);
        }
        EXPECT_EQ(c.shown, every) << row.rate << " " << row.bits << " " << row.channels;
    }
}
