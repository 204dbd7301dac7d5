/*
 * Checks the WAVE headers that output files begin with, byte by byte, and the codings that -e's
 * words select. The header tests mostly take one path: init_wave_header fills a record for a
 * coding and a rate, set_wave_sizes adds the sizes for a sample count, and image_of turns the
 * record into bytes to compare. One test fills the record by hand to pin down the field order, and
 * another sends a header through a real file and back through the input reader. The last compares
 * each coding's from_levels with the encoder it should match.
 */
#include "wave/wave_header.h"

#include "test_support.h"
#include "wave/wave_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

// The array has room for the longest header, and format_wave_header returns how many bytes it
// used. Only those are kept, so the length of the result can be tested too: 44 for PCM, 58 with a
// fact chunk.
Bytes image_of(const WaveHeader& header)
{
    unsigned char image[most_wave_header_bytes];
    const int size = format_wave_header(header, image);
    return Bytes(image, image + size);
}

Bytes from_hex(const std::string& text)
{
    std::istringstream in(text);
    Bytes bytes;
    unsigned value;
    // Reads numbers parted by white space until the end or the first text that is not hexadecimal.
    // Each should be at most FF, as the cast keeps only the low byte.
    while (in >> std::hex >> value) {
        bytes.push_back(static_cast<unsigned char>(value));
    }
    return bytes;
}

} // namespace

TEST(WaveHeader, EightBitImageOfAThousandSamples)
{
    WaveHeader header = init_wave_header(pcm_coding(8), 8000);
    set_wave_sizes(header, 1000);
    // 0C 04 is 1036, the 1000 data bytes plus 36. 40 1F is 8000 and stands twice, because at one
    // byte a sample the byte rate equals the sample rate. E8 03 is the data size, 1000.
    EXPECT_EQ(image_of(header),
              from_hex("52 49 46 46 0C 04 00 00 57 41 56 45 66 6D 74 20 10 00 00 00 01 00 01 00 "
                       "40 1F 00 00 40 1F 00 00 01 00 08 00 64 61 74 61 E8 03 00 00"));
}

TEST(WaveHeader, SixteenBitFields)
{
    // The last row is the largest count that fits: 0x7FFFFFED samples make 0xFFFFFFDA bytes, and
    // 36 more give a RIFF size of 0xFFFFFFFE. One more sample would carry that field past 32 bits.
    // The row of 0 samples still needs a full header, with a RIFF size of 36.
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
        WaveHeader header = init_wave_header(pcm_coding(16), row.rate);
        set_wave_sizes(header, row.samples);
        const Bytes image = image_of(header);
        // Offsets in the 44-byte image: 20 format tag, 22 channels, 24 sample rate, 28 byte rate,
        // 32 block align, 34 bits, 40 data size, 4 RIFF size.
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

// Each field at its offset, low byte first: the image of a record whose
// fields hold consecutive byte values is those bytes in order.
TEST(WaveHeader, FormatIsLittleEndianFieldByField)
{
    // The braces zero whatever is not set below, and the image is then expected without a fact
    // chunk, wave_header_bytes long.
    WaveHeader header{};
    std::memcpy(header.riff_id, "\x80\x81\x82\x83", 4);
    // The low byte 84 has to come out first, right after the 83 that ends riff_id. A swapped byte
    // or field would break the rising run.
    header.riff_size = 0x87868584u;
    std::memcpy(header.wave_id, "\x88\x89\x8A\x8B", 4);
    std::memcpy(header.fmt_id, "\x8C\x8D\x8E\x8F", 4);
    header.fmt_size = 0x93929190u;
    header.format_tag = 0x9594u;
    header.channels = 0x9796u;
    header.sample_rate = 0x9B9A9998u;
    header.byte_rate = 0x9F9E9D9Cu;
    header.block_align = 0xA1A0u;
    header.bits_per_sample = 0xA3A2u;
    std::memcpy(header.data_id, "\xA4\xA5\xA6\xA7", 4);
    header.data_size = 0xABAAA9A8u;
    Bytes expected;
    // The run ends at 0x80 + 43 = 0xAB, the high byte of data_size.
    for (int i = 0; i < wave_header_bytes; ++i) {
        expected.push_back(static_cast<unsigned char>(0x80 + i));
    }
    EXPECT_EQ(image_of(header), expected);
}

// What the writer puts in a file, the program's own input reader takes
// back as the WAVE file it describes.
TEST(WaveHeader, WrittenThenReadByTheInputReader)
{
    const struct {
        int bits;
        std::uint32_t rate;
        std::uint32_t samples;
    } rows[] = {{8, 22050, 3}, {16, 44100, 2}, {16, 8000, 1}};
    for (const auto& row : rows) {
        TempDir dir;
        const std::string name = dir.file("h.wav");
        WaveHeader header = init_wave_header(pcm_coding(row.bits), row.rate);
        set_wave_sizes(header, row.samples);
        // The rows give 3, 4 and 2 bytes. The odd one matters: the size check below expects 44 + 3
        // = 47 bytes, so no fill byte follows the samples.
        const std::uint32_t data_size = row.samples * (row.bits / 8);

        OutStream out;
        ASSERT_TRUE(out_open(out, name.c_str()));
        write_wave_header(out, header);
        const Bytes samples(data_size, 0x11);
        out_write(out, samples.data(), samples.size());
        // The close has to succeed before the file is read back by name, or the bytes compared
        // might not all be there.
        ASSERT_TRUE(out_close(out));
        const Bytes bytes = read_file(name);
        ASSERT_EQ(bytes.size(), 44u + data_size);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 44), image_of(header));

        InStream in;
        ASSERT_TRUE(in_open(in, name.c_str()));
        // Detection comes first, because the inspection takes its result as an argument.
        const WaveDetection detection = detect_input(in, bytes.size());
        ASSERT_EQ(detection.kind, InputKind::wave) << row.rate;
        const WaveInspection back = inspect_wave_input(in, detection);
        in_close(in);
        ASSERT_EQ(back.check, WaveCheck::ok) << row.rate;
        EXPECT_EQ(detection.fmt_body, canonical_fmt_body);
        EXPECT_EQ(back.layout.data_offset, 44u);
        EXPECT_EQ(back.layout.data_size, data_size);
        EXPECT_EQ(back.layout.coding, SampleCoding::integer);
        EXPECT_EQ(back.layout.format.format_tag, 1);
        EXPECT_EQ(back.layout.format.channels, 1);
        EXPECT_EQ(back.layout.format.sample_rate, row.rate);
        EXPECT_EQ(back.layout.format.byte_rate, row.rate * (row.bits / 8));
        EXPECT_EQ(back.layout.format.block_align, row.bits / 8);
        EXPECT_EQ(back.layout.format.bits_per_sample, row.bits);
    }
}

// A G.711 coding: the 18-byte format chunk with an empty extension, and a
// fact chunk with the sample count, as the WAVE format has every non-PCM
// file; block align 1 at every rate.
TEST(WaveHeader, G711ImagesWithFactChunk)
{
    // Both spellings of mu-law must lead to tag 7, and upper case to the same coding as lower
    // case.
    const struct {
        const char* word;
        std::uint16_t tag;
        std::uint32_t rate;
    } rows[] = {{"a-law", 6, 8000}, {"mu-law", 7, 8000}, {"u-law", 7, 44100}, {"A-LAW", 6, 11025}};
    for (const auto& row : rows) {
        const WaveCoding* coding = find_wave_coding(row.word);
        // A fatal check, as the pointer is dereferenced on the next line.
        ASSERT_NE(coding, nullptr) << row.word;
        WaveHeader header = init_wave_header(*coding, row.rate);
        set_wave_sizes(header, 1000);
        const Bytes image = image_of(header);
        // 12 for RIFF and WAVE, 8 + 18 for the format chunk, 8 + 4 for fact and 8 for the data
        // chunk's head make 58. The RIFF size leaves out the first 8, hence the 50 added to the
        // data below.
        ASSERT_EQ(image.size(), 58u) << row.word;
        EXPECT_EQ(Bytes(image.begin(), image.begin() + 4), Bytes({'R', 'I', 'F', 'F'}));
        EXPECT_EQ(get_u32_at(image, 4), 1000u + 50);
        EXPECT_EQ(get_u32_at(image, 16), 18u);
        EXPECT_EQ(get_u16_at(image, 20), row.tag);
        EXPECT_EQ(get_u16_at(image, 22), 1);
        EXPECT_EQ(get_u32_at(image, 24), row.rate);
        EXPECT_EQ(get_u32_at(image, 28), row.rate);
        EXPECT_EQ(get_u16_at(image, 32), 1);
        EXPECT_EQ(get_u16_at(image, 34), 8);
        // The size of the format chunk's extension: the two bytes that make the body 18 long
        // instead of 16.
        EXPECT_EQ(get_u16_at(image, 36), 0);
        EXPECT_EQ(Bytes(image.begin() + 38, image.begin() + 42), Bytes({'f', 'a', 'c', 't'}));
        EXPECT_EQ(get_u32_at(image, 42), 4u);
        EXPECT_EQ(get_u32_at(image, 46), 1000u);
        EXPECT_EQ(Bytes(image.begin() + 50, image.begin() + 54), Bytes({'d', 'a', 't', 'a'}));
        EXPECT_EQ(get_u32_at(image, 54), 1000u);
        // At one byte a sample, 0xFFFFFFFF - 50 samples bring the RIFF size to exactly 0xFFFFFFFF,
        // the largest that fits. One more sample does not.
        EXPECT_TRUE(wave_sizes_fit(header, 0xFFFFFFFFu - 50));
        EXPECT_FALSE(wave_sizes_fit(header, 0xFFFFFFFFu - 49));
        // All three size fields then read 0xFFFFFFFF, the fact chunk's sample count included, and
        // the sizes set earlier are replaced.
        set_open_ended_sizes(header);
        const Bytes open = image_of(header);
        EXPECT_EQ(get_u32_at(open, 4), 0xFFFFFFFFu);
        EXPECT_EQ(get_u32_at(open, 46), 0xFFFFFFFFu);
        EXPECT_EQ(get_u32_at(open, 54), 0xFFFFFFFFu);
    }
}

// -e's words, either case: "signed" and "unsigned" are PCM, whose width -q
// gives; the others G.711's codings, whose writers are G.711's encoders.
TEST(OutputCodings, WordsAndWriters)
{
    for (const char* word : {"signed", "UNSIGNED", "Signed"}) {
        const WaveCoding* coding = find_wave_coding(word);
        ASSERT_NE(coding, nullptr) << word;
        EXPECT_EQ(coding->law, CodeLaw::linear);
        EXPECT_FALSE(coding->fact);
    }
    // The word must match as a whole: a missing hyphen, a trailing space or an empty word finds
    // nothing, and the result is null.
    for (const char* word : {"", "alaw", "mulaw", "ulaw", "float", "a-law ", "gsm"}) {
        EXPECT_EQ(find_wave_coding(word), nullptr) << word;
    }
    // Steps of 7 visit 9363 levels of both signs, from -32768 to 32766, without running through
    // all 65536.
    for (int value = -32768; value <= 32767; value += 7) {
        const std::int16_t level = static_cast<std::int16_t>(value);
        // Two bytes, because the 16-bit writer fills both; the other writers are checked on the
        // first alone.
        std::uint8_t bytes[2] = {};
        find_wave_coding("a-law")->from_levels(&level, 1, bytes);
        EXPECT_EQ(bytes[0], alaw_code(level));
        find_wave_coding("mu-law")->from_levels(&level, 1, bytes);
        EXPECT_EQ(bytes[0], mulaw_code(level));
        pcm_coding(8).from_levels(&level, 1, bytes);
        EXPECT_EQ(bytes[0], nearest_eight_bit(level));
        pcm_coding(16).from_levels(&level, 1, bytes);
        // Low byte first. The mask turns a negative level into its 16-bit pattern: -32768 becomes
        // 0x8000, stored as 00 80.
        EXPECT_EQ(bytes[0] | bytes[1] << 8, value & 0xFFFF);
    }
}
