#include "cli/run.h"

#include "cli/command_line.h"
#include "cli/file_names.h"
#include "cli/output_file.h"
#include "cli/standard_streams.h"
#include "codes/gsm_stream.h"
#include "convert/raw_to_raw.h"
#include "convert/raw_to_wave.h"
#include "convert/wave_plan.h"
#include "convert/wave_to_raw.h"
#include "stream/byte_stream.h"
#include "wave/decoded_wave.h"
#include "wave/wave_input.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

struct Run {
    Console& console;
    ConvertOptions options;
    InStream in;
    DecodedWave decoded; // a GSM WAVE input's samples
    InStream gsm_in;     // a raw GSM input's samples
    GsmDecoding gsm_decoding;
    OutStream out;
    OutputFile output_file;
    OutStream gsm_out; // the samples that go to a raw GSM output
    GsmEncoding gsm_encoding;
    std::string output_name;

    explicit Run(Console& c) : console(c)
    {
    }
    ~Run()
    {
        in_close(in);
        out_close(gsm_out);
        out_close(out);
        // A run that ends any other way than finished leaves no part of its
        // output; an earlier file of the name stays as it was.
        output_discard(output_file);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
};

// The size of an input that is a regular file; false for one that can be
// read only once, from where it stands (a pipe, a FIFO, a terminal, or
// standard input that is a file read part of the way already).
bool measure_size(const InStream& in, bool standard_input, std::uint64_t& size)
{
    return in_regular_size(in, size) && (!standard_input || std::ftell(in.file) == 0);
}

bool is_directory(const std::string& name)
{
    std::error_code error;
    return fs::is_directory(file_path(name), error);
}

// The same file by identity, not by spelling: "./x", a hard link, a
// symbolic link to it or another case on a case-blind file system. An
// output that does not exist yet, a dangling link among them, is not.
bool same_file(const std::string& a, const std::string& b)
{
    if (is_standard_stream_name(a) || is_standard_stream_name(b)) {
        return false;
    }
    std::error_code error;
    const bool same = fs::equivalent(file_path(a), file_path(b), error);
    return error ? same_fifo(a, b) : same;
}

int wave_check_failure(Run& r, const WaveInspection& inspection)
{
    const WaveFormat& f = inspection.layout.format;
    switch (inspection.check) {
    case WaveCheck::read_error:
        return fatal_error(r.console, "Error reading %s\n", r.options.input_name.c_str());
    case WaveCheck::no_data:
        return fatal_error(r.console, "Cannot find wave data in %s\n", r.options.input_name.c_str());
    case WaveCheck::unknown_coding:
        return fatal_error(r.console, "Cannot convert wave format %d.\n\n",
                           static_cast<int>(inspection.format));
    case WaveCheck::unsupported_bits:
        return fatal_error(r.console, "Cannot convert wave sample with %d bits.\n\n",
                           static_cast<int>(f.bits_per_sample));
    case WaveCheck::unsupported_rate:
        return fatal_error(r.console, "Cannot convert wave sample with %ld Hz.\n\n",
                           static_cast<long>(static_cast<std::int32_t>(f.sample_rate)));
    case WaveCheck::ok:
        break;
    }
    return 0;
}

int conversion_result(Run& r, ConvertStatus status)
{
    switch (status) {
    case ConvertStatus::read_error:
        return fatal_error(r.console, "Error reading %s\n", r.options.input_name.c_str());
    case ConvertStatus::write_error:
        return fatal_error(r.console, "Error writing %s\n", r.output_name.c_str());
    case ConvertStatus::ok:
        break;
    }
    return 0;
}

// The words of -t as a list: "la, al, ul, lu or sln".
std::string kind_names()
{
    const RawKindList kinds = raw_kind_list();
    std::string names;
    for (std::size_t i = 0; i < kinds.count; ++i) {
        names += i == 0 ? "" : i + 1 == kinds.count ? " or " : ", ";
        names += kinds.rows[i].name;
    }
    return names;
}

// The usage, the version (the banner has said it) or the failure that
// ended the arguments.
int arguments_end(Console& console, const Arguments& arguments, const char* program_name)
{
    const int value = static_cast<int>(arguments.refused_value);
    switch (arguments.end) {
    case ArgumentsEnd::show_usage:
        print_usage(console, program_name);
        return 0;
    case ArgumentsEnd::show_help:
        print_usage(console, program_name);
        print_more_options(console);
        return 0;
    case ArgumentsEnd::show_version:
    case ArgumentsEnd::proceed:
        return 0;
    case ArgumentsEnd::wrong_bits:
        return fatal_error(console, "Wrong quantisize value %d\n\n", value);
    case ArgumentsEnd::wrong_rate:
        return fatal_error(console, "Wrong sample frequency value %d\n\n", value);
    case ArgumentsEnd::second_input:
        return fatal_error(console, "More than one input filename\n\n");
    case ArgumentsEnd::wrong_coding:
        return fatal_error(console, "Wrong WAV coding %s, must be %s\n\n", arguments.refused_text.c_str(),
                           wave_coding_words().c_str());
    case ArgumentsEnd::wrong_kind:
        return fatal_error(console, "Wrong raw kind %s, must be %s\n\n", arguments.refused_text.c_str(),
                           kind_names().c_str());
    }
    return 0;
}

// The information line's view of a WAVE input: width and channels as the
// header states them.
WaveLine input_line(const WaveLayout& layout)
{
    WaveLine line;
    line.coding = layout.coding == SampleCoding::alaw    ? WaveLineCoding::alaw
                  : layout.coding == SampleCoding::mulaw ? WaveLineCoding::mulaw
                  : layout.coding == SampleCoding::gsm   ? WaveLineCoding::gsm
                                                         : WaveLineCoding::bits;
    line.bits = layout.format.bits_per_sample;
    line.rate = static_cast<std::int32_t>(layout.format.sample_rate);
    line.channels = layout.format.channels;
    return line;
}

// A raw output of GSM frames is made of the 16-bit levels written to
// r.gsm_out, a frame for every 160; any other goes straight to r.out.
bool open_raw_output(Run& r, const RawKind& kind)
{
    return !kind.gsm_frames || out_open_gsm(r.gsm_out, r.gsm_encoding, r.out);
}

OutStream& raw_output(Run& r, const RawKind& kind)
{
    return kind.gsm_frames ? r.gsm_out : r.out;
}

} // namespace

int run(int argc, const char* const* argv, Console& console)
{
    Run r(console);
    console.silent = false;
    console.last_percentage = 0;

    // When the audio goes to standard output, every text goes to the error
    // stream, so that standard output holds the audio alone.
    if (arguments_send_audio_to_standard_output(argc, argv)) {
        console.out = console.err;
    }
    // The banner comes before any argument is acted on, so -s cannot hide it.
    print_banner(console);
    if (argc < 2) {
        print_usage(console, argc > 0 ? argv[0] : "orvane");
        return 1;
    }
    const Arguments arguments = read_arguments(argc, argv);
    r.options = arguments.options;
    console.silent = arguments.options.silent;
    if (arguments.end != ArgumentsEnd::proceed) {
        return arguments_end(console, arguments, argv[0]);
    }
    const ConvertOptions& options = r.options;
    if (!options.has_input_name) {
        return fatal_error(console, "Missing input filename\n\n");
    }
    const char* input_name = options.input_name.c_str();
    const bool standard_input = is_standard_stream_name(options.input_name);
    const bool opened = standard_input ? in_open_standard(r.in)
                                       : !is_directory(options.input_name) && in_open(r.in, input_name);
    if (!opened) {
        return fatal_error(console, "Error opening %s\n", input_name);
    }
    std::uint64_t input_size = 0;
    const bool size_known = measure_size(r.in, standard_input, input_size);

    // A file is examined where it lies (an input that shrank under us, so
    // that a read comes up short, is taken as A-law); an input that can be
    // read only once, from what its first buffer holds, which the
    // conversion then goes on from.
    WaveDetection detection;
    if (!size_known) {
        detection = detect_stream_input(r.in);
        if (r.in.error) {
            return fatal_error(console, "Error reading %s\n", input_name);
        }
    } else if (input_size > 0) {
        detection = detect_input(r.in, input_size);
        if (r.in.error || !in_rewind(r.in)) {
            return fatal_error(console, "Error reading %s\n", input_name);
        }
    }
    const bool wave_input = detection.kind == InputKind::wave;

    // Everything that can refuse the input is settled before the output is
    // named, let alone opened, so a refused run never touches an old file.
    if (detection.kind == InputKind::other_format) {
        return fatal_error(console, "Not a raw A-law or WAVE file: %s\n", input_name);
    }
    // The raw side's kind: -t's; or else the name's on that side, -o's for
    // a WAVE input and the input's own for a raw one; or else ISDN A-law. A
    // raw input whose -o names a kind becomes that kind directly.
    const RawKind* output_kind = options.has_output_name ? raw_kind_of_name(options.output_name) : nullptr;
    const RawKind* input_kind = raw_kind_of_name(options.input_name);
    const RawKind& raw_kind = options.kind != nullptr                ? *options.kind
                              : wave_input && output_kind != nullptr ? *output_kind
                              : !wave_input && input_kind != nullptr ? *input_kind
                                                                     : isdn_alaw_kind();
    const bool raw_to_raw = !wave_input && output_kind != nullptr;
    if ((raw_kind.gsm_frames || (raw_to_raw && output_kind->gsm_frames)) && !gsm_in_build) {
        return fatal_error(console, "GSM is not in this build of the program.\n\n");
    }
    // -e's G.711 coding, or PCM of -q's width.
    const WaveCoding& coding = options.coding != nullptr && options.coding->law != CodeLaw::linear
                                   ? *options.coding
                                   : pcm_coding(options.wave_bits);
    // Raw GSM is read as the 16-bit levels it decodes to: whole frames only.
    InStream& raw_in = raw_kind.gsm_frames ? r.gsm_in : r.in;
    std::uint64_t raw_size = input_size;
    if (!wave_input && raw_kind.gsm_frames) {
        raw_size = gsm_decoded_bytes(GsmPacking::frames, size_known ? input_size : UINT64_MAX, UINT64_MAX);
        if (!in_open_gsm(r.gsm_in, r.gsm_decoding, r.in, GsmPacking::frames, UINT64_MAX, UINT64_MAX)) {
            return fatal_error(console, "Error reading %s\n", input_name);
        }
    }
    WaveInspection inspection;
    const RawPlan raw_plan = plan_raw_input(raw_kind, coding, options.wave_rate, options.g711);
    if (wave_input) {
        inspection = inspect_wave_input(r.in, detection);
        if (inspection.check != WaveCheck::ok) {
            return wave_check_failure(r, inspection);
        }
        // Without the first buffer a stream cannot go back to its samples.
        if (!size_known && !r.in.holds_start && !inspection.layout.at_data) {
            return fatal_error(console, "Error reading %s\n", input_name);
        }
        // GSM is decoded first, and from there on read as 16-bit PCM.
        if (inspection.layout.coding == SampleCoding::gsm &&
            !open_decoded_wave(r.decoded, r.in, inspection.layout, size_known ? input_size : UINT64_MAX)) {
            return fatal_error(console, "Error reading %s\n", input_name);
        }
    } else if (size_known && !raw_to_raw && !raw_input_fits_wave(raw_size, raw_plan)) {
        return fatal_error(console, "Input too large for a WAV file: %s\n", input_name);
    }

    // Standard input converts to standard output unless -o says otherwise.
    r.output_name = options.has_output_name ? options.output_name
                    : standard_input        ? options.input_name
                                            : default_output_name(options.input_name, wave_input, raw_kind);
    const char* output_name = r.output_name.c_str();
    if (same_file(options.input_name, r.output_name)) {
        return fatal_error(console, "Input and output are the same file: %s\n", output_name);
    }
    const bool standard_output = is_standard_stream_name(r.output_name);
    if (!(standard_output ? out_open_standard(r.out) : output_open(r.output_file, r.out, r.output_name))) {
        return fatal_error(console, "Error opening %s\n", output_name);
    }

    const ProgressHook progress = console_progress_hook(console);
    ConvertStatus status;
    if (wave_input) {
        print_wave_info_line(console, input_line(inspection.layout), raw_kind);
        progress_start(console);
        const bool decoded = inspection.layout.coding == SampleCoding::gsm;
        InStream& samples = decoded ? r.decoded.pcm : r.in;
        const WaveLayout& layout = decoded ? r.decoded.layout : inspection.layout;
        if (!open_raw_output(r, raw_kind)) {
            return fatal_error(console, "Error writing %s\n", output_name);
        }
        status = convert_wave_to_raw(samples, raw_output(r, raw_kind), layout,
                                     plan_wave_input(layout, raw_kind, options.g711), progress);
    } else if (raw_to_raw) {
        print_raw_to_raw_info_line(console, raw_kind, *output_kind);
        progress_start(console);
        if (!open_raw_output(r, *output_kind)) {
            return fatal_error(console, "Error writing %s\n", output_name);
        }
        status = convert_raw_to_raw(raw_in, raw_output(r, *output_kind), raw_kind, *output_kind,
                                    size_known ? raw_size : 0, progress);
    } else {
        print_raw_info_line(console, raw_kind, *raw_plan.coding, raw_plan.rate);
        progress_start(console);
        status = convert_raw_to_wave(raw_in, r.out, raw_plan, size_known ? raw_size : unknown_input_size,
                                     progress);
    }
    // Only a whole output, closed without failure, takes the name.
    if (status == ConvertStatus::ok && !output_commit(r.output_file)) {
        status = ConvertStatus::write_error;
    }
    return conversion_result(r, status);
}
