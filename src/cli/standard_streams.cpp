#include "cli/standard_streams.h"

#include "cli/command_line.h"

#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

bool is_standard_stream_name(const std::string& name)
{
    return name == "-";
}

bool is_standard_output(const std::string& output_name)
{
    if (is_standard_stream_name(output_name)) {
        return true;
    }
#ifdef _WIN32
    return false;
#else
    // By identity: a name that does not exist yet is not standard output.
    // Devices are left out: where standard output is /dev/null or the
    // terminal, the texts cannot spoil the audio.
    struct stat output;
    struct stat standard;
    return stat(output_name.c_str(), &output) == 0 && !S_ISCHR(output.st_mode) &&
           fstat(STDOUT_FILENO, &standard) == 0 && output.st_dev == standard.st_dev &&
           output.st_ino == standard.st_ino;
#endif
}

bool same_fifo(const std::string& a, const std::string& b)
{
#ifdef _WIN32
    (void)a;
    (void)b;
    return false;
#else
    struct stat first;
    struct stat second;
    return stat(a.c_str(), &first) == 0 && S_ISFIFO(first.st_mode) && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
#endif
}

bool arguments_send_audio_to_standard_output(int argc, const char* const* argv)
{
    const char* input = nullptr;
    const char* output = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool option = (arg[0] == '-' && arg[1] != '\0') || (slash_starts_options && arg[0] == '/');
        if (!option) {
            input = input == nullptr ? arg : input;
            continue;
        }
        char letter = arg[1];
        if (letter >= 'a' && letter <= 'z') {
            letter = static_cast<char>(letter - 'a' + 'A');
        }
        if (letter == 'H' || letter == '?' || std::strcmp(arg, "--help") == 0 ||
            std::strcmp(arg, "--version") == 0) {
            break;
        }
        const char* rest = letter == '\0' ? arg + 1 : arg + 2;
        if ((letter == 'O' || letter == 'Q' || letter == 'F') && *rest == '\0' && i + 1 < argc) {
            rest = argv[++i];
        }
        if (letter == 'O') {
            output = rest;
        }
    }
    if (output != nullptr) {
        return is_standard_output(output);
    }
    if (input == nullptr) {
        return false;
    }
    // Without -o the output is named after the input, with the extension of
    // either direction: "orvane rec.711 > rec.WAV" writes the file that
    // standard output is.
    const std::string name = input;
    return is_standard_stream_name(name) || is_standard_output(replace_extension(name, ".WAV")) ||
           is_standard_output(replace_extension(name, ".711"));
}
