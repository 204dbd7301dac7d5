#include "alaw_to_wav.h"

#include "alaw/alaw_tables.h"
#include "convert/byte_order.h"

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

// The most bytes that one code turns into at this width and rate.
std::size_t most_bytes_per_code(const CodeExpansion& expansion)
{
    std::size_t most = 0;
    for (int phase = 0; phase < expansion.phases; ++phase) {
        if (expansion.advance[phase] > most) {
            most = expansion.advance[phase];
        }
    }
    return most;
}

unsigned char* expand_code(const CodeExpansion& expansion, unsigned char code, int& phase, unsigned char* out)
{
    std::memcpy(out, expansion.repeated[code], expansion_slack);
    out += expansion.advance[phase];
    phase = phase + 1 == expansion.phases ? 0 : phase + 1;
    return out;
}

// Whole cycles from phase 0. Called with the number of phases as a
// constant, so that the compiler can lay out every phase's step in turn.
inline unsigned char* expand_cycles(const CodeExpansion& expansion, const unsigned char* codes,
                                    std::size_t cycles, int phases, unsigned char* out)
{
    for (std::size_t c = 0; c < cycles; ++c, codes += phases) {
        for (int p = 0; p < phases; ++p) {
            std::memcpy(out, expansion.repeated[codes[p]], expansion_slack);
            out += expansion.advance[p];
        }
    }
    return out;
}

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

CodeExpansion init_code_expansion(std::int32_t bits, std::int32_t rate, std::uint64_t codes)
{
    CodeExpansion expansion;
    const RepeatPattern pattern = repeat_pattern(rate);
    expansion.width = bits == 8 ? 1 : 2;
    expansion.phases = pattern.phases;
    for (int phase = 0; phase < pattern.phases; ++phase) {
        expansion.advance[phase] = static_cast<unsigned char>(pattern.copies[phase] * expansion.width);
    }

    // The sample bytes of every code: the level's high byte at 8 bits, and
    // 0x8000 - level, low byte first, at 16 bits (the two widths come out
    // with opposite polarity, as the files have always had it).
    const ALawTables& tables = alaw_tables();
    for (int code = 0; code < 256; ++code) {
        const std::uint16_t level = tables.decode_table[code];
        unsigned char* bytes = expansion.sample[code];
        if (expansion.width == 2) {
            store_u16_le(bytes, static_cast<std::uint16_t>(0x8000u - level));
        } else {
            bytes[0] = static_cast<unsigned char>(level >> 8);
        }
        // The repeated runs serve the higher rates only.
        for (std::size_t i = 0; expansion.phases > 1 && i < expansion_slack; ++i) {
            expansion.repeated[code][i] = bytes[i % expansion.width];
        }
    }
    if (expansion.width == 1 && expansion.phases == 1 && codes >= pair_table_min_codes) {
        expansion.pairs.resize(2 * 256 * 256);
        // Indexed by two codes read together as one 16-bit number of the
        // host's own byte order, so the loop needs no shifts to form it.
        for (int first = 0; first < 256; ++first) {
            for (int second = 0; second < 256; ++second) {
                const unsigned char two[2] = {static_cast<unsigned char>(first),
                                              static_cast<unsigned char>(second)};
                std::uint16_t index = 0;
                std::memcpy(&index, two, 2);
                expansion.pairs[2 * index] = expansion.sample[first][0];
                expansion.pairs[2 * index + 1] = expansion.sample[second][0];
            }
        }
    }
    return expansion;
}

unsigned char* expand_codes(const CodeExpansion& expansion, const unsigned char* codes, std::size_t count,
                            int& phase, unsigned char* out)
{
    if (expansion.phases == 1) {
        // Four codes a round, so that the loop's own compare and jump,
        // whose cost varies with where the code happens to lie, weigh less.
        const unsigned char(*sample)[2] = expansion.sample;
        const std::size_t width = expansion.width;
        std::size_t i = 0;
        if (width == 2) {
            for (; i + 4 <= count; i += 4, out += 8) {
                std::memcpy(out, sample[codes[i]], 2);
                std::memcpy(out + 2, sample[codes[i + 1]], 2);
                std::memcpy(out + 4, sample[codes[i + 2]], 2);
                std::memcpy(out + 6, sample[codes[i + 3]], 2);
            }
        } else if (!expansion.pairs.empty()) {
            const unsigned char* pairs = expansion.pairs.data();
            for (; i + 8 <= count; i += 8, out += 8) {
                std::uint16_t two[4];
                std::memcpy(two, codes + i, 8);
                std::memcpy(out, pairs + 2 * two[0], 2);
                std::memcpy(out + 2, pairs + 2 * two[1], 2);
                std::memcpy(out + 4, pairs + 2 * two[2], 2);
                std::memcpy(out + 6, pairs + 2 * two[3], 2);
            }
        } else {
            for (; i + 4 <= count; i += 4, out += 4) {
                out[0] = sample[codes[i]][0];
                out[1] = sample[codes[i + 1]][0];
                out[2] = sample[codes[i + 2]][0];
                out[3] = sample[codes[i + 3]][0];
            }
        }
        for (; i < count; ++i, out += width) {
            std::memcpy(out, sample[codes[i]], width);
        }
        return out;
    }
    // A fixed copy of the whole repeated run, and then a step by as many
    // bytes as the phase calls for: the surplus is overwritten by the next
    // code or lies past the end that is returned. Whole cycles of the
    // pattern go through expand_cycles, the codes around them one by one.
    int p = phase;
    std::size_t i = 0;
    for (; i < count && p != 0; ++i) {
        out = expand_code(expansion, codes[i], p, out);
    }
    const std::size_t cycles = (count - i) / static_cast<std::size_t>(expansion.phases);
    switch (expansion.phases) {
    case 2:
        out = expand_cycles(expansion, codes + i, cycles, 2, out);
        break;
    case 4:
        out = expand_cycles(expansion, codes + i, cycles, 4, out);
        break;
    default:
        out = expand_cycles(expansion, codes + i, cycles, 8, out);
        break;
    }
    i += cycles * static_cast<std::size_t>(expansion.phases);
    for (; i < count; ++i) {
        out = expand_code(expansion, codes[i], p, out);
    }
    phase = p;
    return out;
}

ConvertStatus convert_alaw_to_wav(InStream& in, OutStream& out, const ConvertOptions& options,
                                  std::uint64_t input_size, const ProgressHook& progress)
{
    const WaveHeader provisional = provisional_wave_header(options, input_size);
    write_wave_header(out, provisional);

    const CodeExpansion expansion = init_code_expansion(options.wave_bits, options.wave_rate, input_size);
    const std::size_t most = most_bytes_per_code(expansion);
    int phase = 0;
    std::uint64_t codes_read = 0;
    std::uint64_t bytes_written = 0; // sample bytes handed to the output buffer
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
        // As many codes as the output buffer takes, so that it goes to the
        // file whole.
        if (out.capacity - out.length < expansion_slack + most) {
            out_flush(out);
        }
        const std::size_t room = (out.capacity - out.length - expansion_slack) / most;
        if (count > room) {
            count = room;
        }

        unsigned char* const o = out.buffer.get() + out.length;
        unsigned char* const end = expand_codes(expansion, in.buffer.get() + in.position, count, phase, o);
        out.length += static_cast<std::size_t>(end - o);
        bytes_written += static_cast<std::uint64_t>(end - o);
        in.position += count;
        codes_read += count;
        if (codes_read >= step.next) {
            report_progress(progress, percent_at(step, codes_read));
        }
    }
    in.eof = true;

    const std::uint64_t samples_written = bytes_written / expansion.width;
    WaveHeader final_header = provisional;
    const bool fits = bytes_written + 36 <= 0xFFFFFFFFu;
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
