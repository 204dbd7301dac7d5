#include "convert/alaw_to_wav.h"

#include "codes/code_expansion.h"
#include "codes/g711.h"
#include "rate/rate_up.h"
#include "stream/byte_order.h"

// The loops copy a code's whole repeated run and step on by its samples.
static_assert(expansion_slack <= out_overrun, "the output room's overrun must take a code's whole run");

namespace {

// Codes taken from the input at once by the interpolating stage.
constexpr std::size_t codes_at_once = 1024;
constexpr std::size_t interpolated_room = rate_up_room(codes_at_once) > rate_up_tail_room
                                              ? rate_up_room(codes_at_once)
                                              : rate_up_tail_room;
// What one push gives must fit the output buffer at its smallest, 16-bit.
static_assert(2 * interpolated_room <= out_first_buffer_size, "a push's samples must fit the output buffer");

// The repeat stage: the sample bytes of each code, copied after the
// pattern, come from one table per run. Returns the sample bytes written.
std::uint64_t expand_repeated(InStream& in, OutStream& out, const AlawPlan& plan, std::uint64_t input_size,
                              const ProgressHook& progress)
{
    const CodeExpansion expansion = init_code_expansion(plan, input_size);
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

// Writes count 16-bit values as samples of the plan's width.
std::size_t put_samples(OutStream& out, const AlawPlan& plan, const std::int16_t* values, std::size_t count)
{
    const std::size_t width = plan.bits == 8 ? 1 : 2;
    const OutRoom room = out_room(out, count * width);
    if (width == 2) {
        for (std::size_t i = 0; i < count; ++i) {
            store_u16_le(room.bytes + 2 * i, static_cast<std::uint16_t>(values[i]));
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            room.bytes[i] = nearest_eight_bit(values[i]);
        }
    }
    out_commit(out, count * width);
    return count * width;
}

// The interpolating stage: each code's G.711 level through the band-limited
// interpolator, then each output to the writer. Returns the sample bytes
// written.
std::uint64_t expand_interpolated(InStream& in, OutStream& out, const AlawPlan& plan,
                                  std::uint64_t input_size, const ProgressHook& progress)
{
    const std::int16_t* level_of = g711_tables().line_code_level;
    RateUp interpolator = init_rate_up(static_cast<std::uint32_t>(plan.rate));
    std::int16_t levels[codes_at_once];
    std::int16_t outputs[interpolated_room];
    std::uint64_t codes_read = 0;
    std::uint64_t bytes_written = 0;
    PercentStep step = percent_start(input_size);

    while (!out.error) {
        InWindow codes = in_window(in);
        if (codes.size == 0) {
            if (!in_fill(in)) {
                break;
            }
            codes = in_window(in);
        }
        std::size_t count = codes.size < codes_at_once ? codes.size : codes_at_once;
        if (count > step.next - codes_read) {
            count = static_cast<std::size_t>(step.next - codes_read);
        }
        for (std::size_t i = 0; i < count; ++i) {
            levels[i] = level_of[codes.bytes[i]];
        }
        in_consume(in, count);
        codes_read += count;
        bytes_written += put_samples(out, plan, outputs, rate_up_push(interpolator, levels, count, outputs));
        if (codes_read >= step.next) {
            report_progress(progress, percent_at(step, codes_read));
        }
    }
    bytes_written += put_samples(out, plan, outputs, rate_up_finish(interpolator, outputs));
    return bytes_written;
}

} // namespace

bool alaw_input_fits_wave(std::uint64_t input_size, const AlawPlan& plan)
{
    const std::uint64_t block_align = plan.bits == 8 ? 1 : 2;
    return wave_samples_for_codes(plan, input_size) * block_align + 36 <= 0xFFFFFFFFu;
}

WaveHeader provisional_wave_header(const AlawPlan& plan, std::uint64_t input_size)
{
    WaveHeader header = init_wave_header(plan.bits, static_cast<std::uint32_t>(plan.rate));
    set_wave_sizes(header, static_cast<std::uint32_t>(input_size));
    return header;
}

WaveHeader stream_wave_header(const AlawPlan& plan, std::uint64_t input_size)
{
    WaveHeader header = init_wave_header(plan.bits, static_cast<std::uint32_t>(plan.rate));
    if (input_size == unknown_input_size) {
        header.data_size = 0xFFFFFFFFu;
        header.riff_size = 0xFFFFFFFFu;
    } else {
        set_wave_sizes(header, static_cast<std::uint32_t>(wave_samples_for_codes(plan, input_size)));
    }
    return header;
}

ConvertStatus convert_alaw_to_wav(InStream& in, OutStream& out, const AlawPlan& plan,
                                  std::uint64_t input_size, const ProgressHook& progress)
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

    const std::uint64_t bytes_written = plan.stage == OutputStage::rate_up
                                            ? expand_interpolated(in, out, plan, known_size, progress)
                                            : expand_repeated(in, out, plan, known_size, progress);

    const std::uint64_t samples_written = bytes_written / (plan.bits == 8 ? 1 : 2);
    WaveHeader final_header = provisional;
    const bool fits = bytes_written + 36 <= 0xFFFFFFFFu;
    set_wave_sizes(final_header, static_cast<std::uint32_t>(samples_written));

    // When the sizes already stand right (8000 Hz, every code read) there is
    // nothing to rewrite. A header that says "up to the end" is right for
    // an output that cannot seek whatever came.
    const bool open_ended = streamed && !size_known;
    if (!open_ended && (final_header.data_size != provisional.data_size ||
                        final_header.riff_size != provisional.riff_size)) {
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
