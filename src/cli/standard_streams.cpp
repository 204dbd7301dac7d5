#include "cli/standard_streams.h"

#include "cli/command_line.h"

#include <cstdio>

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
    // The names as the run itself will read them, up to where it stops.
    const ConvertOptions options = read_arguments(argc, argv).options;
    if (options.has_output_name) {
        return is_standard_output(options.output_name);
    }
    if (!options.has_input_name) {
        return false;
    }
    // Without -o the output is named after the input, with the extension of
    // either direction: "orvane rec.711 > rec.WAV" writes the file that
    // standard output is.
    const std::string& name = options.input_name;
    const RawKind& kind = options.kind != nullptr ? *options.kind : isdn_alaw_kind();
    return is_standard_stream_name(name) || is_standard_output(default_output_name(name, false, kind)) ||
           is_standard_output(default_output_name(name, true, kind));
}
