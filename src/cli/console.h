// Every text the program shows, and the streams it shows them on.
#ifndef ORVANE_CONSOLE_H
#define ORVANE_CONSOLE_H

#include "codes/raw_kinds.h"
#include "convert/convert_status.h"
#include "wave/output_codings.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

struct Console {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool silent = false;              // leaves out failure messages and information lines
    std::int32_t last_percentage = 0; // what the progress display shows
    // When the display last went out to the screen, and whether a step of
    // it has been written since.
    std::chrono::steady_clock::time_point last_flush;
    bool display_pending = false;
};

void print_banner(Console& console);
void print_usage(Console& console, const char* program_name);

// What --help adds after the usage: every option beyond it, with the raw
// kinds and the WAVE codings as their tables have them.
void print_more_options(Console& console);

// Writes the message (unless silent) to the error stream and returns the
// exit status 1, which the caller hands straight back to end the run.
int fatal_error(Console& console, const char* format, ...);

// What an information line shows of a WAVE input.
enum class WaveLineCoding {
    bits, // integer PCM or float: the width
    alaw, // G.711 codes: the coding in place of the width
    mulaw,
    gsm, // GSM 6.10
};
struct WaveLine {
    WaveLineCoding coding = WaveLineCoding::bits;
    int bits = 16; // as the header states it
    std::int32_t rate = 8000;
    int channels = 1; // 1 shows as Mono, any other count as Stereo
};

// "Input format: ... Output format: ..." for each direction; the raw side
// (always 8000 Hz mono) and the WAVE output are shown as their rows name
// them.
void print_raw_info_line(Console& console, const RawKind& input, const WaveCoding& output, std::int32_t rate);
void print_wave_info_line(Console& console, const WaveLine& input, const RawKind& output);
void print_raw_to_raw_info_line(Console& console, const RawKind& input, const RawKind& output);

// The display goes out at once when it starts, and after that at most once
// per progress_interval: every number is written, but a short run does not
// pay a write to the console for each of its hundred steps. Whatever is left
// goes out with the next failure message or at the end of the run.
constexpr std::chrono::milliseconds progress_interval{50};
void progress_start(Console& console);
void progress_update(Console& console, std::int32_t percentage);

// A hook for the converters that drives this console's display.
ProgressHook console_progress_hook(Console& console);

#endif
