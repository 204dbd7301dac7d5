/*
 * Checks how command-line arguments become conversion settings, what a run prints and returns when
 * the arguments end it, and how a file name gets a new extension. The tests are mainly tables: a
 * row holds arguments or a name with the expected result, and a loop passes the rows through the
 * function under test. The helper read calls read_arguments, whose result carries both the
 * settings gathered so far and the reason reading ended. Order within a row therefore matters,
 * since an argument counts only when it stands before the one that ends reading.
 * read_every_argument is held to the opposite rule and reads on to the last argument.
 */
#include "cli/command_line.h"

#include "cli/run.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Rows list only what follows the program name, so a name is put in front before the call. Unlike
// the argv of main, this vector has no null pointer behind its last entry, which leaves argc as
// the only bound: for {"-q"} argc is 2, and looking for the option's value in argv[2] would run
// past the end.
Arguments read(const std::vector<const char*>& arguments)
{
    std::vector<const char*> argv{"prog"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return read_arguments(static_cast<int>(argv.size()), argv.data());
}

// Puts brackets around each argument so that a failure message shows where one ends and the next
// begins: {"-f 8"} prints as [-f 8], while {"-f", "8"} prints as [-f] [8].
std::string describe(const std::vector<const char*>& arguments)
{
    std::string text;
    for (const char* argument : arguments) {
        text += std::string(" [") + argument + "]";
    }
    return text;
}

} // namespace

// Numbers outside the 32-bit range wrap instead of stopping at the limit. 4294967304 is 2^32 + 8
// and gives 8, 2147483648 is one past INT32_MAX and gives INT32_MIN, and 10^20 - 1 leaves
// 1661992959 modulo 2^32.
TEST(ParseDecimal, ReadsLikeTheLibraryButWrapsModulo2To32)
{
    const struct {
        // White space and then at most one sign may come before the digits, and reading stops at
        // the first character that is not a digit. So "8 000" gives 8, "0x10" gives the 0 before
        // the x, and "+-8" and "- 8" give 0 because no digit directly follows the first sign.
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
        // The quotes make leading white space in the text visible in a failure message.
        EXPECT_EQ(parse_decimal(row.text), row.value) << "\"" << row.text << "\"";
    }
}

// Only four short forms and the four full rates they name are taken, by exact value; every other
// row gives 0, the mark of a refused value. 11 means 11025, so 11000 is refused although it is 11
// kilohertz, and 80 is refused although it starts like 8000.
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

// A single input name must be enough to proceed, with 16 bits at 8000 Hz as the settings no option
// has touched. Other tables in these tests count on the same two values wherever a row leaves out
// -q or -f.
TEST(ReadArguments, Defaults)
{
    const Arguments r = read({"a.711"});
    EXPECT_EQ(r.end, ArgumentsEnd::proceed);
    EXPECT_TRUE(r.options.has_input_name);
    EXPECT_EQ(r.options.input_name, "a.711");
    // Whether -o was given is told by this flag and not by the text of the name.
    EXPECT_FALSE(r.options.has_output_name);
    EXPECT_EQ(r.options.wave_bits, 16);
    EXPECT_EQ(r.options.wave_rate, 8000);
    EXPECT_FALSE(r.options.silent);
}

// The option letter counts in either case, and its value may be attached or stand in the next
// argument. Values follow the wrapping of parse_decimal: "-f-4294967288" is -(2^32 - 8), which
// wraps to 8 and so means 8000 Hz, and "-q18446744073709551632" is 2^64 + 16, which wraps to 16
// bits.
TEST(ReadArguments, ValidValues)
{
    const struct {
        std::vector<const char*> arguments;
        // Each row names both settings, so an option that disturbs the other one fails as well.
        // Where an option is repeated the last one wins: "-f44", "-q8", "-f11" ends at 8 bits and
        // 11025 Hz.
        std::int32_t bits;
        std::int32_t rate;
    } rows[] = {
        {{"-f8"}, 16, 8000},
        {{"-F8"}, 16, 8000},
        {{"-f+8"}, 16, 8000},
        {{"-f08"}, 16, 8000},
        {{"-f8000"}, 16, 8000},
        {{"-f8k"}, 16, 8000},
        {{"-f8.9"}, 16, 8000},
        {{"-f 8"}, 16, 8000},
        {{"-f\t\n\v\f\r 8000"}, 16, 8000},
        {{"-f", "8"}, 16, 8000},
        {{"-F", "22"}, 16, 22050},
        {{"-q", "8"}, 8, 8000},
        {{"-q", " 8"}, 8, 8000},
        {{"-f11"}, 16, 11025},
        {{"-f11025"}, 16, 11025},
        {{"-f22"}, 16, 22050},
        {{"-f+22050"}, 16, 22050},
        {{"-f44"}, 16, 44100},
        {{"-f44100"}, 16, 44100},
        {{"-f0000000000000000000044"}, 16, 44100},
        {{"-f4294967304"}, 16, 8000},
        {{"-f-4294967288"}, 16, 8000},
        {{"-f18446744073709551624"}, 16, 8000},
        {{"-f129127208515966905412"}, 16, 44100}, // 7 * 2^64 + 44100
        {{"-q8"}, 8, 8000},
        {{"-Q8"}, 8, 8000},
        {{"-q+8"}, 8, 8000},
        {{"-q008"}, 8, 8000},
        {{"-q 8"}, 8, 8000},
        {{"-q8bit"}, 8, 8000},
        {{"-Q16"}, 16, 8000},
        {{"-q16.0"}, 16, 8000},
        {{"-q4294967304"}, 8, 8000},
        {{"-q18446744073709551632"}, 16, 8000},
        {{"-q-4294967280"}, 16, 8000},
        {{"-q8", "-q16"}, 16, 8000},
        {{"-f44", "-q8", "-f11"}, 8, 11025},
        {{"-q16", "-f22", "-q8", "-f22050"}, 8, 22050},
    };
    for (const auto& row : rows) {
        std::vector<const char*> arguments = row.arguments;
        // The input name goes in last, so reaching proceed also shows that a separate value was
        // used up by its option. In {"-f", "8"} an 8 left over would be taken as the input name,
        // and in.711 would then end the reading as a second one.
        arguments.push_back("in.711");
        const Arguments r = read(arguments);
        EXPECT_EQ(r.end, ArgumentsEnd::proceed) << describe(row.arguments);
        EXPECT_EQ(r.options.wave_bits, row.bits) << describe(row.arguments);
        EXPECT_EQ(r.options.wave_rate, row.rate) << describe(row.arguments);
    }
}

// An invalid value stops at its own argument: nothing after it is looked
// at, so neither a later input name nor a later -s or -h counts.
TEST(ReadArguments, InvalidValueStopsAtItsArgument)
{
    const ArgumentsEnd q = ArgumentsEnd::wrong_bits;
    const ArgumentsEnd f = ArgumentsEnd::wrong_rate;
    const struct {
        std::vector<const char*> arguments;
        ArgumentsEnd end;
        // The value as parsed and wrapped, not the text typed: "-f4294967295" is refused as -1,
        // and "-f2147483648" as INT32_MIN. For -f it is also the number before rate_from_option
        // turns it into a rate, so 16 is expected here and not 0.
        std::int32_t value;
        // An option without an attached value takes the next argument whatever it looks like. In
        // {"-q", "a.711"} the name is read as the number, which gives 0, and no input name is
        // left.
        const char* input_name; // what was taken before the stop; "" for none
    } rows[] = {
        {{"-q12", "a.711"}, q, 12, ""},
        {{"-q"}, q, 0, ""},
        {{"-q-5"}, q, -5, ""},
        {{"-Q-7"}, q, -7, ""},
        {{"-q24"}, q, 24, ""},
        {{"-q 1 6"}, q, 1, ""},
        {{"-q12345678901234567890123"}, q, 1900168395, ""},
        {{"-q-12345678901234567890123"}, q, -1900168395, ""},
        {{"-q", "a.711"}, q, 0, ""},
        {{"-f16"}, f, 16, ""},
        {{"-f"}, f, 0, ""},
        {{"-f", "16"}, f, 16, ""},
        {{"-fk8"}, f, 0, ""},
        {{"-f--8"}, f, 0, ""},
        {{"-f-8"}, f, -8, ""},
        {{"-f80"}, f, 80, ""},
        {{"-f16000"}, f, 16000, ""},
        {{"-f4294967295"}, f, -1, ""},
        {{"-f2147483648"}, f, INT32_MIN, ""},
        {{"-f-2147483649"}, f, INT32_MAX, ""},
        {{"-f12345678901234567890123"}, f, 1900168395, ""},
        {{"a.711", "-f16", "b.711"}, f, 16, "a.711"},
        {{"-q12", "-f16"}, q, 12, ""},
        {{"-q12", "-h"}, q, 12, ""},
        {{"-f16", "-?"}, f, 16, ""},
        {{"-f16", "--help"}, f, 16, ""},
        {{"-f16", "-t", "gsm"}, f, 16, ""},
        {{"-q12", "-e", "float"}, q, 12, ""},
        {{"-q12", "-s", "a.711"}, q, 12, ""},
        {{"-f44", "-q8", "-f7", "-s"}, f, 7, ""},
    };
    for (const auto& row : rows) {
        const Arguments r = read(row.arguments);
        EXPECT_EQ(r.end, row.end) << describe(row.arguments);
        EXPECT_EQ(r.refused_value, row.value) << describe(row.arguments);
        EXPECT_EQ(r.options.input_name, row.input_name) << describe(row.arguments);
        // No row has a -s before its stop, so a true flag here would mean that reading went on
        // after the refused value.
        EXPECT_FALSE(r.options.silent) << describe(row.arguments);
    }
}

// A -s counts for a failure only if it was read before it: "-s", "-q12" ends silent and "-q12",
// "-s" does not. Only the first letter after the dash decides, so "-silent" works like "-s".
TEST(ReadArguments, SilentFromWhereItStands)
{
    const struct {
        std::vector<const char*> arguments;
        ArgumentsEnd end;
        bool silent;
    } rows[] = {
        {{"-s", "-q12", "a.711"}, ArgumentsEnd::wrong_bits, true},
        {{"a.711", "-S", "-f7"}, ArgumentsEnd::wrong_rate, true},
        {{"-q12", "-s", "a.711"}, ArgumentsEnd::wrong_bits, false},
        {{"-f0", "-s"}, ArgumentsEnd::wrong_rate, false},
        {{"-S"}, ArgumentsEnd::proceed, true},
        {{"-silent"}, ArgumentsEnd::proceed, true},
        {{"missing.711", "-s"}, ArgumentsEnd::proceed, true},
        {{"-s", "a.711", "b.711"}, ArgumentsEnd::second_input, true},
        {{"a.711", "b.711", "-s"}, ArgumentsEnd::second_input, false},
        {{"-s", "-?"}, ArgumentsEnd::show_usage, true},
    };
    for (const auto& row : rows) {
        const Arguments r = read(row.arguments);
        EXPECT_EQ(r.end, row.end) << describe(row.arguments);
        EXPECT_EQ(r.options.silent, row.silent) << describe(row.arguments);
    }
}

// Help ends the reading at its own place, so the -q12 in {"-h", "-q12"} is not refused. As the
// first letter is enough, "-help" and "-Hilfe" both give the short usage, while the two-dash form
// has an end of its own.
TEST(ReadArguments, HelpAnywhereEndsTheArguments)
{
    const std::vector<std::vector<const char*>> rows = {
        {"-h"},
        {"-H"},
        {"-help"},
        {"-Hilfe"},
        {"-?"},
        {"a.711", "-h"},
        {"-h", "a.711"},
        {"-q8", "-f44", "-h"},
        {"-h", "-q12"},
        {"-h", "-f16", "missing.711"},
        {"-s", "-f8", "-?"},
        {"-o", "out.wav", "-h", "-f16"},
        {"-h", "a.711", "b.711"},
    };
    for (const auto& arguments : rows) {
        EXPECT_EQ(read(arguments).end, ArgumentsEnd::show_usage) << describe(arguments);
    }
    // --help, exactly so, shows the options beyond the usage as well.
    for (const auto& arguments : std::vector<std::vector<const char*>>{
             {"--help"}, {"a.711", "--help"}, {"--help", "-q12"}, {"-t", "sln", "--help", "-e", "x"}}) {
        // In the last row -t has already taken its valid value sln, and the stop at --help comes
        // before -e could be refused for its x.
        EXPECT_EQ(read(arguments).end, ArgumentsEnd::show_help) << describe(arguments);
    }
    // --version stops the reading in the same way, so the -q12 behind it does not turn the result
    // into wrong_bits.
    for (const auto& arguments : std::vector<std::vector<const char*>>{
             {"--version"}, {"a.711", "--version"}, {"--version", "-q12"}}) {
        EXPECT_EQ(read(arguments).end, ArgumentsEnd::show_version) << describe(arguments);
    }
}

// Unknown options are passed over without an error and without taking a value: after "-x" the next
// argument is still read for itself. The two-dash words must match exactly, in case and length, so
// "--HELP" and "--versions" are ignored, and a lone "-" is a name, not an option.
TEST(ReadArguments, IgnoredArgumentsAndNames)
{
    const struct {
        std::vector<const char*> arguments;
        const char* input_name;  // nullptr: none
        // -o takes the rest of its own argument or else the whole next one, even if that looks
        // like an option: "-output.wav" names utput.wav, and in {"-o", "-s", "in.711"} the output
        // is called -s. A later -o replaces an earlier one.
        const char* output_name; // nullptr: none
    } rows[] = {
        {{"-x", "-X", "--", "-1", "-!", "-.wav", "---help", "--HELP", "--versions", "--verbose"},
         nullptr,
         nullptr},
        {{"-", "-o", "-"}, "-", "-"},
        {{"-o-", "-q8", "-"}, "-", "-"},
        {{"a.711", "-x", "-Z8"}, "a.711", nullptr},
        {{"-q8", "-f44", "-x"}, nullptr, nullptr},
        {{"-output.wav", "in.711"}, "in.711", "utput.wav"},
        {{"in.711", "-o"}, "in.711", ""},
        {{"-Oout.wav", "-ofinal.wav", "in.711"}, "in.711", "final.wav"},
        {{"-o out.wav", "in.711"}, "in.711", " out.wav"},
        {{"-o/tmp/x y.wav", "in.711"}, "in.711", "/tmp/x y.wav"},
        {{"-o", "/tmp/x y.wav", "in.711"}, "in.711", "/tmp/x y.wav"},
        {{"-o", "-s", "in.711"}, "in.711", "-s"},
        {{"-o", "", "in.711"}, "in.711", ""},
        {{"in.711", "-oa.WAV", "-o"}, "in.711", ""},
        {{"-orec.WAV"}, nullptr, "rec.WAV"},
        {{""}, "", nullptr},
    };
    for (const auto& row : rows) {
        const Arguments r = read(row.arguments);
        EXPECT_EQ(r.end, ArgumentsEnd::proceed) << describe(row.arguments);
        EXPECT_EQ(r.options.has_input_name, row.input_name != nullptr) << describe(row.arguments);
        // A null in the table means that no name is expected, and it must not reach the comparison
        // below, because comparing a string with a null character pointer is undefined.
        if (row.input_name != nullptr) {
            EXPECT_EQ(r.options.input_name, row.input_name) << describe(row.arguments);
        }
        EXPECT_EQ(r.options.has_output_name, row.output_name != nullptr) << describe(row.arguments);
        if (row.output_name != nullptr) {
            EXPECT_EQ(r.options.output_name, row.output_name) << describe(row.arguments);
        }
        // This matters for the row where -s is the output's name: it must not switch on silence
        // too.
        EXPECT_FALSE(r.options.silent) << describe(row.arguments);
    }
}

// "/" starts an option on Windows and a name (an absolute path) elsewhere;
// each row holds what it does on either kind of host.
TEST(ReadArguments, SlashFollowsTheHost)
{
    const struct {
        std::vector<const char*> arguments;
        // The letter after the slash decides as it does after a dash: "/home/rec.711" reads as -h
        // and shows the usage, "/srv/rec.711" reads as -s and proceeds, and "/var/rec.711" is an
        // unknown option and is ignored.
        ArgumentsEnd slash_option; // on a host where "/" starts an option
        // Null in the "-o", "/o.wav" row, because the argument after -o is its value on both kinds
        // of host and so is neither an option nor an input name.
        const char* slash_name;    // elsewhere: the input name taken
    } rows[] = {
        {{"/home/rec.711"}, ArgumentsEnd::show_usage, "/home/rec.711"},
        {{"/?"}, ArgumentsEnd::show_usage, "/?"},
        {{"/srv/rec.711"}, ArgumentsEnd::proceed, "/srv/rec.711"},
        {{"/var/rec.711"}, ArgumentsEnd::proceed, "/var/rec.711"},
        {{"/q8"}, ArgumentsEnd::proceed, "/q8"},
        {{"/q12"}, ArgumentsEnd::wrong_bits, "/q12"},
        {{"-o", "/o.wav"}, ArgumentsEnd::proceed, nullptr},
        {{"/"}, ArgumentsEnd::proceed, "/"},
    };
    for (const auto& row : rows) {
        const Arguments r = read(row.arguments);
        // One run checks only the column of its own host, so a change to the slash rules needs the
        // tests run on both kinds.
        if (slash_starts_options) {
            EXPECT_EQ(r.end, row.slash_option) << describe(row.arguments);
            EXPECT_FALSE(r.options.has_input_name) << describe(row.arguments);
        } else {
            EXPECT_EQ(r.end, ArgumentsEnd::proceed) << describe(row.arguments);
            EXPECT_EQ(r.options.has_input_name, row.slash_name != nullptr) << describe(row.arguments);
            EXPECT_EQ(r.options.input_name, row.slash_name ? row.slash_name : "") << describe(row.arguments);
        }
    }
    // Where "/" does not start an option, "/s" becomes the input name and a.711 a second one,
    // which ends the reading with silent still off.
    EXPECT_EQ(read({"/s", "a.711"}).options.silent, slash_starts_options);
    EXPECT_EQ(read({"a.711", "/G"}).options.g711, slash_starts_options);
    EXPECT_EQ(read({"/q8", "-oout.wav"}).options.wave_bits, slash_starts_options ? 8 : 16);
    // Elsewhere "/o" is the input name and x.wav a second input, so no output name is taken.
    EXPECT_EQ(read({"/o", "x.wav"}).options.output_name, slash_starts_options ? "x.wav" : "");
}

// -g takes no value, in either case and anywhere, and leaves the other
// settings alone; only a stop before it keeps it from counting.
TEST(ReadArguments, HighFidelityAnywhere)
{
    const struct {
        std::vector<const char*> arguments;
        // "-gs" sets it because only the first letter is read, while "--g" is an unknown two-dash
        // word and is ignored.
        bool g711;
    } rows[] = {
        {{"a.711"}, false},        {{"-g", "a.711"}, true},
        {{"a.711", "-G"}, true},   {{"-f11", "-g", "-q8", "a.711"}, true},
        {{"-gs", "a.711"}, true},  {{"-o", "-g", "a.711"}, false}, // the output's name
        {{"--g", "a.711"}, false}, {{"-q12", "-g"}, false},
    };
    for (const auto& row : rows) {
        const Arguments r = read(row.arguments);
        EXPECT_EQ(r.options.g711, row.g711) << describe(row.arguments);
    }
    // Repeats one row to see that -g between two other options takes neither of them as a value
    // and that both still apply.
    const Arguments r = read({"-f11", "-g", "-q8", "a.711"});
    EXPECT_EQ(r.options.wave_rate, 11025);
    EXPECT_EQ(r.options.wave_bits, 8);
    EXPECT_EQ(r.options.input_name, "a.711");
}

// GSM is a row of the raw kinds like the others: named by -t and by its
// extension, in any case.
TEST(RawKinds, GsmByItsNameAndExtension)
{
    // The addresses are compared, so the lookup must return the very object that gsm_kind refers
    // to; an equal copy would fail.
    EXPECT_EQ(find_raw_kind("gsm"), &gsm_kind());
    EXPECT_EQ(find_raw_kind("GSM"), &gsm_kind());
    // The whole name has to match, not just its beginning.
    EXPECT_EQ(find_raw_kind("gsm6"), nullptr);
    EXPECT_EQ(raw_kind_of_name("prompt.gsm"), &gsm_kind());
    EXPECT_EQ(raw_kind_of_name("dir/PROMPT.Gsm"), &gsm_kind());
    // Only the last extension counts, so a .gsm further inside the name does not choose the kind.
    EXPECT_EQ(raw_kind_of_name("prompt.gsm.711"), nullptr);
    EXPECT_EQ(read({"a.raw", "-tGSM"}).options.kind, &gsm_kind());
    EXPECT_TRUE(gsm_kind().gsm_frames);
    EXPECT_EQ(gsm_kind().unit_bytes, 2u);
}

// A second name ends the run where it stands, as an invalid value does:
// whatever comes after it is not looked at.
TEST(ReadArguments, OneInputNamePerRun)
{
    const struct {
        std::vector<const char*> arguments;
        // The first argument that ends the reading decides: "a.711", "-q12", "b.711" stops at the
        // refused bits before the second name is reached, while "a.711", "b.711", "-q12" stops at
        // the name.
        ArgumentsEnd end;
    } rows[] = {
        {{"a.711", "a.WAV"}, ArgumentsEnd::second_input},
        {{"a.711", "b.711", "c.711"}, ArgumentsEnd::second_input},
        {{"a.711", "-q8", "b.711", "-h"}, ArgumentsEnd::second_input},
        {{"a.711", "b.711", "-q12"}, ArgumentsEnd::second_input},
        {{"a.711", "-q12", "b.711"}, ArgumentsEnd::wrong_bits},
        {{"a.711", "", "-s"}, ArgumentsEnd::second_input},
    };
    for (const auto& row : rows) {
        const Arguments r = read(row.arguments);
        EXPECT_EQ(r.end, row.end) << describe(row.arguments);
        // The second name must not replace the first one, which stays in the options.
        EXPECT_EQ(r.options.input_name, "a.711") << describe(row.arguments);
    }
}

// What a run shows when the arguments end it, or name no input: the
// banner first whatever follows, then the usage or the failure's message,
// which a -s before the stop leaves out.
TEST(RunEndsAtTheArguments, TextsAndStatus)
{
    const std::string banner = "Orvane V1.04\nCopyright (C) the Orvane developers\n\n";
    // Serves as a marker that is recognised by its address below, so rows that expect the usage
    // have to use this variable and not a literal with the same text.
    const char* const usage = "usage";
    const struct {
        std::vector<const char*> arguments;
        // 0 when help or the version was asked for, and 1 when the arguments are refused or no
        // input is named. Having no arguments at all shows the usage but still counts as a
        // failure.
        int status;
        const char* out; // after the banner; "usage" for the usage text
        // The number shown is the wrapped one, so "-f2147483648" is reported as -2147483648. In
        // {"-f", "-s"} the -s is used up as the rate's value, which is why the message for 0 still
        // appears.
        const char* err;
    } rows[] = {
        {{}, 1, usage, ""},
        {{"-h"}, 0, usage, ""},
        {{"-s", "-?"}, 0, usage, ""},
        {{"a.711", "--help", "b.711"}, 0, usage, ""},
        {{"-t", "xx", "a.711"}, 1, "", "Wrong raw kind xx, must be la, al, ul, lu, sln or gsm\n\n"},
        {{"-T", "ALAW"}, 1, "", "Wrong raw kind ALAW, must be la, al, ul, lu, sln or gsm\n\n"},
        {{"-e", "alaw", "-t", "xx"},
         1,
         "",
         "Wrong WAV coding alaw, must be signed, unsigned, a-law, mu-law or u-law\n\n"},
        {{"-s", "-tx"}, 1, "", ""},
        {{"-eMU-LAW", "-tSLN"}, 1, "", "Missing input filename\n\n"},
        {{"--version"}, 0, "", ""},
        {{"-s", "--version", "-q12"}, 0, "", ""},
        {{"-q12", "a.711"}, 1, "", "Wrong quantisize value 12\n\n"},
        {{"-q12", "-h"}, 1, "", "Wrong quantisize value 12\n\n"},
        {{"-q-5"}, 1, "", "Wrong quantisize value -5\n\n"},
        {{"-f2147483648"}, 1, "", "Wrong sample frequency value -2147483648\n\n"},
        {{"-f", "-s"}, 1, "", "Wrong sample frequency value 0\n\n"},
        {{"-s", "-q12", "a.711"}, 1, "", ""},
        {{"a.711", "a.WAV"}, 1, "", "More than one input filename\n\n"},
        {{"-s", "a.711", "b.711"}, 1, "", ""},
        {{"-q8"}, 1, "", "Missing input filename\n\n"},
        {{"-o", "rec.WAV"}, 1, "", "Missing input filename\n\n"},
        {{"-s"}, 1, "", ""},
    };
    for (const auto& row : rows) {
        std::vector<const char*> argv{"prog"};
        argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
        // Created anew for each row, so that the texts compared below come from this run alone.
        CapturedConsole captured;
        EXPECT_EQ(run(static_cast<int>(argv.size()), argv.data(), captured.console), row.status)
            << describe(row.arguments);
        const std::string out = captured.printed_out();
        // The banner is due even with -s. Taking the substring from position 0 cannot throw, so an
        // output shorter than the banner fails the comparison instead of ending the test with an
        // exception.
        EXPECT_EQ(out.substr(0, banner.size()), banner) << describe(row.arguments);
        if (row.out == usage) {
            // Only the usage line is looked for, which leaves the rest of that text free to
            // change; the other rows compare the whole output. The name prog in it is the one
            // given in argv[0] above.
            EXPECT_NE(out.find("\nUsage   : prog <infile> [options]\n"), std::string::npos)
                << describe(row.arguments);
            // Only --help goes on to the options beyond the usage.
            const bool help = std::find(row.arguments.begin(), row.arguments.end(), std::string("--help")) !=
                              row.arguments.end();
            // The search above uses a std::string so that the arguments are compared by their
            // text; with a plain literal it would compare pointers.
            EXPECT_EQ(out.find("More options:\n") != std::string::npos, help) << describe(row.arguments);
        } else {
            EXPECT_EQ(out, banner + row.out) << describe(row.arguments);
        }
        EXPECT_EQ(captured.printed_err(), row.err) << describe(row.arguments);
    }
}

// Everything from the last dot of the last path component is replaced, and without such a dot the
// extension is added. "backup.d/rec" keeps its folder's dot, "a.b.c" loses only .c, and ".711"
// counts as nothing but an extension and becomes ".WAV".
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

// A fixed-size buffer inside replace_extension would show up here. The names have a stem of 300
// characters with and without an extension, and then an extension of 200 characters that must go
// as a whole, leaving the 79 characters before the dot.
TEST(ReplaceExtension, LongNamesAreNeverCut)
{
    const std::string stem(300, 'n');
    EXPECT_EQ(replace_extension(stem + ".711", ".WAV"), stem + ".WAV");
    EXPECT_EQ(replace_extension(stem, ".WAV"), stem + ".WAV");
    const std::string dotted = std::string(79, 'a') + "." + std::string(200, 'b');
    EXPECT_EQ(replace_extension(dotted, ".711"), std::string(79, 'a') + ".711");
}

// What must be known before the first text: every argument counts, past one
// that ends the run, which itself changes nothing.
TEST(ReadEveryArgument, ReadsPastWhatEndsTheRun)
{
    const struct {
        std::vector<const char*> arguments;
        // With two names the first one is kept, as in the normal reading: "a.711", "b.711" gives
        // a.711, and the -o behind them still counts.
        const char* input;
        const char* output; // nullptr: no -o
        std::int32_t bits;
        // A refused value leaves the setting as it was: "-f99" alone keeps 8000, and a valid
        // "-f44" after it still sets 44100.
        std::int32_t rate;
    } rows[] = {
        {{"rec.711", "-f99", "-o", "-"}, "rec.711", "-", 16, 8000},
        {{"-q3", "-", "-o-"}, "-", "-", 16, 8000},
        {{"-", "-q3", "-f22"}, "-", nullptr, 16, 22050},
        {{"-h", "a.711", "-oout.wav", "-q8"}, "a.711", "out.wav", 8, 8000},
        {{"a.711", "b.711", "-o", "-"}, "a.711", "-", 16, 8000},
        {{"--version", "a.711", "-f99", "-f44"}, "a.711", nullptr, 16, 44100},
    };
    for (const auto& row : rows) {
        std::vector<const char*> argv{"prog"};
        argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
        const ConvertOptions options = read_every_argument(static_cast<int>(argv.size()), argv.data());
        EXPECT_TRUE(options.has_input_name) << describe(row.arguments);
        EXPECT_EQ(options.input_name, row.input) << describe(row.arguments);
        EXPECT_EQ(options.has_output_name, row.output != nullptr) << describe(row.arguments);
        if (row.output != nullptr) {
            EXPECT_EQ(options.output_name, row.output) << describe(row.arguments);
        }
        EXPECT_EQ(options.wave_bits, row.bits) << describe(row.arguments);
        EXPECT_EQ(options.wave_rate, row.rate) << describe(row.arguments);
        // The run itself still stops at the first of them.
        EXPECT_NE(read(row.arguments).end, ArgumentsEnd::proceed) << describe(row.arguments);
    }
}
