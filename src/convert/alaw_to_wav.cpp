#include "alaw_to_wav.h"

#include "alaw/alaw_tables.h"

#include <cstring>

namespace {

struct RepeatPattern {
    int phases;
    unsigned char copies[8];
};

// Copies written per code, phase by phase: 11 samples for every cycle.
RepeatPattern repeat_pattern(std::int32_t rate)
{
    switch (rate) {
    case 11025:
        return {8, {1, 2, 1, 1, 2, 1, 2, 1}};
    case 22050:
        return {4, {3, 3, 2, 3}};
    case 44100:
        return {2, {5, 6}};
    default:
        return {1, {1}};
    }
}

// Most bytes one code can turn into: six 16-bit copies.
constexpr std::size_t max_bytes_per_code = 12;

} // namespace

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

WaveHeader provisional_wave_header(const ConvertOptions& options, std::uint64_t input_size)
{
    WaveHeader header = init_wave_header(options.wave_bits, static_cast<std::uint32_t>(options.wave_rate));
    set_wave_sizes(header, static_cast<std::uint32_t>(input_size));
    return header;
}

ConvertStatus convert_alaw_to_wav(InStream& in, OutStream& out, const ConvertOptions& options,
                                  std::uint64_t input_size, const ProgressHook& progress)
{
    const WaveHeader provisional = provisional_wave_header(options, input_size);
    write_wave_header(out, provisional);

    // The sample bytes of every code, formed once: the level's high byte at
    // 8 bits, and 0x8000 - level, low byte first, at 16 bits (the two widths
    // come out with opposite polarity, as the files have always had it).
    const ALawTables& tables = alaw_tables();
    const bool wide = options.wave_bits != 8;
    const std::size_t width = wide ? 2 : 1;
    unsigned char sample_bytes[256][2];
    for (int code = 0; code < 256; ++code) {
        const std::uint16_t level = tables.decode_table[code];
        if (wide) {
            const std::uint16_t sample = static_cast<std::uint16_t>(0x8000u - level);
            sample_bytes[code][0] = static_cast<unsigned char>(sample & 0xFF);
            sample_bytes[code][1] = static_cast<unsigned char>(sample >> 8);
        } else {
            sample_bytes[code][0] = static_cast<unsigned char>(level >> 8);
            sample_bytes[code][1] = 0;
        }
    }

    const RepeatPattern pattern = repeat_pattern(options.wave_rate);
    int phase = 0;
    std::uint64_t codes_read = 0;
    std::uint64_t samples_written = 0;
    PercentStep step = percent_start(input_size);

    for (;;) {
        if (in.position == in.length) {
            if (out.error || !in_fill(in)) {
                break;
            }
        }
        std::size_t count = in.length - in.position;
        if (count > step.next - codes_read) {
            count = static_cast<std::size_t>(step.next - codes_read);
        }
        if (count > stream_buffer_size / max_bytes_per_code) {
            count = stream_buffer_size / max_bytes_per_code;
        }
        if (stream_buffer_size - out.length < count * max_bytes_per_code) {
            out_flush(out);
        }

        const unsigned char* codes = in.buffer.get() + in.position;
        unsigned char* o = out.buffer.get() + out.length;
        if (pattern.phases == 1) {
            if (wide) {
                for (std::size_t i = 0; i < count; ++i) {
                    std::memcpy(o, sample_bytes[codes[i]], 2);
                    o += 2;
                }
            } else {
                for (std::size_t i = 0; i < count; ++i) {
                    *o++ = sample_bytes[codes[i]][0];
                }
            }
            samples_written += count;
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                const unsigned char* sample = sample_bytes[codes[i]];
                const int copies = pattern.copies[phase];
                for (int c = 0; c < copies; ++c) {
                    std::memcpy(o, sample, width);
                    o += width;
                }
                samples_written += static_cast<std::uint64_t>(copies);
                phase = phase + 1 == pattern.phases ? 0 : phase + 1;
            }
        }
        out.length = static_cast<std::size_t>(o - out.buffer.get());
        in.position += count;
        codes_read += count;
        if (codes_read >= step.next) {
            report_progress(progress, percent_at(step, codes_read));
        }
    }
    in.eof = true;

    WaveHeader final_header = provisional;
    const bool fits = samples_written * provisional.block_align + 36 <= 0xFFFFFFFFu;
    set_wave_sizes(final_header, static_cast<std::uint32_t>(samples_written));

    // When the sizes already stand right (8000 Hz, every code read) there is
    // nothing to rewrite, so an output that cannot seek, a pipe, still works.
    unsigned char before[wave_header_bytes];
    unsigned char after[wave_header_bytes];
    format_wave_header(provisional, before);
    format_wave_header(final_header, after);
    if (std::memcmp(before, after, wave_header_bytes) != 0) {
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
