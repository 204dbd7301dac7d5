#include "convert/wave_header.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

Bytes image_of(const WaveHeader& header)
{
    unsigned char image[wave_header_bytes];
    format_wave_header(header, image);
    return Bytes(image, image + wave_header_bytes);
}

WaveHeader parse(const Bytes& bytes)
{
    unsigned char image[wave_header_bytes];
    std::memcpy(image, bytes.data(), wave_header_bytes);
    return parse_wave_header(image);
}

Bytes from_hex(const std::string& text)
{
    std::istringstream in(text);
    Bytes bytes;
    unsigned value;
    while (in >> std::hex >> value) {
        bytes.push_back(static_cast<unsigned char>(value));
    }
    return bytes;
}

} // namespace

TEST(WaveHeader, EightBitImageOfAThousandSamples)
{
    WaveHeader header = init_wave_header(8, 8000);
    set_wave_sizes(header, 1000);
    EXPECT_EQ(image_of(header),
              from_hex("52 49 46 46 0C 04 00 00 57 41 56 45 66 6D 74 20 10 00 00 00 01 00 01 00 "
                       "40 1F 00 00 40 1F 00 00 01 00 08 00 64 61 74 61 E8 03 00 00"));
}

TEST(WaveHeader, SixteenBitFields)
{
    const struct {
        std::uint32_t rate;
        std::uint32_t samples;
        std::uint32_t byte_rate;
        std::uint32_t data_size;
    } rows[] = {
        {44100, 5500, 88200, 11000},
        {8000, 0, 16000, 0},
        {11025, 1, 22050, 2},
        {22050, 0x7FFFFFED, 44100, 0xFFFFFFDA},
    };
    for (const auto& row : rows) {
        WaveHeader header = init_wave_header(16, row.rate);
        set_wave_sizes(header, row.samples);
        const Bytes image = image_of(header);
        EXPECT_EQ(get_u16_at(image, 20), 1) << row.rate;
        EXPECT_EQ(get_u16_at(image, 22), 1) << row.rate;
        EXPECT_EQ(get_u32_at(image, 24), row.rate);
        EXPECT_EQ(get_u32_at(image, 28), row.byte_rate) << row.rate;
        EXPECT_EQ(get_u16_at(image, 32), 2) << row.rate;
        EXPECT_EQ(get_u16_at(image, 34), 16) << row.rate;
        EXPECT_EQ(get_u32_at(image, 40), row.data_size) << row.rate;
        EXPECT_EQ(get_u32_at(image, 4), row.data_size + 36) << row.rate;
    }
}

TEST(WaveHeader, RecognisedByTheThreeTagsAlone)
{
    const struct {
        std::size_t offset;
        const char* tag;
        bool wave;
    } rows[] = {
        {0, "RIFF", true},
        {0, "riff", false},
        {0, "RIFX", false},
        {8, "wave", false},
        {8, "AVI ", false},
        {12, "fmt\0", false},
        {12, "fmtX", false},
        {12, "FMT ", false},
        {12, "LIST", false},
        {12, "data", false},
        // Fields nobody reads do not matter.
        {36, "LIST", true},
        {20, "\x55\x00\x07\x00", true},
        {16, "\xFF\xFF\xFF\xFF", true},
    };
    WaveHeader base = init_wave_header(16, 8000);
    set_wave_sizes(base, 10);
    for (const auto& row : rows) {
        Bytes image = image_of(base);
        std::memcpy(image.data() + row.offset, row.tag, 4);
        EXPECT_EQ(is_wave_header(parse(image)), row.wave) << row.offset << " " << std::string(row.tag, 4);
    }
}

TEST(WaveHeader, ParseAndFormatAreLittleEndianAndInverse)
{
    Bytes image;
    for (int i = 0; i < wave_header_bytes; ++i) {
        image.push_back(static_cast<unsigned char>(0x80 + i));
    }
    const WaveHeader header = parse(image);
    EXPECT_EQ(header.riff_size, 0x87868584u);
    EXPECT_EQ(header.fmt_size, 0x93929190u);
    EXPECT_EQ(header.format_tag, 0x9594u);
    EXPECT_EQ(header.channels, 0x9796u);
    EXPECT_EQ(header.sample_rate, 0x9B9A9998u);
    EXPECT_EQ(header.byte_rate, 0x9F9E9D9Cu);
    EXPECT_EQ(header.block_align, 0xA1A0u);
    EXPECT_EQ(header.bits_per_sample, 0xA3A2u);
    EXPECT_EQ(header.data_size, 0xABAAA9A8u);
    EXPECT_EQ(std::memcmp(header.data_id, image.data() + 36, 4), 0);
    EXPECT_EQ(image_of(header), image);
}

TEST(WaveHeader, WrittenAndReadThroughFiles)
{
    TempDir dir;
    const std::string name = dir.file("h.wav");
    WaveHeader header = init_wave_header(8, 22050);
    set_wave_sizes(header, 0);

    OutStream out;
    ASSERT_TRUE(out_open(out, name.c_str()));
    write_wave_header(out, header);
    ASSERT_TRUE(out_close(out));
    const Bytes bytes = read_file(name);
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(bytes, image_of(header));
    EXPECT_EQ(get_u32_at(bytes, 4), 36u);
    EXPECT_EQ(get_u32_at(bytes, 40), 0u);

    InStream in;
    ASSERT_TRUE(in_open(in, name.c_str()));
    WaveHeader back{};
    EXPECT_TRUE(read_wave_header(in, back));
    in_close(in);
    EXPECT_EQ(image_of(back), bytes);

    write_file(name, Bytes(bytes.begin(), bytes.end() - 1));
    ASSERT_TRUE(in_open(in, name.c_str()));
    EXPECT_FALSE(read_wave_header(in, back));
    in_close(in);
}
