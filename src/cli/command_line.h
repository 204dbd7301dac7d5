// Reading the command line into ConvertOptions.
#ifndef ORVANE_COMMAND_LINE_H
#define ORVANE_COMMAND_LINE_H

#include "console.h"
#include "convert/convert_options.h"

#include <cstdint>
#include <string>

// Reads a decimal the way the C library's integer conversion does (white
// space, one sign, digits, the rest ignored), but accumulates in 32 bits
// modulo 2^32 however many digits follow.
std::int32_t parse_decimal(const char* text);

// A -f value in kHz or Hz as a rate in Hz; 0 when it is not accepted.
std::int32_t rate_from_option(std::int32_t value);

enum class ArgumentsEnd {
    proceed, // every argument read; the run goes on
    help,    // the usage was shown; exit status 0
    failed,  // an invalid value was reported; exit status 1
};

// Examines the arguments in order; an option acts as it is reached, so a
// -s silences only later failures and an invalid value hides what follows.
ArgumentsEnd read_arguments(int argc, const char* const* argv, ConvertOptions& options, Console& console);

// The name with its last extension replaced by, or extended with, the given
// one. The last dot anywhere in the name counts, directory parts included.
std::string replace_extension(const std::string& name, const char* extension);

#endif
