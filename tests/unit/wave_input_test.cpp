/*
 * Checks how an input is told apart as WAVE, another format or plain A-law, and what is then read
 * from a WAVE header. The tests build small files in memory, many with sizes that lie or ends cut
 * off, and list them in tables with the expected results. Each file goes to disk and through a
 * stream by way of detect, which stops after detect_input, or inspect, which hands the detection
 * on to inspect_wave_input. Expected offsets are written as sums of the parts before them, so
 * changing a chunk in a row means changing its sum as well.
 */
#include "wave/wave_input.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

WaveDetection detect(const Bytes& file)
{
    InputFile input(file);
    if (!input.opened) {
        // InputFile has already reported the failure, so this only ends the helper.
        return WaveDetection{};
    }
    const WaveDetection result = detect_input(input.in, file.size());
    // Running into the end of a short file is not a read error, so the flag must stay clear for
    // the cut files too.
    EXPECT_FALSE(input.in.error);
    // Checked for each file that passes here: a format chunk position is given exactly when the
    // input is WAVE. Zero can stand for none, since a body can never start at byte 0.
    EXPECT_EQ(result.fmt_body != 0, result.kind == InputKind::wave);
    return result;
}

// Detection first, as a run does; every file given here must be WAVE.
WaveInspection inspect(const Bytes& file)
{
    InputFile input(file);
    if (!input.opened) {
        return WaveInspection{};
    }
    const WaveDetection detection = detect_input(input.in, file.size());
    if (detection.kind != InputKind::wave) {
        // The fatal ASSERT macros work only in functions returning void, so the failure is
        // recorded and an empty result returned.
        ADD_FAILURE() << "not taken as WAVE";
        return WaveInspection{};
    }
    return inspect_wave_input(input.in, detection);
}

// A 40-byte extensible format chunk body whose sub-format GUID begins with
// the given coding.
Bytes extensible_fmt(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint16_t sub_format)
{
    // 16 plain bytes and 2 + 2 + 4 + 2 + 14 more make 40. The sub-format lands at body offset 24,
    // which is file byte 44 when the format chunk comes first.
    Bytes body = fmt_body(0xFFFE, channels, rate, bits);
    append_u16(body, 22);   // extension size
    append_u16(body, bits); // valid bits
    append_u32(body, 0);    // channel mask
    append_u16(body, sub_format);
    const unsigned char guid_rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    body.insert(body.end(), guid_rest, guid_rest + 14);
    return body;
}

// Keeps the chunks in the order given, which several tests depend on. append_chunk adds the fill
// byte after odd bodies, so a 3-byte body counts as 12 in the expected offsets.
Bytes chunks_file(std::initializer_list<std::pair<const char*, Bytes>> chunks)
{
    Bytes body;
    for (const auto& chunk : chunks) {
        append_chunk(body, chunk.first, chunk.second);
    }
    return riff_file(body);
}

// Eight bytes, four samples at 16 bits. The length is even, so no fill byte follows in a chunk.
const Bytes four_samples = {1, 2, 3, 4, 5, 6, 7, 8};

// Names a result in failure messages. The switch has no default, so a compiler can warn when a new
// WaveCheck value is not handled.
const char* check_name(WaveCheck check)
{
    switch (check) {
    case WaveCheck::ok:
        return "ok";
    case WaveCheck::read_error:
        return "read_error";
    case WaveCheck::no_data:
        return "no_data";
    case WaveCheck::unknown_coding:
        return "unknown_coding";
    case WaveCheck::unsupported_bits:
        return "unsupported_bits";
    case WaveCheck::unsupported_rate:
        return "unsupported_rate";
    }
    return "?";
}

} // namespace

// Whether an input is WAVE, and where its format chunk's body starts, with
// the format chunk first and behind other chunks.
TEST(DetectWaveInput, FormatChunkFirstOrBehindOthers)
{
    const Bytes fmt = fmt_body(1, 1, 8000, 16);
    const Bytes junk(28, 0);

    // The format chunk declares 40 bytes but only the 16 of the plain fields are there, and that
    // is enough for detection. With one byte less, in fmt_cut, the file is no longer WAVE.
    Bytes fmt_fields_at_the_end = chunks_file({{"JUNK", junk}});
    append_tag(fmt_fields_at_the_end, "fmt ");
    append_u32(fmt_fields_at_the_end, 40);
    fmt_fields_at_the_end.insert(fmt_fields_at_the_end.end(), fmt.begin(), fmt.end());
    Bytes fmt_cut = fmt_fields_at_the_end;
    fmt_cut.pop_back();

    Bytes unpadded = chunks_file({{"bext", Bytes(3, 'b')}, {"fmt ", fmt}, {"data", four_samples}});
    // The body of bext starts at 12 + 8 = 20, so its fill byte is byte 23. With it gone "fmt "
    // stands at 23, while the walk goes on at the even offset 24 and misses it.
    unpadded.erase(unpadded.begin() + 12 + 8 + 3); // the fill byte

    Bytes lower_case_riff = chunks_file({{"JUNK", junk}, {"fmt ", fmt}, {"data", four_samples}});
    lower_case_riff[0] = 'r';

    Bytes many_empty;
    // Each empty chunk is a bare 8-byte head, so the walk has to move on by the head even when the
    // size is 0. The format chunk starts at 12 + 8000.
    for (int i = 0; i < 1000; ++i) {
        append_chunk(many_empty, "pad ", {});
    }
    append_chunk(many_empty, "fmt ", fmt);
    many_empty = riff_file(many_empty);

    // Claims size bytes for JUNK but puts the next chunk right behind its head, at byte 20. In 32
    // bits, 0xFFFFFFFF plus the fill byte wraps to 0 and would find the format chunk there.
    // 0xFFFFFFF8 would lead from 20 back to 12, the JUNK chunk itself, and round again without
    // end.
    auto huge_first = [&](std::uint32_t size) {
        Bytes chunks;
        append_tag(chunks, "JUNK");
        append_u32(chunks, size);
        append_chunk(chunks, "fmt ", fmt);
        append_chunk(chunks, "data", four_samples);
        return riff_file(chunks);
    };

    // Only the canonical shape can be a header alone.
    auto header_only_with = [](std::size_t offset, const char* tag) {
        // The tag is overwritten in place, so the file stays 44 bytes long and differs from an
        // accepted header in that one tag.
        Bytes file = canonical_wave(8000, 16, 1, 0, {});
        std::copy(tag, tag + 4, file.begin() + static_cast<std::ptrdiff_t>(offset));
        return file;
    };

    // The sums add 12 for the RIFF head, the chunks in front, and 8 for the format chunk's own
    // head: with JUNK first, 12 + (8 + 28) + 8 = 56. Data ahead of the format chunk rules a file
    // out, and so does a tag in the wrong case.
    const struct {
        const char* name;
        Bytes file;
        std::uint64_t fmt_body; // 0: not WAVE
    } rows[] = {
        {"format chunk at byte 12", canonical_wave(8000, 16, 1, 8, four_samples), 20},
        {"the same, 44 bytes long: a header with no samples", canonical_wave(8000, 16, 1, 0, {}), 20},
        {"44 bytes with another chunk in place of data", header_only_with(36, "LIST"), 0},
        {"44 bytes with another chunk in place of fmt", header_only_with(12, "JUNK"), 0},
        {"44 bytes with RIFX", header_only_with(0, "RIFX"), 0},
        {"JUNK first", chunks_file({{"JUNK", junk}, {"fmt ", fmt}, {"data", four_samples}}), 12 + 36 + 8},
        {"odd-sized chunk first, with its fill byte",
         chunks_file({{"bext", Bytes(3, 'b')}, {"fmt ", fmt}, {"data", four_samples}}), 12 + 12 + 8},
        {"odd-sized chunk first, without its fill byte", unpadded, 0},
        {"1000 empty chunks first", many_empty, 12 + 8000 + 8},
        {"field bytes end with the file", fmt_fields_at_the_end, 12 + 36 + 8},
        {"field bytes cut by the end of the file", fmt_cut, 0},
        {"data before the format chunk", chunks_file({{"JUNK", junk}, {"data", four_samples}, {"fmt ", fmt}}),
         0},
        {"no format chunk", chunks_file({{"JUNK", junk}, {"LIST", four_samples}}), 0},
        {"format tag in upper case", chunks_file({{"JUNK", junk}, {"FMT ", fmt}, {"data", four_samples}}), 0},
        {"lower-case riff", lower_case_riff, 0},
        {"first chunk of 0xFFFFFFFF bytes", huge_first(0xFFFFFFFF), 0},
        {"first chunk of 0xFFFFFFF8 bytes", huge_first(0xFFFFFFF8), 0},
        {"first chunk one byte past the end", huge_first(8 + 24 + 12 + 1), 0},
    };
    for (const auto& row : rows) {
        const WaveDetection result = detect(row.file);
        EXPECT_EQ(result.kind == InputKind::wave, row.fmt_body != 0) << row.name;
        // The position is compared only for WAVE rows; for the others detect has already checked
        // that it is 0.
        if (row.fmt_body != 0) {
            EXPECT_EQ(result.fmt_body, row.fmt_body) << row.name;
        }
    }
}

// Where the samples start and how many bytes the data chunk declares, for
// the shapes other writers produce.
TEST(InspectWaveInput, FindsTheData)
{
    // An extensible header whose data chunk stands at byte 36 has no room for a sub-format, so
    // bytes 44 and 45 are taken for it although they belong to the data. The missing high byte
    // counts as 0, which makes this sub-format 1, integer PCM.
    Bytes extensible_header_only = canonical_wave(8000, 16, 1, 2, {}, 0xFFFE);
    extensible_header_only.push_back(0x01); // file byte 44: sub-format 1, byte 45 missing

    Bytes listed_absurd_data = chunks_file({{"fmt ", fmt_body(1, 1, 8000, 16)}, {"LIST", Bytes(4, 'x')}});
    append_tag(listed_absurd_data, "data");
    // Only 8 bytes follow. The declared size is still expected back as it stands, not cut down to
    // what the file holds.
    append_u32(listed_absurd_data, 0xFFFFFFFF);
    listed_absurd_data.insert(listed_absurd_data.end(), four_samples.begin(), four_samples.end());

    // Offsets add up the RIFF head, the whole chunks and the data chunk's head: with LIST before
    // data, 12 + (8 + 16) + (8 + 26) + 8 = 78. In the fact and LIST row the 1-byte LIST takes 8 +
    // 1 + 1 = 10. Extensible files report the coding of their sub-format. A header with no
    // channels is laid out as one channel.
    const struct {
        const char* name;
        Bytes file;
        std::uint64_t offset;
        std::uint32_t size;
        SampleCoding coding;
        int container_bytes;
        int channels;
    } rows[] = {
        {"canonical", canonical_wave(8000, 16, 1, 8, four_samples), 44, 8, SampleCoding::integer, 2, 1},
        {"canonical, data size beyond the file", canonical_wave(22050, 8, 2, 1000, four_samples), 44, 1000,
         SampleCoding::integer, 1, 2},
        {"LIST before data",
         chunks_file({{"fmt ", fmt_body(1, 2, 44100, 16)}, {"LIST", Bytes(26, 'i')}, {"data", four_samples}}),
         12 + 24 + 34 + 8, 8, SampleCoding::integer, 2, 2},
        {"odd chunk padded",
         chunks_file({{"fmt ", fmt_body(1, 1, 8000, 8)}, {"junk", Bytes(3, 'j')}, {"data", four_samples}}),
         12 + 24 + 12 + 8, 8, SampleCoding::integer, 1, 1},
        {"fact and LIST",
         chunks_file({{"fmt ", fmt_body(3, 1, 11025, 32)},
                      {"fact", Bytes(4, 0)},
                      {"LIST", Bytes(1, 0)},
                      {"data", four_samples}}),
         12 + 24 + 12 + 10 + 8, 8, SampleCoding::floating, 4, 1},
        {"extensible PCM", chunks_file({{"fmt ", extensible_fmt(2, 44100, 24, 1)}, {"data", Bytes(12, 0)}}),
         12 + 48 + 8, 12, SampleCoding::integer, 3, 2},
        {"extensible float", chunks_file({{"fmt ", extensible_fmt(1, 22050, 64, 3)}, {"data", Bytes(16, 0)}}),
         12 + 48 + 8, 16, SampleCoding::floating, 8, 1},
        {"extensible, sub-format read from the data", extensible_header_only, 44, 2, SampleCoding::integer, 2,
         1},
        {"data chunk larger than the file", listed_absurd_data, 12 + 24 + 12 + 8, 0xFFFFFFFF,
         SampleCoding::integer, 2, 1},
        {"bext before the format chunk",
         chunks_file({{"bext", Bytes(10, 'b')}, {"fmt ", fmt_body(1, 2, 22050, 16)}, {"data", four_samples}}),
         12 + 18 + 24 + 8, 8, SampleCoding::integer, 2, 2},
        {"JUNK before an extensible format chunk: sub-format from its body",
         chunks_file(
             {{"JUNK", Bytes(28, 0)}, {"fmt ", extensible_fmt(1, 8000, 32, 3)}, {"data", four_samples}}),
         12 + 36 + 48 + 8, 8, SampleCoding::floating, 4, 1},
        {"no channels", canonical_wave(8000, 16, 0, 8, four_samples), 44, 8, SampleCoding::integer, 2, 1},
        {"many channels", canonical_wave(8000, 16, 65535, 8, four_samples), 44, 8, SampleCoding::integer, 2,
         65535},
    };
    for (const auto& row : rows) {
        const WaveInspection result = inspect(row.file);
        if (result.check != WaveCheck::ok) {
            ADD_FAILURE() << row.name << ": " << check_name(result.check);
            // Goes on with the next row, since a refused file has no layout to compare and the
            // other rows are still worth running.
            continue;
        }
        EXPECT_EQ(result.layout.data_offset, row.offset) << row.name;
        EXPECT_EQ(result.layout.data_size, row.size) << row.name;
        EXPECT_EQ(result.layout.coding, row.coding) << row.name;
        EXPECT_EQ(result.layout.container_bytes, row.container_bytes) << row.name;
        EXPECT_EQ(result.layout.channels, row.channels) << row.name;
    }
}

TEST(InspectWaveInput, HeaderKeptAsItStands)
{
    // The layout keeps two views: format holds the header's own numbers, 0 channels and 12 bits,
    // while layout.channels holds the count to work with, 1.
    const WaveInspection result = inspect(canonical_wave(8000, 12, 0, 8, four_samples));
    ASSERT_EQ(result.check, WaveCheck::ok);
    EXPECT_EQ(result.layout.format.channels, 0);
    EXPECT_EQ(result.layout.format.bits_per_sample, 12);
    EXPECT_EQ(result.layout.channels, 1);
}

// Without a data chunk before the end the walk gives up, whatever sizes the
// chunks claim; none of these may hang.
TEST(InspectWaveInput, NoDataChunk)
{
    Bytes huge_list = chunks_file({{"fmt ", fmt_body(1, 1, 8000, 16)}});
    append_tag(huge_list, "LIST");
    // The LIST body starts at byte 44. Its size plus the fill byte is 2^32, which in 32 bits would
    // wrap to 0 and find the real data chunk at 44. Counted in full, it leads past the end.
    append_u32(huge_list, 0xFFFFFFFF);
    append_chunk(huge_list, "data", four_samples);

    Bytes even_huge = chunks_file({{"fmt ", fmt_body(1, 1, 8000, 16)}});
    append_tag(even_huge, "LIST");
    // An even size, so no fill byte comes in. In 32 bits, 44 + 0xFFFFFFFE would be 42, inside the
    // LIST head just read, and the walk would go backwards.
    append_u32(even_huge, 0xFFFFFFFE);
    append_chunk(even_huge, "data", four_samples);

    Bytes huge_fmt;
    append_tag(huge_fmt, "fmt ");
    // 0x80000000 turns negative if it is taken as a signed 32-bit number. The data chunk behind
    // the real fields lies inside the claimed body, so it must not be found.
    append_u32(huge_fmt, 0x80000000);
    Bytes fmt = fmt_body(1, 1, 8000, 16);
    append_u16(fmt, 0); // a longer body, so that no "data" stands at byte 36
    huge_fmt.insert(huge_fmt.end(), fmt.begin(), fmt.end());
    append_chunk(huge_fmt, "data", four_samples);
    huge_fmt = riff_file(huge_fmt);

    Bytes cut_header = chunks_file({{"fmt ", fmt_body(1, 1, 8000, 16)}, {"LIST", four_samples}});
    // The head ends after 5 of its 8 bytes: the tag is there, but only one byte of the size, so
    // this does not count as a data chunk.
    append_tag(cut_header, "data");
    cut_header.push_back(8);

    Bytes zero_sized = chunks_file({{"fmt ", fmt_body(1, 1, 8000, 16)}});
    // The walk must move on by 8 bytes for each of these and stop at the end of the file.
    for (int i = 0; i < 1000; ++i) {
        append_chunk(zero_sized, "pad ", {});
    }

    const struct {
        const char* name;
        Bytes file;
    } rows[] = {
        {"only a format chunk", chunks_file({{"fmt ", fmt_body(1, 1, 8000, 16)}, {"LIST", four_samples}})},
        {"upper-case tag", chunks_file({{"fmt ", fmt_body(1, 1, 8000, 16)}, {"DATA", four_samples}})},
        {"LIST of 0xFFFFFFFF bytes", huge_list},
        {"LIST of 0xFFFFFFFE bytes", even_huge},
        {"format chunk of 2 GiB", huge_fmt},
        {"data chunk header cut short", cut_header},
        {"many empty chunks", zero_sized},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(inspect(row.file).check, WaveCheck::no_data) << row.name;
    }
}

TEST(InspectWaveInput, Coding)
{
    // The counterpart of the sub-format read from the data in FindsTheData: here byte 44 is 0, so
    // the sub-format comes out as 0, which is no known coding.
    Bytes extensible_at_end = canonical_wave(8000, 16, 1, 0, {}, 0xFFFE);
    extensible_at_end.push_back(0); // file byte 44: the sub-format's low byte, its high byte missing

    // format is compared only in rows with an unknown coding. For extensible files it is the
    // sub-format: in the row of extensible within extensible, 0xFFFE is the inner value. In the
    // last row the 16 body bytes and the 8 of the empty data chunk's head end the file at body
    // offset 24, where the sub-format would begin, so 0 is reported.
    const struct {
        const char* name;
        Bytes file;
        WaveCheck check;
        std::uint16_t format;
    } rows[] = {
        {"PCM", canonical_wave(8000, 16, 1, 8, four_samples, 1), WaveCheck::ok, 0},
        {"float", canonical_wave(8000, 32, 1, 8, four_samples, 3), WaveCheck::ok, 0},
        {"unknown", canonical_wave(8000, 16, 1, 8, four_samples, 0), WaveCheck::unknown_coding, 0},
        {"ADPCM", canonical_wave(8000, 4, 1, 8, four_samples, 2), WaveCheck::unknown_coding, 2},
        {"A-law", canonical_wave(8000, 8, 1, 8, four_samples, 6), WaveCheck::ok, 0},
        {"mu-law", canonical_wave(8000, 8, 1, 8, four_samples, 7), WaveCheck::ok, 0},
        {"tag 8", canonical_wave(8000, 8, 1, 8, four_samples, 8), WaveCheck::unknown_coding, 8},
        {"MP3", canonical_wave(8000, 0, 1, 8, four_samples, 0x55), WaveCheck::unknown_coding, 0x55},
        {"extensible A-law", chunks_file({{"fmt ", extensible_fmt(1, 8000, 8, 6)}, {"data", four_samples}}),
         WaveCheck::ok, 0},
        {"extensible mu-law", chunks_file({{"fmt ", extensible_fmt(1, 8000, 8, 7)}, {"data", four_samples}}),
         WaveCheck::ok, 0},
        {"extensible of extensible",
         chunks_file({{"fmt ", extensible_fmt(1, 8000, 16, 0xFFFE)}, {"data", four_samples}}),
         WaveCheck::unknown_coding, 0xFFFE},
        {"extensible, file ends at byte 45", extensible_at_end, WaveCheck::unknown_coding, 0},
        {"extensible behind JUNK, file ends at body offset 24",
         chunks_file({{"JUNK", Bytes(28, 1)}, {"fmt ", fmt_body(0xFFFE, 1, 8000, 16)}, {"data", {}}}),
         WaveCheck::unknown_coding, 0},
    };
    for (const auto& row : rows) {
        const WaveInspection result = inspect(row.file);
        EXPECT_EQ(result.check, row.check) << row.name << ": " << check_name(result.check);
        if (row.check == WaveCheck::unknown_coding) {
            EXPECT_EQ(result.format, row.format) << row.name;
        }
    }
}

TEST(InspectWaveInput, WidthBoundaries)
{
    // Integer samples of 1 to 32 bits are taken and rounded up to whole bytes: 9 bits need 2, 17
    // need 3, 25 need 4. Float is taken at exactly 32 or 64 bits, and the two G.711 tags, 6 and 7,
    // at exactly 8.
    const struct {
        std::uint16_t format_tag;
        std::uint16_t bits;
        int container_bytes; // 0: refused
    } rows[] = {
        {1, 0, 0},  {1, 1, 1},  {1, 8, 1},  {1, 9, 2},  {1, 12, 2}, {1, 16, 2},     {1, 17, 3}, {1, 20, 3},
        {1, 24, 3}, {1, 25, 4}, {1, 32, 4}, {1, 33, 0}, {1, 64, 0}, {1, 0xFFFF, 0}, {3, 0, 0},  {3, 8, 0},
        {3, 16, 0}, {3, 24, 0}, {3, 31, 0}, {3, 32, 4}, {3, 33, 0}, {3, 48, 0},     {3, 64, 8}, {3, 128, 0},
        {6, 0, 0},  {6, 4, 0},  {6, 7, 0},  {6, 8, 1},  {6, 9, 0},  {6, 16, 0},     {7, 8, 1},  {7, 16, 0},
    };
    for (const auto& row : rows) {
        const WaveInspection result =
            inspect(canonical_wave(8000, row.bits, 1, 8, four_samples, row.format_tag));
        if (row.container_bytes == 0) {
            EXPECT_EQ(result.check, WaveCheck::unsupported_bits)
                << row.format_tag << " " << row.bits << ": " << check_name(result.check);
        } else {
            EXPECT_EQ(result.check, WaveCheck::ok) << row.format_tag << " " << row.bits;
            EXPECT_EQ(result.layout.container_bytes, row.container_bytes)
                << row.format_tag << " " << row.bits;
        }
    }
}

TEST(InspectWaveInput, Rates)
{
    // The rate must match a listed one exactly, so neighbours such as 7999 and 8001 are refused,
    // and so is 9600. 0x80001F40 is 8000 with the top bit set: it would pass if that bit got lost
    // on the way.
    const struct {
        std::uint32_t rate;
        bool accepted;
    } rows[] = {
        {8000, true},   {11025, true},  {22050, true},   {44100, true},       {12000, true},
        {16000, true},  {24000, true},  {32000, true},   {48000, true},       {96000, true},
        {0, false},     {8, false},     {7999, false},   {8001, false},       {9600, false},
        {47999, false}, {48001, false}, {192000, false}, {0xFFFFFFFF, false}, {0x80001F40, false},
    };
    for (const auto& row : rows) {
        const WaveInspection result = inspect(canonical_wave(row.rate, 16, 1, 8, four_samples));
        EXPECT_EQ(result.check, row.accepted ? WaveCheck::ok : WaveCheck::unsupported_rate) << row.rate;
    }
}

// Data first, then coding, then width, then rate: each file breaks every
// rule from its own onwards.
TEST(InspectWaveInput, RefusalOrder)
{
    // The rate of 9600 is wrong in all five rows, yet only the last one reports it. 33 bits is too
    // wide for PCM, and 16 bits, fine for PCM in the last row, is refused for float, so the width
    // can be judged only once the coding is known.
    const struct {
        const char* name;
        Bytes file;
        WaveCheck check;
    } rows[] = {
        {"no data", chunks_file({{"fmt ", fmt_body(2, 1, 9600, 33)}, {"LIST", four_samples}}),
         WaveCheck::no_data},
        {"coding", canonical_wave(9600, 33, 1, 8, four_samples, 2), WaveCheck::unknown_coding},
        {"width", canonical_wave(9600, 33, 1, 8, four_samples, 1), WaveCheck::unsupported_bits},
        {"float width", canonical_wave(9600, 16, 1, 8, four_samples, 3), WaveCheck::unsupported_bits},
        {"rate", canonical_wave(9600, 16, 1, 8, four_samples, 1), WaveCheck::unsupported_rate},
    };
    for (const auto& row : rows) {
        const WaveInspection result = inspect(row.file);
        EXPECT_EQ(result.check, row.check) << row.name << ": " << check_name(result.check);
    }
}

// The first bytes of other sound and container formats, each followed by
// enough other bytes to make a long file: refused as another format, or
// taken as A-law when they only resemble a signature. Signatures are read
// only as far as the file reaches.
TEST(DetectInput, ForeignSignatures)
{
    // The length is given because the GUID contains zero bytes, where a plain C string would end.
    const std::string asf_guid("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
    const Bytes body(100, 0x55);
    // Literals with zero bytes carry their length for the same reason. The one with ftyp is split
    // because a hex escape takes in all hex digits that follow, and the f would become part of
    // \x20. The near misses fix the limits: ID3 is known with a next byte of 2 to 4 but not 1 or
    // 5, FORM only with AIFF or AIFC, ftyp only at byte 4 and not 5, and the GUID only with all 16
    // bytes right.
    const struct {
        std::string start;
        bool whole_file; // only these bytes, nothing behind them
        InputKind kind;
    } rows[] = {
        {"fLaC", false, InputKind::other_format},
        {"OggS", false, InputKind::other_format},
        {std::string("ID3\x02", 4), false, InputKind::other_format},
        {"ID3\x03", false, InputKind::other_format},
        {"ID3\x04", false, InputKind::other_format},
        {std::string("FORM\0\0\4\0AIFF", 12), false, InputKind::other_format},
        {std::string("FORM\0\0\4\0AIFC", 12), false, InputKind::other_format},
        {".snd", false, InputKind::other_format},
        {"#!AMR\n", false, InputKind::other_format},
        {"caff", false, InputKind::other_format},
        {std::string("\0\0\0\x20"
                     "ftypM4A ",
                     12),
         false, InputKind::other_format},
        {std::string("RIFF\0\0\4\0AVI ", 12), false, InputKind::other_format},
        {std::string("RIFF\0\0\4\0RMID", 12), false, InputKind::other_format},
        {std::string("RIFF\0\0\4\0wave", 12), false, InputKind::other_format},
        {asf_guid, false, InputKind::other_format},
        {"fLaX", false, InputKind::alaw},
        {"ID3\x05", false, InputKind::alaw},
        {"ID3\x01", false, InputKind::alaw},
        {"flaC", false, InputKind::alaw},
        {std::string("FORM\0\0\4\0"
                     "8SVX",
                     12),
         false, InputKind::alaw},
        {std::string("\0\0\0\0\0ftyp", 9), false, InputKind::alaw},
        {asf_guid.substr(0, 15) + std::string(1, '\0'), false, InputKind::alaw},
        // RIFF/WAVE without a format chunk is A-law, not another format.
        {std::string("RIFF\0\0\4\0WAVE", 12), false, InputKind::alaw},
        {"fLaC", true, InputKind::other_format},
        {"fLa", true, InputKind::alaw},
        {"ID3", true, InputKind::alaw},
        {"Ogg", true, InputKind::alaw},
        {"#!AM", true, InputKind::alaw},
        {std::string("RIFF\0\0\0\0AV", 10), true, InputKind::alaw},
        {std::string("\0\0\0\0fty", 7), true, InputKind::alaw},
        {asf_guid.substr(0, 15), true, InputKind::alaw},
    };
    for (const auto& row : rows) {
        Bytes file(row.start.begin(), row.start.end());
        // The whole-file rows end within a signature or right at its end: "fLaC" alone is enough,
        // "fLa" is not. The others get 100 bytes more, so their result does not hang on the
        // length.
        if (!row.whole_file) {
            file.insert(file.end(), body.begin(), body.end());
        }
        EXPECT_EQ(detect(file).kind, row.kind) << "[" << row.start << "] of " << file.size() << " bytes";
    }
}

// RF64 and BW64: WAVE when a ds64 chunk of at least 16 bytes stands at byte
// 12 and a format chunk comes before the data; a data chunk whose size reads
// 0xFFFFFFFF then takes its size from ds64. Never another format.
TEST(DetectInput, Rf64AndBw64)
{
    const Bytes fmt = fmt_body(1, 2, 22050, 16);
    // Needs 33 bits, so a reader that drops the high half would report 0x23456789 and fail.
    const std::uint64_t big = 0x123456789ull;
    // Builds head, ds64, format chunk and data, the last two in either order. The data chunk's
    // head is written by hand, because data_field is the size it claims whatever number of bytes
    // follows.
    const auto file64 = [&](const char* form, std::uint32_t ds64_size, bool fmt_first,
                            std::uint32_t data_field) {
        Bytes ds64;
        append_u32(ds64, 0); // RIFF size, low and high half
        append_u32(ds64, 0);
        append_u32(ds64, static_cast<std::uint32_t>(big)); // data size
        append_u32(ds64, static_cast<std::uint32_t>(big >> 32));
        // Cuts or lengthens the 16 bytes written above. At 15 the last byte of the data size is
        // gone. append_chunk then adds a fill byte, so the later chunks stand where they would
        // with 16, and only the declared size differs.
        ds64.resize(ds64_size, 0);
        Bytes data;
        append_tag(data, "data");
        append_u32(data, data_field);
        data.insert(data.end(), four_samples.begin(), four_samples.end());
        Bytes file;
        append_tag(file, form);
        append_u32(file, 0xFFFFFFFF);
        append_tag(file, "WAVE");
        append_chunk(file, "ds64", ds64);
        if (fmt_first) {
            append_chunk(file, "fmt ", fmt);
            file.insert(file.end(), data.begin(), data.end());
        } else {
            file.insert(file.end(), data.begin(), data.end());
            append_chunk(file, "fmt ", fmt);
        }
        return file;
    };
    Bytes no_ds64 = chunks_file({{"fmt ", fmt}, {"data", four_samples}});
    // chunks_file always writes RIFF, so the tag is replaced afterwards; what remains is a sound
    // RIFF layout whose first chunk is not ds64.
    std::memcpy(no_ds64.data(), "RF64", 4);

    // The format body lies at 12 + (8 + 28) + 8 = 56, or at 44 with a ds64 of 16 bytes. The size
    // in ds64 is used only when the data chunk reads 0xFFFFFFFF and the form is RF64 or BW64: a
    // data field of 8 stays 8, and under RIFF the 0xFFFFFFFF is reported as it is.
    const struct {
        const char* name;
        Bytes file;
        InputKind kind;
        std::uint64_t data_size;
        std::uint64_t fmt_body;
    } rows[] = {
        {"RF64, size from ds64", file64("RF64", 28, true, 0xFFFFFFFF), InputKind::wave, big, 12 + 8 + 28 + 8},
        {"BW64, size from ds64", file64("BW64", 28, true, 0xFFFFFFFF), InputKind::wave, big, 12 + 8 + 28 + 8},
        {"RF64, ds64 of 16 bytes", file64("RF64", 16, true, 0xFFFFFFFF), InputKind::wave, big,
         12 + 8 + 16 + 8},
        {"RF64, data chunk's own size", file64("RF64", 28, true, 8), InputKind::wave, 8, 12 + 8 + 28 + 8},
        {"RF64, ds64 of 15 bytes", file64("RF64", 15, true, 0xFFFFFFFF), InputKind::alaw, 0, 0},
        {"RF64, data before the format chunk", file64("RF64", 28, false, 0xFFFFFFFF), InputKind::alaw, 0, 0},
        {"lower-case rf64", file64("rf64", 28, true, 0xFFFFFFFF), InputKind::alaw, 0, 0},
        {"RIFF with ds64", file64("RIFF", 28, true, 0xFFFFFFFF), InputKind::wave, 0xFFFFFFFF,
         12 + 8 + 28 + 8},
        {"RF64 without ds64", no_ds64, InputKind::alaw, 0, 0},
    };
    for (const auto& row : rows) {
        const WaveDetection result = detect(row.file);
        EXPECT_EQ(result.kind, row.kind) << row.name;
        // The rows taken as A-law have no chunk positions or sizes to compare; their zeros only
        // fill the columns.
        if (row.kind == InputKind::wave) {
            EXPECT_TRUE(result.has_data) << row.name;
            EXPECT_EQ(result.data_size, row.data_size) << row.name;
            EXPECT_EQ(result.fmt_body, row.fmt_body) << row.name;
        }
    }
}
