/*
 * Formats the program's texts and writes them to the two streams held in a Console. Texts that
 * carry caller-supplied strings are built whole in memory by vformat_text and handed to
 * write_console_text, while the banner, information lines and progress go straight through stdio
 * to console.out. The progress functions share last_percentage, last_flush and display_pending:
 * progress_start draws the line, progress_update overwrites its number, and fatal_error flushes a
 * step still pending before its message. The silent flag is tested only by the information lines
 * and fatal_error; the other functions write regardless of it.
 */
#include "cli/console.h"

#include "cli/console_stream.h"

#include <cstdarg>
#include <string>

namespace {

// Used as a printf format, with a single %s for the program name, so a literal percent sign added
// here has to be written as %%.
const char usage_text[] = "Convert ISDN aLaw to WAV and vice versa. The format of the\n"
                          "<infile> will be detected automaticly.\n"
                          "\n"
                          "Default conversion:\n"
                          "  <infile>.* to <infile>.WAV, if <infile> is in aLaw format\n"
                          "  <infile>.* to <infile>.711, if <infile> is in WAV format\n"
                          "\n"
                          "Default output format for WAV is: 8kHz, 16 Bit, Mono\n"
                          "\n"
                          "Usage   : %s <infile> [options]\n"
                          "\n"
                          "Options : -o<outfile>  default <infile>.711 or <infile>.wav\n"
                          "          -f<freq>     <freq> in kHz, must be 8, 11, 22 or 44 (default 8)\n"
                          "          -q<bits>     <bits> must be 8 or 16                 (default 16)\n"
                          "          -s           silent mode, no error msg's\n"
                          "\n"
                          "Note: By WAV to aLaw conversion, -f and -q are ignored,\n"
                          "\n";

// "%3d\r" by hand for the numbers a display mostly shows: formatting them
// through printf was two fifths of the instructions of a run on a short file.
void put_percentage(std::FILE* out, std::int32_t percentage)
{
    // The buffer below has room for three digits and no sign: 1000 would store its fourth digit in
    // front of the array, and a negative remainder would give characters below '0'.
    if (percentage < 0 || percentage > 999) {
        std::fprintf(out, "%3d\r", static_cast<int>(percentage));
        return;
    }
    // Filled from the right over the spaces: 42 puts '2' at index 2 and '4' at index 1, giving "
    // 42\r". The loop tests at its end so that 0 still yields a digit. There is no terminating
    // null, hence the write by size.
    char text[4] = {' ', ' ', ' ', '\r'};
    int i = 2;
    do {
        text[i--] = static_cast<char>('0' + percentage % 10);
        percentage /= 10;
    } while (percentage > 0);
    std::fwrite(text, 1, sizeof text, out);
}

// The text that printf would make of the format and its values.
std::string vformat_text(const char* format, va_list args)
{
    // A va_list can be walked only once, so measuring uses up the copy and args stays fresh for
    // the real formatting.
    va_list count_args;
    va_copy(count_args, args);
    const int length = std::vsnprintf(nullptr, 0, format, count_args);
    va_end(count_args);
    // A negative length reports a formatting error; it gives the same empty string as a format
    // that produces nothing.
    if (length <= 0) {
        return std::string();
    }
    // vsnprintf also writes a terminating null, so a text of 3 characters needs a buffer of 4; the
    // resize then drops the null from the string.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string format_text(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformat_text(format, args);
    va_end(args);
    return text;
}

// The context must be the Console pointer that console_progress_hook stored, since the cast back
// from void* checks nothing.
void show_progress(void* context, std::int32_t percentage)
{
    progress_update(*static_cast<Console*>(context), percentage);
}

} // namespace

void print_banner(Console& console)
{
    std::fputs("Orvane V1.04\n"
               "Copyright (C) the Orvane developers\n"
               "\n",
               console.out);
}

// The two texts that can hold a name: the usage (the program's own) and the
// failure messages.
void print_usage(Console& console, const char* program_name)
{
    write_console_text(console.out, format_text(usage_text, program_name));
}

void print_more_options(Console& console)
{
    std::string text =
        "More options:\n"
        "          -g           high fidelity: G.711's levels and encoder, band-limited\n"
        "                       rate changes (always so for kinds and codings but la and PCM)\n"
        "          -t<kind>     raw kind of <infile>, or of the output of a WAV <infile>:\n";
    const RawKindList kinds = raw_kind_list();
    for (std::size_t i = 0; i < kinds.count; ++i) {
        const RawKind& kind = kinds.rows[i];
        text += format_text("            %-4s %-38s <infile>%s\n", kind.name, kind.help_text, kind.extension);
    }
    text += "                       (the default output name of a WAV <infile>; a raw <infile>\n"
            "                       gives <infile>.WAV), also by the name's extension; 8000 Hz\n"
            "          -e<coding>   WAV coding: signed or unsigned (PCM, by -q), a-law or\n"
            "                       mu-law (also u-law); ignored by WAV to raw conversion\n"
            "          -            as <infile>: standard input, written to standard output\n"
            "          -o -         write to standard output\n"
            "          --version    show the version only\n"
            "\n";
    write_console_text(console.out, text);
}

int fatal_error(Console& console, const char* format, ...)
{
    // A display step still held back comes before the message, as on the
    // screen. Nothing else is flushed here, so that the banner of a run that
    // fails before it converts keeps its place in the stream's order.
    if (console.display_pending) {
        // Done even when silent, as the progress display does not depend on that flag.
        std::fflush(console.out);
        console.display_pending = false;
    }
    if (!console.silent) {
        va_list args;
        va_start(args, format);
        const std::string text = vformat_text(format, args);
        va_end(args);
        write_console_text(console.err, text);
    }
    return 1;
}

void print_raw_info_line(Console& console, const RawKind& input, const WaveCoding& output, std::int32_t rate)
{
    if (console.silent) {
        return;
    }
    // snprintf cuts a longer name to 15 characters instead of overrunning the array.
    char width[16];
    if (output.info_name == nullptr) {
        std::snprintf(width, sizeof width, "%d-Bit", static_cast<int>(output.bits));
    } else {
        std::snprintf(width, sizeof width, "%s", output.info_name);
    }
    std::fprintf(console.out, "Input format:  %s 8000 Hz Mono\nOutput format: WAVe %s %ld Hz Mono\n\n",
                 input.info_name, width, static_cast<long>(rate));
}

void print_wave_info_line(Console& console, const WaveLine& input, const RawKind& output)
{
    if (console.silent) {
        return;
    }
    char width[16];
    if (input.coding == WaveLineCoding::bits) {
        std::snprintf(width, sizeof width, "%d-Bit", input.bits);
    } else {
        // GSM is the fallback, so a new WaveLineCoding value would show as GSM until it gets its
        // own case here.
        std::snprintf(width, sizeof width, "%s",
                      input.coding == WaveLineCoding::alaw    ? "aLaw"
                      : input.coding == WaveLineCoding::mulaw ? "uLaw"
                                                              : "GSM");
    }
    std::fprintf(console.out, "Input format:  WAVe %s %ld Hz %s\nOutput format: %s 8000 Hz Mono\n\n", width,
                 static_cast<long>(input.rate), input.channels == 1 ? "Mono" : "Stereo", output.info_name);
}

void print_raw_to_raw_info_line(Console& console, const RawKind& input, const RawKind& output)
{
    if (console.silent) {
        return;
    }
    std::fprintf(console.out, "Input format:  %s 8000 Hz Mono\nOutput format: %s 8000 Hz Mono\n\n",
                 input.info_name, output.info_name);
}

void progress_start(Console& console)
{
    // The carriage return puts the cursor back at the line's start, so later updates overwrite
    // just the three number columns and "% converted." stays on the screen.
    std::fprintf(console.out, "%3d%% converted.\r", static_cast<int>(console.last_percentage));
    std::fflush(console.out);
    console.last_flush = std::chrono::steady_clock::now();
    console.display_pending = false;
}

void progress_update(Console& console, std::int32_t percentage)
{
    // A repeated percentage costs neither a write nor a clock reading, and leaves a pending step
    // pending.
    if (percentage == console.last_percentage) {
        return;
    }
    console.last_percentage = percentage;
    put_percentage(console.out, percentage);
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    // With a flush at 0 ms, steps at 20 and 40 ms stay in the stream's buffer, and one at 55 ms
    // sends all three out and restarts the interval.
    if (now - console.last_flush >= progress_interval) {
        std::fflush(console.out);
        console.last_flush = now;
        console.display_pending = false;
    } else {
        console.display_pending = true;
    }
}

// The hook keeps a plain pointer to the console, which therefore has to outlive every use of the
// hook.
ProgressHook console_progress_hook(Console& console)
{
    ProgressHook hook;
    hook.update = show_progress;
    hook.context = &console;
    return hook;
}
