// Reading the command line into ConvertOptions. Nothing here prints: the
// run shows the usage or the failure that reading the arguments ended with.
#ifndef ORVANE_COMMAND_LINE_H
#define ORVANE_COMMAND_LINE_H

#include "codes/raw_kinds.h"
#include "wave/output_codings.h"

#include <cstdint>
#include <string>

// The settings of one run, as read from the command line.
struct ConvertOptions {
    bool has_input_name = false;
    std::string input_name;
    bool has_output_name = false; // an empty given name is still a name
    std::string output_name;
    std::int32_t wave_bits = 16;        // WAVE output width: 8 or 16
    std::int32_t wave_rate = 8000;      // WAVE output rate: 8000, 11025, 22050, 44100
    bool silent = false;                // -s: no failure messages or information line from here on
    bool g711 = false;                  // -g: G.711's levels and band-limited rate changes
    const RawKind* kind = nullptr;      // -t: the raw side's kind; nullptr: by the names, or ISDN A-law
    const WaveCoding* coding = nullptr; // -e: the WAVE output's coding; nullptr or PCM: PCM of -q's width
};

// Reads a decimal the way the C library's integer conversion does (white
// space, one sign, digits, the rest ignored), but accumulates in 32 bits
// modulo 2^32 however many digits follow.
std::int32_t parse_decimal(const char* text);

// A -f value in kHz or Hz as a rate in Hz; 0 when it is not accepted.
std::int32_t rate_from_option(std::int32_t value);

// Where the hosts' own programs take "/x" as an option, so does this one;
// on POSIX hosts "/" starts a name (an absolute path) and only "-" an
// option. The characters that end a folder in a name follow the host too.
#if defined(_WIN32) || defined(__OS2__)
constexpr bool slash_starts_options = true;
constexpr const char* path_separators = "/\\:";
#else
constexpr bool slash_starts_options = false;
constexpr const char* path_separators = "/";
#endif

// Where reading the arguments stopped.
enum class ArgumentsEnd {
    proceed,      // every argument read; the run goes on
    show_usage,   // -h or -?; exit status 0
    show_help,    // --help: the usage and the options beyond it; exit status 0
    show_version, // --version: the banner says it; exit status 0
    wrong_bits,   // a -q value other than 8 or 16
    wrong_rate,   // a -f value that is not one of the accepted rates
    second_input, // a second input name
    wrong_kind,   // a -t value that names no raw kind
    wrong_coding, // an -e value that names no WAVE coding
};

// What the arguments held up to the stop: an option acts as it is reached,
// so options.silent tells whether a -s came before it, and a value or a
// name after it is not read.
struct Arguments {
    ArgumentsEnd end = ArgumentsEnd::proceed;
    std::int32_t refused_value = 0; // the -q or -f value that was refused
    std::string refused_text;       // the -t or -e value that was refused
    ConvertOptions options;
};

// Examines the arguments in order, up to the first that ends the run.
Arguments read_arguments(int argc, const char* const* argv);

// The name with the extension of its last component replaced by, or
// extended with, the given one: dots in folder names do not count.
std::string replace_extension(const std::string& name, const char* extension);

// The output's name when -o gives none: the input's name with the
// extension of the output, the raw kind's for a WAVE input and ".WAV" for
// a raw one.
std::string default_output_name(const std::string& input_name, bool wave_input, const RawKind& output_kind);

// The raw kind that the extension of a name's last component means, in any
// case; nullptr when it means none (or has none).
const RawKind* raw_kind_of_name(const std::string& name);

#endif
