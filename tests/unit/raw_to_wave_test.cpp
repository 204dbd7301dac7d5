#include "convert/raw_to_wave.h"

#include "alaw/alaw_tables.h"
#include "convert/code_expansion.h"
#include "codes/g711.h"
#include "test_support.h"
#include "wave/wave_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The classic kind to PCM of the given width.
RawPlan pcm_plan(std::int32_t bits, std::int32_t rate, bool g711)
{
    return plan_raw_input(isdn_alaw_kind(), pcm_coding(bits), rate, g711);
}

// Converts the units through real files the way the plan says.
Conversion convert_planned(const Bytes& units, const RawPlan& plan)
{
    InputFile input(units);
    const std::string out_name = input.dir.file("out.wav");
    Conversion result;
    OutStream out;
    if (!input.opened || !out_open(out, out_name.c_str())) {
        ADD_FAILURE() << "cannot open the test files";
        return result;
    }
    std::vector<std::int32_t> calls;
    result.status = convert_raw_to_wave(input.in, out, plan, units.size(), record_progress(calls));
    result.output = read_file(out_name);
    result.shown = shown_changes(calls);
    return result;
}

// Converts the codes through real files; input_size is what the run would
// have measured (by default the number of codes).
Conversion convert(const Bytes& codes, std::int32_t bits, std::int32_t rate, std::int64_t input_size = -1)
{
    InputFile input(codes);
    const std::string out_name = input.dir.file("out.wav");
    Conversion result;
    OutStream out;
    if (!input.opened || !out_open(out, out_name.c_str())) {
        ADD_FAILURE() << "cannot open the test files";
        return result;
    }
    std::vector<std::int32_t> calls;
    const std::uint64_t size = input_size < 0 ? codes.size() : static_cast<std::uint64_t>(input_size);
    result.status =
        convert_raw_to_wave(input.in, out, pcm_plan(bits, rate, false), size, record_progress(calls));
    result.output = read_file(out_name);
    result.shown = shown_changes(calls);
    return result;
}

// Copies per code, phase by phase, for each output rate.
std::vector<int> repeat_pattern(std::int32_t rate)
{
    switch (rate) {
    case 11025:
        return {1, 2, 1, 1, 2, 1, 2, 1};
    case 22050:
        return {3, 3, 2, 3};
    case 44100:
        return {5, 6};
    default:
        return {1};
    }
}

// The sample bytes a file should hold for the codes, built the slow way:
// one code at a time, copies from the pattern.
Bytes expected_samples(const Bytes& codes, std::int32_t bits, std::int32_t rate)
{
    const std::vector<int> pattern = repeat_pattern(rate);
    const LadderTables& tables = ladder_tables();
    Bytes samples;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::uint16_t level = tables.ladder_level[codes[i]];
        const auto wide = static_cast<std::uint16_t>(0x8000u - level);
        for (int c = 0; c < pattern[i % pattern.size()]; ++c) {
            if (bits == 8) {
                samples.push_back(static_cast<unsigned char>(level >> 8));
            } else {
                append_u16(samples, wide);
            }
        }
    }
    return samples;
}

Bytes samples_of(const Bytes& file)
{
    return file.size() < 44 ? Bytes() : Bytes(file.begin() + 44, file.end());
}

const std::int32_t all_rates[] = {8000, 11025, 22050, 44100};

} // namespace

TEST(WaveSamplesForCodes, RepeatPatternCounts)
{
    const struct {
        std::int32_t rate;
        std::uint64_t codes;
        std::uint64_t samples;
    } rows[] = {
        {8000, 0, 0},        {8000, 1, 1},        {8000, 1000, 1000}, {8000, 4294967296, 4294967296},
        {11025, 0, 0},       {11025, 1, 1},       {11025, 2, 3},      {11025, 3, 4},
        {11025, 8, 11},      {11025, 1000, 1375}, {11025, 7, 10},     {22050, 1, 3},
        {22050, 2, 6},       {22050, 3, 8},       {22050, 8, 22},     {22050, 1000, 2750},
        {44100, 1, 5},       {44100, 2, 11},      {44100, 3, 16},     {44100, 8, 44},
        {44100, 1000, 5500}, {44100, 1001, 5505},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(wave_samples_for_units(pcm_plan(16, row.rate, false), row.codes), row.samples)
            << row.rate << " " << row.codes;
    }
}

// With -g above 8000 Hz: floor(codes * rate / 8000), also where codes * rate
// would not fit 64 bits.
TEST(WaveSamplesForCodes, InterpolatedCounts)
{
    const struct {
        std::int32_t rate;
        std::uint64_t codes;
        std::uint64_t samples;
    } rows[] = {
        {11025, 0, 0},       {11025, 1, 1},
        {11025, 1000, 1378}, {22050, 1, 2},
        {22050, 1000, 2756}, {44100, 1, 5},
        {44100, 1000, 5512}, {44100, 8000, 44100},
        {8000, 1000, 1000},  {44100, std::uint64_t{1} << 60, 6355479794145243955u},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(wave_samples_for_units(pcm_plan(8, row.rate, true), row.codes), row.samples)
            << row.rate << " " << row.codes;
    }
}

// The file holds exactly what the slow model writes, and the final header
// describes exactly that, at every rate and width.
TEST(AlawToWav, SamplesAndFinalHeader)
{
    const std::uint8_t* encode = ladder_tables().ladder_code;
    Bytes codes;
    for (int v : {10, 40, 70, 100, 130, 160, 190, 220, 250, 5, 128}) {
        codes.push_back(encode[v]);
    }
    const struct {
        std::int32_t rate;
        std::uint32_t samples;
    } rows[] = {{8000, 11}, {11025, 15}, {22050, 30}, {44100, 60}};
    for (const auto& row : rows) {
        for (std::int32_t bits : {8, 16}) {
            const Conversion c = convert(codes, bits, row.rate);
            const std::uint32_t width = bits == 8 ? 1 : 2;
            const std::uint32_t data_size = row.samples * width;
            EXPECT_EQ(c.status, ConvertStatus::ok);
            ASSERT_EQ(c.output.size(), 44 + data_size) << row.rate << " " << bits;
            EXPECT_EQ(samples_of(c.output), expected_samples(codes, bits, row.rate))
                << row.rate << " " << bits;

            const Bytes header = canonical_wave(static_cast<std::uint32_t>(row.rate),
                                                static_cast<std::uint16_t>(bits), 1, data_size, {});
            EXPECT_EQ(Bytes(c.output.begin(), c.output.begin() + 44), header) << row.rate << " " << bits;

            // The program's own reader takes the file back as it was meant.
            InputFile back(c.output);
            ASSERT_TRUE(back.opened);
            const WaveDetection detection = detect_input(back.in, c.output.size());
            ASSERT_EQ(detection.kind, InputKind::wave) << row.rate << " " << bits;
            const WaveInspection inspection = inspect_wave_input(back.in, detection);
            EXPECT_EQ(inspection.check, WaveCheck::ok) << row.rate << " " << bits;
            EXPECT_EQ(inspection.layout.data_offset, 44u);
            EXPECT_EQ(inspection.layout.data_size, data_size);
            EXPECT_EQ(inspection.layout.format.sample_rate, static_cast<std::uint32_t>(row.rate));
            EXPECT_EQ(inspection.layout.format.bits_per_sample, bits);
        }
    }
}

TEST(AlawToWav, FirstCodesFollowThePattern)
{
    // The phase starts at 0: at 11025 Hz the first code once, the second
    // twice; at 44100 Hz five times, then six.
    const Bytes codes = {0x54, 0x55};
    EXPECT_EQ(samples_of(convert(codes, 8, 11025).output), Bytes({0xFF, 0x03, 0x03}));
    EXPECT_EQ(samples_of(convert(codes, 8, 44100).output),
              Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03}));
}

TEST(AlawToWav, SampleBytesAtBothWidths)
{
    const struct {
        std::uint8_t code;
        std::uint16_t level;
        unsigned char narrow;
        unsigned char wide_low;
        unsigned char wide_high;
    } rows[] = {
        {0x0A, 0x8060, 0x80, 0xA0, 0xFF}, {0x0B, 0x7FA0, 0x7F, 0x60, 0x00}, {0xAA, 0x8010, 0x80, 0xF0, 0xFF},
        {0xAB, 0x8010, 0x80, 0xF0, 0xFF}, {0x54, 0xFFFF, 0xFF, 0x01, 0x80}, {0x55, 0x03E0, 0x03, 0x20, 0x7C},
    };
    Bytes codes;
    Bytes narrow;
    Bytes wide;
    for (const auto& row : rows) {
        EXPECT_EQ(ladder_tables().ladder_level[row.code], row.level) << std::hex << int(row.code);
        codes.push_back(row.code);
        narrow.push_back(row.narrow);
        wide.push_back(row.wide_low);
        wide.push_back(row.wide_high);
    }
    EXPECT_EQ(samples_of(convert(codes, 8, 8000).output), narrow);
    EXPECT_EQ(samples_of(convert(codes, 16, 8000).output), wide);
}

TEST(AlawToWav, EveryCodeAtBothWidths)
{
    Bytes codes;
    for (int code = 0; code < 256; ++code) {
        codes.push_back(static_cast<unsigned char>(code));
    }
    for (std::int32_t bits : {8, 16}) {
        EXPECT_EQ(samples_of(convert(codes, bits, 8000).output), expected_samples(codes, bits, 8000)) << bits;
    }
}

// Long enough to cross the streams' buffers several times, so that the
// phase and the output position must carry over every refill and flush,
// and the output's buffers go through the writer's thread.
TEST(AlawToWav, LongInputAcrossBuffers)
{
    Bytes codes(out_grow_after + 2 * out_buffer_size + 5);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        codes[i] = static_cast<unsigned char>(i * 7 + i / 251);
    }
    for (std::int32_t rate : all_rates) {
        for (std::int32_t bits : {8, 16}) {
            const Conversion c = convert(codes, bits, rate);
            const Bytes expected = expected_samples(codes, bits, rate);
            EXPECT_EQ(c.status, ConvertStatus::ok);
            ASSERT_EQ(c.output.size(), 44 + expected.size()) << rate << " " << bits;
            EXPECT_TRUE(samples_of(c.output) == expected) << rate << " " << bits;
            EXPECT_EQ(get_u32_at(c.output, 40), expected.size());
            EXPECT_EQ(c.shown.back(), 100);
        }
    }
}

// At 8 bits and 8000 Hz a long input is read two codes a lookup, a short
// one a code at a time, the size the run measured deciding which: both
// must give every pair of codes its bytes.
TEST(AlawToWav, PairTableAndSingleCodesAgree)
{
    Bytes codes;
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            codes.push_back(static_cast<unsigned char>(first));
            codes.push_back(static_cast<unsigned char>(second));
        }
    }
    codes.push_back(0x2A); // an odd count leaves the last code to the tail loop
    const Bytes expected = expected_samples(codes, 8, 8000);
    for (std::uint64_t measured : {std::uint64_t{codes.size()}, pair_table_min_codes}) {
        const Conversion c = convert(codes, 8, 8000, static_cast<std::int64_t>(measured));
        EXPECT_EQ(c.status, ConvertStatus::ok);
        EXPECT_TRUE(samples_of(c.output) == expected) << measured;
        EXPECT_EQ(get_u32_at(c.output, 40), expected.size()) << measured;
    }
}

TEST(AlawToWav, EmptyInput)
{
    for (std::int32_t rate : all_rates) {
        const Conversion c = convert(Bytes(), 16, rate);
        EXPECT_EQ(c.status, ConvertStatus::ok);
        ASSERT_EQ(c.output.size(), 44u) << rate;
        EXPECT_EQ(get_u32_at(c.output, 40), 0u);
        EXPECT_EQ(get_u32_at(c.output, 4), 36u);
        EXPECT_TRUE(c.shown.empty()) << rate;
    }
}

TEST(AlawToWav, PercentagesShown)
{
    std::vector<std::int32_t> even;
    std::vector<std::int32_t> every;
    for (std::int32_t p = 1; p <= 100; ++p) {
        every.push_back(p);
        if (p % 2 == 0) {
            even.push_back(p);
        }
    }
    const struct {
        std::size_t codes;
        std::int32_t rate;
        std::vector<std::int32_t> shown;
    } rows[] = {
        {1, 8000, {100}},          {3, 8000, {33, 66, 100}},
        {3, 44100, {33, 66, 100}}, {50, 8000, even},
        {50, 11025, even},         {300, 8000, every},
        {300, 22050, every},       {7, 11025, {14, 28, 42, 57, 71, 85, 100}},
    };
    for (const auto& row : rows) {
        const Conversion c = convert(Bytes(row.codes, 0xAA), 8, row.rate);
        EXPECT_EQ(c.shown, row.shown) << row.codes << " codes at " << row.rate;
    }
}

TEST(AlawToWav, UnknownSizeKeepsTheDisplayAtZero)
{
    const Bytes codes(10, 0x54);
    const Conversion c = convert(codes, 8, 11025, 0);
    EXPECT_EQ(c.status, ConvertStatus::ok);
    EXPECT_TRUE(c.shown.empty());
    EXPECT_EQ(get_u32_at(c.output, 40), 14u);
    EXPECT_EQ(c.output.size(), 44u + 14u);
}

// The largest input whose final sizes still fit the header's 32-bit fields,
// and the one code more that does not, for each rate and width.
TEST(AlawInputFitsWave, FourGibibyteBoundary)
{
    const struct {
        std::int32_t rate;
        std::int32_t bits;
        std::uint64_t largest;
    } rows[] = {
        {8000, 8, 4294967259},  {8000, 16, 2147483629}, {11025, 8, 3123612552}, {11025, 16, 1561806276},
        {22050, 8, 1561806276}, {22050, 16, 780903137}, {44100, 8, 780903138},  {44100, 16, 390451569},
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(raw_input_fits_wave(0, pcm_plan(row.bits, row.rate, false)));
        EXPECT_TRUE(raw_input_fits_wave(row.largest, pcm_plan(row.bits, row.rate, false)))
            << row.rate << " " << row.bits;
        EXPECT_FALSE(raw_input_fits_wave(row.largest + 1, pcm_plan(row.bits, row.rate, false)))
            << row.rate << " " << row.bits;
        EXPECT_FALSE(raw_input_fits_wave(std::uint64_t{1} << 40, pcm_plan(row.bits, row.rate, false)));
    }
}

TEST(ProvisionalWaveHeader, OneSamplePerCodeAtAnyRate)
{
    const WaveHeader header = provisional_wave_header(pcm_plan(16, 44100, false), 1000);
    EXPECT_EQ(header.sample_rate, 44100u);
    EXPECT_EQ(header.data_size, 2000u);
    EXPECT_EQ(header.riff_size, 2036u);
}

// Every code of every one-byte kind into each coding at 8000 Hz: a coding
// of the same law carries the code (in the file's bit order), the other law
// takes G.711's table between them, and PCM the kind's G.711 level (but for
// ISDN A-law, which keeps the classic ladder).
TEST(RawToWave, EveryCodeOfEveryKindInEveryCoding)
{
    Bytes codes;
    for (int code = 0; code < 256; ++code) {
        codes.push_back(static_cast<unsigned char>(code));
    }
    const RawKindList kinds = raw_kind_list();
    for (std::size_t k = 0; k < kinds.count; ++k) {
        const RawKind& kind = kinds.rows[k];
        if (kind.unit_bytes != 1) {
            continue;
        }
        for (const char* word : {"a-law", "mu-law", "signed"}) {
            const WaveCoding& coding = *find_wave_coding(word);
            if (coding.law == CodeLaw::linear && kind.classic) {
                continue; // the classic conversion, which the tests above hold
            }
            const Conversion result = convert_planned(codes, plan_raw_input(kind, coding, 8000, false));
            ASSERT_EQ(result.status, ConvertStatus::ok);
            const std::size_t header = coding.fact ? 58 : 44;
            ASSERT_EQ(result.output.size(), header + 256 * coding.block_align) << kind.name << " " << word;
            EXPECT_EQ(result.shown.back(), 100);
            for (int code = 0; code < 256; ++code) {
                const std::uint8_t c = static_cast<std::uint8_t>(code);
                const std::uint8_t wave_code = kind.line_order ? bit_reverse(c) : c;
                const std::size_t at = header + static_cast<std::size_t>(code) * coding.block_align;
                if (coding.law == CodeLaw::linear) {
                    std::int16_t level = 0;
                    kind.to_levels(&c, 1, &level);
                    EXPECT_EQ(get_u16_at(result.output, at), static_cast<std::uint16_t>(level));
                } else if (coding.law == kind.law) {
                    EXPECT_EQ(result.output[at], wave_code) << kind.name << " " << word << " " << code;
                } else {
                    const std::uint8_t other =
                        kind.law == CodeLaw::alaw ? alaw_to_mulaw(wave_code) : mulaw_to_alaw(wave_code);
                    EXPECT_EQ(result.output[at], other) << kind.name << " " << word << " " << code;
                }
            }
        }
    }
}

// A G.711 WAVE at a higher rate: G.711's levels through the band-limited
// interpolator, encoded; the fact chunk counts what was written.
TEST(RawToWave, G711CodingAtAHigherRate)
{
    Bytes codes(800, 0xD5);
    const RawPlan plan = plan_raw_input(*find_raw_kind("al"), *find_wave_coding("a-law"), 11025, false);
    EXPECT_EQ(plan.stage, OutputStage::rate_up);
    const Conversion result = convert_planned(codes, plan);
    ASSERT_EQ(result.status, ConvertStatus::ok);
    ASSERT_EQ(result.output.size(), 58u + 1102);
    EXPECT_EQ(get_u32_at(result.output, 46), 1102u);
    EXPECT_EQ(get_u32_at(result.output, 54), 1102u);
    // A constant level comes out as the same code away from the ends.
    EXPECT_EQ(result.output[58 + 551], 0xD5);
}
