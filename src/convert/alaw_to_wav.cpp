#include "convert/alaw_to_wav.h"

#include "convert/code_expansion.h"

// The loops copy a code's whole repeated run and step on by its samples.
static_assert(expansion_slack <= out_overrun, "the output room's overrun must take a code's whole run");

std::uint64_t wave_samples_for_codes(std::uint64_t codes, std::int32_t rate)
{
    const RepeatPattern pattern = repeat_pattern(rate);
    std::uint64_t samples = (codes / pattern.phases) * 11;
    if (pattern.phases == 1) {
        return codes;
    }
    for (std::uint64_t phase = 0; phase < codes % pattern.phases; ++phase) {
        samples += pattern.copies[phase];
    }
    return samples;
}

bool alaw_input_fits_wave(std::uint64_t input_size, std::int32_t bits, std::int32_t rate)
{
    const std::uint64_t block_align = bits == 8 ? 1 : 2;
    return wave_samples_for_codes(input_size, rate) * block_align + 36 <= 0xFFFFFFFFu;
}

WaveHeader provisional_wave_header(std::int32_t bits, std::int32_t rate, std::uint64_t input_size)
{
    WaveHeader header = init_wave_header(bits, static_cast<std::uint32_t>(rate));
    set_wave_sizes(header, static_cast<std::uint32_t>(input_size));
    return header;
}

WaveHeader stream_wave_header(std::int32_t bits, std::int32_t rate, std::uint64_t input_size)
{
    WaveHeader header = init_wave_header(bits, static_cast<std::uint32_t>(rate));
    if (input_size == unknown_input_size) {
        header.data_size = 0xFFFFFFFFu;
        header.riff_size = 0xFFFFFFFFu;
    } else {
        set_wave_sizes(header, static_cast<std::uint32_t>(wave_samples_for_codes(input_size, rate)));
    }
    return header;
}

ConvertStatus convert_alaw_to_wav(InStream& in, OutStream& out, std::int32_t bits, std::int32_t rate,
                                  std::uint64_t input_size, const ProgressHook& progress)
{
    const bool size_known = input_size != unknown_input_size;
    // A file gets its header rewritten at the end, as before; only an
    // output that cannot seek (a pipe, standard output) needs to be asked.
    const bool streamed = !out_can_seek(out);
    const WaveHeader provisional = streamed
                                       ? stream_wave_header(bits, rate, input_size)
                                       : provisional_wave_header(bits, rate, size_known ? input_size : 0);
    write_wave_header(out, provisional);

    // An input of unknown size counts as an empty one for the tables, and
    // keeps the display at 0.
    const std::uint64_t known_size = size_known ? input_size : 0;
    const CodeExpansion expansion = init_code_expansion(bits, rate, known_size);
    const std::size_t most = most_bytes_per_code(expansion);
    int phase = 0;
    std::uint64_t codes_read = 0;
    std::uint64_t bytes_written = 0; // sample bytes handed to the output buffer
    PercentStep step = percent_start(known_size);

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

    const std::uint64_t samples_written = bytes_written / expansion.width;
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
