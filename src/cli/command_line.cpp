#include "cli/command_line.h"

#include <cstring>

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A lone "-" is a name: standard input.
bool is_option(const char* arg)
{
    return (arg[0] == '-' && arg[1] != '\0') || (slash_starts_options && arg[0] == '/');
}

} // namespace

std::int32_t parse_decimal(const char* text)
{
    while (is_space(*text)) {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    std::uint32_t value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10u + static_cast<std::uint32_t>(*text - '0');
        ++text;
    }
    if (negative) {
        value = 0u - value;
    }
    // Two's complement, spelled out so that no conversion is left to the
    // implementation.
    return value <= 0x7FFFFFFFu ? static_cast<std::int32_t>(value) : -static_cast<std::int32_t>(~value) - 1;
}

std::int32_t rate_from_option(std::int32_t value)
{
    switch (value) {
    case 8:
    case 8000:
        return 8000;
    case 11:
    case 11025:
        return 11025;
    case 22:
    case 22050:
        return 22050;
    case 44:
    case 44100:
        return 44100;
    default:
        return 0;
    }
}

Arguments read_arguments(int argc, const char* const* argv)
{
    Arguments result;
    ConvertOptions& options = result.options;
    const auto stop = [&result](ArgumentsEnd end, std::int32_t refused_value) {
        result.end = end;
        result.refused_value = refused_value;
        return result;
    };
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!is_option(arg)) {
            // A second name is refused rather than dropped: "in out" would
            // otherwise convert the second over the first, and a wildcard
            // would convert only its last file.
            if (options.has_input_name) {
                return stop(ArgumentsEnd::second_input, 0);
            }
            options.has_input_name = true;
            options.input_name = arg;
            continue;
        }
        if (std::strcmp(arg, "--help") == 0) {
            return stop(ArgumentsEnd::show_help, 0);
        }
        if (std::strcmp(arg, "--version") == 0) {
            return stop(ArgumentsEnd::show_version, 0);
        }
        char letter = arg[1];
        if (letter >= 'a' && letter <= 'z') {
            letter = static_cast<char>(letter - 'a' + 'A');
        }
        // Only a letter can carry a value; the end of the argument is no
        // option at all.
        const char* rest = letter == '\0' ? arg + 1 : arg + 2;
        // An option that takes a value and has none in its own argument
        // takes the next one, as getopt does ("-o out.wav", "-f 22"). As the
        // last argument it keeps its empty value.
        const bool takes_value =
            letter == 'O' || letter == 'Q' || letter == 'F' || letter == 'T' || letter == 'E';
        if (takes_value && *rest == '\0' && i + 1 < argc) {
            rest = argv[++i];
        }
        switch (letter) {
        case 'H':
        case '?':
            return stop(ArgumentsEnd::show_usage, 0);
        case 'O':
            options.has_output_name = true;
            options.output_name = rest;
            break;
        case 'Q': {
            const std::int32_t bits = parse_decimal(rest);
            if (bits != 8 && bits != 16) {
                return stop(ArgumentsEnd::wrong_bits, bits);
            }
            options.wave_bits = bits;
            break;
        }
        case 'F': {
            const std::int32_t value = parse_decimal(rest);
            const std::int32_t rate = rate_from_option(value);
            if (rate == 0) {
                return stop(ArgumentsEnd::wrong_rate, value);
            }
            options.wave_rate = rate;
            break;
        }
        case 'T':
            options.kind = find_raw_kind(rest);
            if (options.kind == nullptr) {
                result.refused_text = rest;
                return stop(ArgumentsEnd::wrong_kind, 0);
            }
            break;
        case 'E':
            options.coding = find_wave_coding(rest);
            if (options.coding == nullptr) {
                result.refused_text = rest;
                return stop(ArgumentsEnd::wrong_coding, 0);
            }
            break;
        case 'S':
            options.silent = true;
            break;
        case 'G':
            options.g711 = true;
            break;
        default:
            break;
        }
    }
    return result;
}

namespace {

// Where the extension of the name's last component starts (its dot), or
// npos when it has none: dots in folder names do not count.
std::string::size_type extension_start(const std::string& name)
{
    const std::string::size_type folder_end = name.find_last_of(path_separators);
    const std::string::size_type component = folder_end == std::string::npos ? 0 : folder_end + 1;
    const std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos || dot < component ? std::string::npos : dot;
}

} // namespace

std::string replace_extension(const std::string& name, const char* extension)
{
    const std::string::size_type dot = extension_start(name);
    if (dot == std::string::npos) {
        return name + extension;
    }
    return name.substr(0, dot) + extension;
}

const RawKind* raw_kind_of_name(const std::string& name)
{
    const std::string::size_type dot = extension_start(name);
    return dot == std::string::npos ? nullptr : raw_kind_of_extension(name.c_str() + dot);
}

std::string default_output_name(const std::string& input_name, bool wave_input, const RawKind& output_kind)
{
    return replace_extension(input_name, wave_input ? output_kind.extension : ".WAV");
}
