// Reading the command line into ConvertOptions.
#ifndef ORVANE_COMMAND_LINE_H
#define ORVANE_COMMAND_LINE_H

#include "cli/console.h"

#include <cstdint>
#include <string>

// The settings of one run, as read from the command line; -s goes to the
// console, which alone shows or hides the messages.
struct ConvertOptions {
    bool has_input_name = false;
    std::string input_name;
    bool has_output_name = false; // an empty given name is still a name
    std::string output_name;
    std::int32_t wave_bits = 16;   // WAVE output width: 8 or 16
    std::int32_t wave_rate = 8000; // WAVE output rate: 8000, 11025, 22050, 44100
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

enum class ArgumentsEnd {
    proceed,  // every argument read; the run goes on
    finished, // the usage or the version was shown; exit status 0
    failed,   // an invalid value or a second input name was reported; exit status 1
};

// Examines the arguments in order; an option acts as it is reached, so a
// -s silences only later failures and an invalid value hides what follows.
ArgumentsEnd read_arguments(int argc, const char* const* argv, ConvertOptions& options, Console& console);

// The name with the extension of its last component replaced by, or
// extended with, the given one: dots in folder names do not count.
std::string replace_extension(const std::string& name, const char* extension);

#endif
