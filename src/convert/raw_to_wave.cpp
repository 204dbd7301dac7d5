#include "convert/raw_to_wave.h"

#include "convert/code_expansion.h"
#include "convert/raw_levels.h"
#include "convert/raw_to_raw.h"
#include "rate/rate_up.h"

// The loops copy a code's whole repeated run and step on by its samples.
static_assert(expansion_slack <= out_overrun, "the output room's overrun must take a code's whole run");

namespace {

// Units taken from the input at once by the level stage.
constexpr std::size_t codes_at_once = 1024;
constexpr std::size_t interpolated_room = rate_up_room(codes_at_once) > rate_up_tail_room
                                              ? rate_up_room(codes_at_once)
                                              : rate_up_tail_room;
// What one push gives must fit the output buffer at its smallest, 16-bit.
static_assert(2 * interpolated_room <= out_first_buffer_size, "a push's samples must fit the output buffer");

// The repeat stage: the sample bytes of each code, copied after the
// pattern, come from one table per run. Returns the sample bytes written.
std::uint64_t expand_repeated(InStream& in, OutStream& out, const RawPlan& plan, std::uint64_t input_size,
                              const ProgressHook& progress)
{
    const CodeExpansion expansion =
        init_code_expansion(*plan.kind, *plan.coding, plan.levels, plan.rate, input_size);
    const std::size_t most = most_bytes_per_code(expansion);
    int phase = 0;
    std::uint64_t codes_read = 0;
    std::uint64_t bytes_written = 0;
    PercentStep step = percent_start(input_size);

    for (;;) {
        InWindow codes = in_window(in);
        if (codes.size == 0) {
            if (out.error || !in_fill(in)) {
                break;
            }
            codes = in_window(in);
        }
        std::size_t count = codes.size;
        if (count > step.next - codes_read) {
            count = static_cast<std::size_t>(step.next - codes_read);
        }
        // As many codes as the output buffer takes, so that it goes to the
        // file whole.
        const OutRoom room = out_room(out, most);
        if (count > room.size / most) {
            count = room.size / most;
        }

        const unsigned char* const end = expand_codes(expansion, codes.bytes, count, phase, room.bytes);
        const std::size_t sample_bytes = static_cast<std::size_t>(end - room.bytes);
        out_commit(out, sample_bytes);
        bytes_written += sample_bytes;
        in_consume(in, count);
        codes_read += count;
        if (codes_read >= step.next) {
            report_progress(progress, percent_at(step, codes_read));
        }
    }
    return bytes_written;
}

// Writes count 16-bit levels as samples of the plan's coding.
std::size_t put_samples(OutStream& out, const WaveCoding& coding, const std::int16_t* levels,
                        std::size_t count)
{
    const std::size_t bytes = count * coding.block_align;
    const OutRoom room = out_room(out, bytes);
    coding.from_levels(levels, count, room.bytes);
    out_commit(out, bytes);
    return bytes;
}

// The level stage: each unit's G.711 levels, through the band-limited
// interpolator above 8000 Hz, then each level to the coding's writer. A
// unit that the input cuts short is dropped. Returns the sample bytes
// written.
std::uint64_t expand_levels(InStream& in, OutStream& out, const RawPlan& plan, std::uint64_t input_size,
                            const ProgressHook& progress)
{
    const RawKind& kind = *plan.kind;
    const WaveCoding& coding = *plan.coding;
    const bool interpolated = plan.stage == OutputStage::rate_up;
    RateUp interpolator;
    if (interpolated) {
        interpolator = init_rate_up(static_cast<std::uint32_t>(plan.rate));
    }
    std::int16_t levels[codes_at_once];
    std::int16_t outputs[interpolated_room];
    std::uint64_t bytes_written = 0;
    RawLevels reader = start_raw_levels(kind, input_size);

    while (!out.error) {
        const std::size_t count = read_raw_levels(in, reader, levels, codes_at_once);
        if (count == 0) {
            break;
        }
        bytes_written += interpolated ? put_samples(out, coding, outputs,
                                                    rate_up_push(interpolator, levels, count, outputs))
                                      : put_samples(out, coding, levels, count);
        report_raw_progress(reader, progress);
    }
    // The bytes of a unit cut short reach the end of a whole input.
    report_raw_progress(reader, progress);
    if (interpolated) {
        bytes_written += put_samples(out, coding, outputs, rate_up_finish(interpolator, outputs));
    }
    return bytes_written;
}

} // namespace

bool raw_input_fits_wave(std::uint64_t input_size, const RawPlan& plan)
{
    const WaveHeader header = init_wave_header(*plan.coding, static_cast<std::uint32_t>(plan.rate));
    return wave_sizes_fit(header, wave_samples_for_units(plan, input_size / plan.kind->unit_bytes));
}

WaveHeader provisional_wave_header(const RawPlan& plan, std::uint64_t input_size)
{
    WaveHeader header = init_wave_header(*plan.coding, static_cast<std::uint32_t>(plan.rate));
    set_wave_sizes(header, static_cast<std::uint32_t>(input_size / plan.kind->unit_bytes));
    return header;
}

WaveHeader stream_wave_header(const RawPlan& plan, std::uint64_t input_size)
{
    WaveHeader header = init_wave_header(*plan.coding, static_cast<std::uint32_t>(plan.rate));
    if (input_size == unknown_input_size) {
        set_open_ended_sizes(header);
    } else {
        set_wave_sizes(header, static_cast<std::uint32_t>(
                                   wave_samples_for_units(plan, input_size / plan.kind->unit_bytes)));
    }
    return header;
}

ConvertStatus convert_raw_to_wave(InStream& in, OutStream& out, const RawPlan& plan, std::uint64_t input_size,
                                  const ProgressHook& progress)
{
    const bool size_known = input_size != unknown_input_size;
    // A file gets its header rewritten at the end, as before; only an
    // output that cannot seek (a pipe, standard output) needs to be asked.
    const bool streamed = !out_can_seek(out);
    // An input of unknown size counts as an empty one for the tables, and
    // keeps the display at 0.
    const std::uint64_t known_size = size_known ? input_size : 0;
    const WaveHeader provisional =
        streamed ? stream_wave_header(plan, input_size) : provisional_wave_header(plan, known_size);
    write_wave_header(out, provisional);

    // Codes into a coding of codes at 8000 Hz are carried as they come; the
    // tables of the repeat stage serve the other kinds of one byte a unit.
    const bool carried = plan.levels == Levels::g711 && plan.rate == 8000 &&
                         plan.kind->law != CodeLaw::linear && plan.coding->law != CodeLaw::linear;
    const bool repeated = plan.stage == OutputStage::repeat && plan.kind->unit_bytes == 1;
    const std::uint64_t bytes_written =
        carried
            ? carry_raw_codes(
                  in, out, init_code_carrier(plan.kind->law, plan.kind->line_order, plan.coding->law, false),
                  known_size, progress)
        : repeated ? expand_repeated(in, out, plan, known_size, progress)
                   : expand_levels(in, out, plan, known_size, progress);

    const std::uint64_t samples_written = bytes_written / plan.coding->block_align;
    WaveHeader final_header = provisional;
    const bool fits = wave_sizes_fit(final_header, samples_written);
    set_wave_sizes(final_header, static_cast<std::uint32_t>(samples_written));

    // When the sizes already stand right (8000 Hz, every code read) there is
    // nothing to rewrite. A header that says "up to the end" is right for
    // an output that cannot seek whatever came.
    const bool open_ended = streamed && !size_known;
    if (!open_ended &&
        (final_header.data_size != provisional.data_size || final_header.riff_size != provisional.riff_size ||
         final_header.fact_samples != provisional.fact_samples)) {
        // An input that grew past the format's limit while we read it leaves
        // no header that could describe it.
        if (!fits || !out_rewind(out)) {
            out.error = true;
        } else {
            write_wave_header(out, final_header);
        }
    }
    const bool written = out_close(out);
    if (in.error) {
        return ConvertStatus::read_error;
    }
    return written ? ConvertStatus::ok : ConvertStatus::write_error;
}
