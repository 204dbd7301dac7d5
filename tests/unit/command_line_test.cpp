#include "cli/command_line.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct ReadResult {
    ArgumentsEnd end;
    ConvertOptions options;
    bool console_silent;
    std::string out;
    std::string err;
};

ReadResult read(const std::vector<const char*>& arguments)
{
    std::vector<const char*> argv{"prog"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    CapturedConsole captured;
    ReadResult result;
    result.end = read_arguments(static_cast<int>(argv.size()), argv.data(), result.options, captured.console);
    result.console_silent = captured.console.silent;
    result.out = captured.printed_out();
    result.err = captured.printed_err();
    return result;
}

std::string describe(const std::vector<const char*>& arguments)
{
    std::string text;
    for (const char* argument : arguments) {
        text += std::string(" [") + argument + "]";
    }
    return text;
}

const char* const usage_line = "Usage   : prog <infile> [options]\n";

} // namespace

TEST(ParseDecimal, ReadsLikeTheLibraryButWrapsModulo2To32)
{
    const struct {
        const char* text;
        std::int32_t value;
    } rows[] = {
        {"8", 8},
        {"08", 8},
        {"+8", 8},
        {"-5", -5},
        {" \t\n\v\f\r8", 8},
        {"  -7", -7},
        {"8k", 8},
        {"8 000", 8},
        {"0x10", 0},
        {"", 0},
        {"k8", 0},
        {"+", 0},
        {"-", 0},
        {"+-8", 0},
        {"- 8", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MIN},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MAX},
        {"4294967295", -1},
        {"4294967304", 8},
        {"-4294967296", 0},
        {"99999999999999999999", 1661992959},
        {"000000000000000000000000016", 16},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(parse_decimal(row.text), row.value) << "\"" << row.text << "\"";
    }
}

TEST(RateFromOption, AcceptsKilohertzAndHertz)
{
    const struct {
        std::int32_t value;
        std::int32_t rate;
    } rows[] = {
        {8, 8000},      {11, 11025}, {22, 22050}, {44, 44100}, {8000, 8000},   {11025, 11025}, {22050, 22050},
        {44100, 44100}, {0, 0},      {16, 0},     {1, 0},      {80, 0},        {110, 0},       {441, 0},
        {11000, 0},     {48000, 0},  {-8, 0},     {-8000, 0},  {INT32_MIN, 0}, {INT32_MAX, 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(rate_from_option(row.value), row.rate) << row.value;
    }
}

TEST(ReadArguments, Defaults)
{
    const ReadResult r = read({"a.711"});
    EXPECT_EQ(r.end, ArgumentsEnd::proceed);
    EXPECT_TRUE(r.options.has_input_name);
    EXPECT_EQ(r.options.input_name, "a.711");
    EXPECT_FALSE(r.options.has_output_name);
    EXPECT_EQ(r.options.wave_bits, 16);
    EXPECT_EQ(r.options.wave_rate, 8000);
    EXPECT_FALSE(r.console_silent);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST(ReadArguments, ValidValues)
{
    const struct {
        std::vector<const char*> arguments;
        std::int32_t bits;
        std::int32_t rate;
    } rows[] = {
        {{"-f8"}, 16, 8000},          {{"-F8"}, 16, 8000},         {{"-f+8"}, 16, 8000},
        {{"-f08"}, 16, 8000},         {{"-f8000"}, 16, 8000},      {{"-f8k"}, 16, 8000},
        {{"-f 8"}, 16, 8000},         {{"-f", "8"}, 16, 8000},     {{"-F", "22"}, 16, 22050},
        {{"-q", "8"}, 8, 8000},       {{"-q", " 8"}, 8, 8000},     {{"-f11"}, 16, 11025},
        {{"-f22"}, 16, 22050},        {{"-f44"}, 16, 44100},       {{"-f44100"}, 16, 44100},
        {{"-f4294967304"}, 16, 8000}, {{"-q8"}, 8, 8000},          {{"-Q16"}, 16, 8000},
        {{"-q4294967304"}, 8, 8000},  {{"-q8", "-q16"}, 16, 8000}, {{"-f44", "-q8", "-f11"}, 8, 11025},
    };
    for (const auto& row : rows) {
        std::vector<const char*> arguments = row.arguments;
        arguments.push_back("in.711");
        const ReadResult r = read(arguments);
        EXPECT_EQ(r.end, ArgumentsEnd::proceed) << describe(row.arguments);
        EXPECT_EQ(r.options.wave_bits, row.bits) << describe(row.arguments);
        EXPECT_EQ(r.options.wave_rate, row.rate) << describe(row.arguments);
        EXPECT_EQ(r.err, "") << describe(row.arguments);
    }
}

// An invalid value stops at its own argument: nothing after it is looked
// at, so neither a later input name nor a later -s or -h counts.
TEST(ReadArguments, InvalidValueStopsAtItsArgument)
{
    const struct {
        std::vector<const char*> arguments;
        const char* message;
        const char* input_name; // what was taken before the stop; "" for none
    } rows[] = {
        {{"-q12", "a.711"}, "Wrong quantisize value 12\n\n", ""},
        {{"-q"}, "Wrong quantisize value 0\n\n", ""},
        {{"-q-5"}, "Wrong quantisize value -5\n\n", ""},
        {{"-q-7"}, "Wrong quantisize value -7\n\n", ""},
        {{"-f16"}, "Wrong sample frequency value 16\n\n", ""},
        {{"-f"}, "Wrong sample frequency value 0\n\n", ""},
        {{"-f", "16"}, "Wrong sample frequency value 16\n\n", ""},
        {{"-q", "a.711"}, "Wrong quantisize value 0\n\n", ""},
        {{"-f2147483648"}, "Wrong sample frequency value -2147483648\n\n", ""},
        {{"a.711", "-f16", "b.711"}, "Wrong sample frequency value 16\n\n", "a.711"},
        {{"-q12", "-f16"}, "Wrong quantisize value 12\n\n", ""},
        {{"-q12", "-h"}, "Wrong quantisize value 12\n\n", ""},
        {{"-q12", "-s", "a.711"}, "Wrong quantisize value 12\n\n", ""},
    };
    for (const auto& row : rows) {
        const ReadResult r = read(row.arguments);
        EXPECT_EQ(r.end, ArgumentsEnd::failed) << describe(row.arguments);
        EXPECT_EQ(r.err, row.message) << describe(row.arguments);
        EXPECT_EQ(r.out, "") << describe(row.arguments);
        EXPECT_EQ(r.options.input_name, row.input_name) << describe(row.arguments);
        EXPECT_FALSE(r.console_silent) << describe(row.arguments);
    }
}

TEST(ReadArguments, SilentOnlyHidesLaterFailures)
{
    const ReadResult hidden = read({"-s", "-q12", "a.711"});
    EXPECT_EQ(hidden.end, ArgumentsEnd::failed);
    EXPECT_EQ(hidden.err, "");
    EXPECT_TRUE(hidden.console_silent);

    const ReadResult alone = read({"-S"});
    EXPECT_EQ(alone.end, ArgumentsEnd::proceed);
    EXPECT_TRUE(alone.console_silent);
    EXPECT_FALSE(alone.options.has_input_name);
}

TEST(ReadArguments, HelpAnywhereShowsTheUsage)
{
    const std::vector<std::vector<const char*>> rows = {
        {"-h"},
        {"-H"},
        {"-help"},
        {"-?"},
        {"--help"},
        {"a.711", "-h"},
        {"a.711", "--help"},
        {"-h", "-q12"},
        {"-s", "-f8", "-?"},
        {"-o", "out.wav", "-h", "-f16"},
        {"-h", "a.711", "b.711"},
    };
    for (const auto& arguments : rows) {
        const ReadResult r = read(arguments);
        EXPECT_EQ(r.end, ArgumentsEnd::finished) << describe(arguments);
        EXPECT_NE(r.out.find(usage_line), std::string::npos) << describe(arguments);
        EXPECT_EQ(r.err, "") << describe(arguments);
    }
}

TEST(ReadArguments, VersionEndsTheRunQuietly)
{
    for (const auto& arguments :
         std::vector<std::vector<const char*>>{{"--version"}, {"a.711", "--version"}}) {
        const ReadResult r = read(arguments);
        EXPECT_EQ(r.end, ArgumentsEnd::finished) << describe(arguments);
        EXPECT_EQ(r.out, "") << describe(arguments);
        EXPECT_EQ(r.err, "") << describe(arguments);
    }
}

TEST(ReadArguments, IgnoredArgumentsAndNames)
{
    const struct {
        std::vector<const char*> arguments;
        const char* input_name;  // nullptr: none
        const char* output_name; // nullptr: none
    } rows[] = {
        {{"-x", "--", "---help", "--HELP", "--versions"}, nullptr, nullptr},
        {{"-", "-o", "-"}, "-", "-"},
        {{"-o-", "-q8", "-"}, "-", "-"},
        {{"a.711", "-x", "-Z8"}, "a.711", nullptr},
        {{"-output.wav", "in.711"}, "in.711", "utput.wav"},
        {{"in.711", "-o"}, "in.711", ""},
        {{"-Oout.wav", "-ofinal.wav", "in.711"}, "in.711", "final.wav"},
        {{"-o/tmp/x y.wav", "in.711"}, "in.711", "/tmp/x y.wav"},
        {{"-o", "/tmp/x y.wav", "in.711"}, "in.711", "/tmp/x y.wav"},
        {{"-o", "-s", "in.711"}, "in.711", "-s"},
        {{"-o", "", "in.711"}, "in.711", ""},
        {{""}, "", nullptr},
    };
    for (const auto& row : rows) {
        const ReadResult r = read(row.arguments);
        EXPECT_EQ(r.end, ArgumentsEnd::proceed) << describe(row.arguments);
        EXPECT_EQ(r.options.has_input_name, row.input_name != nullptr) << describe(row.arguments);
        if (row.input_name != nullptr) {
            EXPECT_EQ(r.options.input_name, row.input_name) << describe(row.arguments);
        }
        EXPECT_EQ(r.options.has_output_name, row.output_name != nullptr) << describe(row.arguments);
        if (row.output_name != nullptr) {
            EXPECT_EQ(r.options.output_name, row.output_name) << describe(row.arguments);
        }
        EXPECT_FALSE(r.console_silent) << describe(row.arguments);
        EXPECT_EQ(r.out, "") << describe(row.arguments);
        EXPECT_EQ(r.err, "") << describe(row.arguments);
    }
}

// "/" starts an option on Windows and a name (an absolute path) elsewhere;
// each row holds what it does on either kind of host.
TEST(ReadArguments, SlashFollowsTheHost)
{
    const struct {
        std::vector<const char*> arguments;
        ArgumentsEnd slash_option; // on a host where "/" starts an option
        const char* slash_name;    // elsewhere: the input name taken
    } rows[] = {
        {{"/home/rec.711"}, ArgumentsEnd::finished, "/home/rec.711"},
        {{"/?"}, ArgumentsEnd::finished, "/?"},
        {{"/srv/rec.711"}, ArgumentsEnd::proceed, "/srv/rec.711"},
        {{"/var/rec.711"}, ArgumentsEnd::proceed, "/var/rec.711"},
        {{"/q8"}, ArgumentsEnd::proceed, "/q8"},
        {{"/q12"}, ArgumentsEnd::failed, "/q12"},
        {{"-o", "/o.wav"}, ArgumentsEnd::proceed, nullptr},
        {{"/"}, ArgumentsEnd::proceed, "/"},
    };
    for (const auto& row : rows) {
        const ReadResult r = read(row.arguments);
        if (slash_starts_options) {
            EXPECT_EQ(r.end, row.slash_option) << describe(row.arguments);
            EXPECT_FALSE(r.options.has_input_name) << describe(row.arguments);
        } else {
            EXPECT_EQ(r.end, ArgumentsEnd::proceed) << describe(row.arguments);
            EXPECT_EQ(r.options.has_input_name, row.slash_name != nullptr) << describe(row.arguments);
            EXPECT_EQ(r.options.input_name, row.slash_name ? row.slash_name : "") << describe(row.arguments);
            EXPECT_EQ(r.out, "") << describe(row.arguments);
            EXPECT_EQ(r.err, "") << describe(row.arguments);
        }
    }
    const ReadResult silent = read({"/s", "a.711"});
    EXPECT_EQ(silent.console_silent, slash_starts_options);
    const ReadResult bits = read({"/q8", "-oout.wav"});
    EXPECT_EQ(bits.options.wave_bits, slash_starts_options ? 8 : 16);
    EXPECT_EQ(read({"/o", "x.wav"}).options.output_name, slash_starts_options ? "x.wav" : "");
}

// A second name ends the run where it stands, as an invalid value does:
// whatever comes after it is not looked at.
TEST(ReadArguments, OneInputNamePerRun)
{
    const struct {
        std::vector<const char*> arguments;
        const char* message;
    } rows[] = {
        {{"a.711", "a.WAV"}, "More than one input filename\n\n"},
        {{"a.711", "b.711", "c.711"}, "More than one input filename\n\n"},
        {{"a.711", "-q8", "b.711", "-h"}, "More than one input filename\n\n"},
        {{"a.711", "b.711", "-q12"}, "More than one input filename\n\n"},
        {{"a.711", "-q12", "b.711"}, "Wrong quantisize value 12\n\n"},
        {{"-s", "a.711", "b.711"}, ""},
        {{"a.711", "", "-s"}, "More than one input filename\n\n"},
    };
    for (const auto& row : rows) {
        const ReadResult r = read(row.arguments);
        EXPECT_EQ(r.end, ArgumentsEnd::failed) << describe(row.arguments);
        EXPECT_EQ(r.err, row.message) << describe(row.arguments);
        EXPECT_EQ(r.out, "") << describe(row.arguments);
        EXPECT_EQ(r.options.input_name, "a.711") << describe(row.arguments);
    }
}

TEST(ReplaceExtension, ExtensionOfTheLastComponent)
{
    const struct {
        const char* name;
        const char* result;
    } rows[] = {
        {"rec.711", "rec.WAV"},
        {"rec", "rec.WAV"},
        {"rec.", "rec.WAV"},
        {".711", ".WAV"},
        {"a.b.c", "a.b.WAV"},
        {"rec.wav", "rec.WAV"},
        {"", ".WAV"},
        {"backup.d/rec", "backup.d/rec.WAV"},
        {"backup.d/rec.711", "backup.d/rec.WAV"},
        {"./rec", "./rec.WAV"},
        {"../rec", "../rec.WAV"},
        {"dir/rec.711", "dir/rec.WAV"},
        {"/var/spool/v1.2/rec", "/var/spool/v1.2/rec.WAV"},
        {"dir.d/", "dir.d/.WAV"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(replace_extension(row.name, ".WAV"), row.result) << row.name;
    }
    EXPECT_EQ(replace_extension("speech.wav", ".711"), "speech.711");
    EXPECT_EQ(replace_extension("take.1.wav", ".711"), "take.1.711");
}

// Backslashes and a drive's colon end a folder only where the host's names
// use them; elsewhere they are characters of a file name like any other.
TEST(ReplaceExtension, HostSeparators)
{
    const struct {
        const char* name;
        const char* windows;
        const char* posix;
    } rows[] = {
        {"backup.d\\rec", "backup.d\\rec.WAV", "backup.WAV"},
        {"C:rec", "C:rec.WAV", "C:rec.WAV"},
        {"a.b:rec", "a.b:rec.WAV", "a.WAV"},
        {"C:\\v1.2\\rec.711", "C:\\v1.2\\rec.WAV", "C:\\v1.2\\rec.WAV"},
        {"dir.d\\sub/rec", "dir.d\\sub/rec.WAV", "dir.d\\sub/rec.WAV"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(replace_extension(row.name, ".WAV"), slash_starts_options ? row.windows : row.posix)
            << row.name;
    }
}

TEST(ReplaceExtension, LongNamesAreNeverCut)
{
    const std::string stem(300, 'n');
    EXPECT_EQ(replace_extension(stem + ".711", ".WAV"), stem + ".WAV");
    EXPECT_EQ(replace_extension(stem, ".WAV"), stem + ".WAV");
    const std::string dotted = std::string(79, 'a') + "." + std::string(200, 'b');
    EXPECT_EQ(replace_extension(dotted, ".711"), std::string(79, 'a') + ".711");
}
