#include "convert/wav_to_alaw.h"

#include "alaw/alaw_tables.h"
#include "convert/decimator.h"
#include "convert/sample_source.h"

namespace {

// Frames whose means go to the decimator at once: its own chunk, so that
// one push fills its first stage once.
constexpr std::size_t frames_at_once = decimator_chunk;

// Each filtered value goes on as a frame's value does at 8000 Hz: as an
// 8-bit value through the code table.
void encode_filtered(const std::int16_t* filtered, std::size_t count, OutStream& out)
{
    const std::uint8_t* encode = alaw_tables().encode_table;
    const OutRoom room = out_room(out, count);
    for (std::size_t i = 0; i < count; ++i) {
        room.bytes[i] = encode[value_of_16bit(filtered[i])];
    }
    out_commit(out, count);
}

// The rates above 8000 Hz that are not the box filter's: every whole frame
// of the data is reduced to its 16-bit mean and goes through the low-pass
// decimator, which gives floor(N * 8000 / rate) values for N frames. A
// frame that the data or the input cuts short is not pushed; its bytes
// still count for the percentage, which so reaches 100 when the file holds
// the whole data chunk.
ConvertStatus convert_decimated(InStream& in, OutStream& out, const WaveLayout& layout,
                                const ProgressHook& progress)
{
    const SampleSource source = init_sample_source(layout);
    Decimator decimator = init_decimator(layout.format.sample_rate);
    std::int16_t means[frames_at_once];
    // decimator_room(frames_at_once), and enough for decimator_finish.
    std::int16_t filtered[frames_at_once / 3 * 2 + 2 + decimator_tail_room];
    const std::uint64_t frame_bytes = source.frame_bytes;
    const std::uint64_t data_size = layout.data_size;
    std::uint64_t consumed_bytes = 0;
    PercentStep step = percent_start(data_size);

    while (consumed_bytes < data_size && !in.eof && !in.error && !out.error) {
        const std::uint64_t limit = (data_size < step.next ? data_size : step.next) - consumed_bytes;
        const InWindow window = in_window(in);
        std::uint64_t count = (window.size < limit ? window.size : limit) / frame_bytes;
        count = count < frames_at_once ? count : frames_at_once;
        if (count > 0) {
            frame_means(source, window.bytes, static_cast<std::size_t>(count), means);
            in_consume(in, static_cast<std::size_t>(count * frame_bytes));
            consumed_bytes += count * frame_bytes;
        } else if (data_size - consumed_bytes < frame_bytes) {
            // The data ends inside a frame.
            consumed_bytes += in_skip(in, data_size - consumed_bytes);
            break;
        } else if (read_frame_mean(source, in, means[0], consumed_bytes)) {
            // A frame around a refill, or one that a percentage step ends in.
            count = 1;
        }
        encode_filtered(filtered, decimator_push(decimator, means, static_cast<std::size_t>(count), filtered),
                        out);
        if (consumed_bytes >= step.next) {
            report_progress(progress, percent_at(step, consumed_bytes));
        }
    }
    if (consumed_bytes >= step.next) {
        report_progress(progress, percent_at(step, consumed_bytes));
    }
    encode_filtered(filtered, decimator_finish(decimator, filtered), out);

    const bool written = out_close(out);
    if (in.error) {
        return ConvertStatus::read_error;
    }
    return written ? ConvertStatus::ok : ConvertStatus::write_error;
}

// Whole blocks (a frame at 8000 Hz, a window of 11 frames above) that sit in
// the input buffer are converted in one pass, as long as every one of them
// leaves consumed_bytes below limit: then every value they yield is written
// and no percentage can change before the last. A block that straddles a
// refill, meets the end of the input or reaches the limit is left to
// next_reduced_sample.
std::size_t convert_buffered_blocks(SampleSource& source, InStream& in, OutStream& out, std::uint64_t limit,
                                    std::uint64_t& consumed_bytes)
{
    if (source.reduction_phase != 0 || limit == 0) {
        return 0;
    }
    const std::uint64_t block_bytes = static_cast<std::uint64_t>(block_frames(source)) * source.frame_bytes;
    const InWindow frames = in_window(in);
    std::uint64_t count = frames.size / block_bytes;
    if (count > (limit - 1) / block_bytes) {
        count = (limit - 1) / block_bytes;
    }
    if (count == 0) {
        return 0;
    }
    // No more codes than the output buffer takes.
    const std::size_t phases = static_cast<std::size_t>(source.phases);
    const OutRoom room = out_room(out, phases);
    if (count > room.size / phases) {
        count = room.size / phases;
    }
    const std::size_t n = static_cast<std::size_t>(count);
    out_commit(out, encode_blocks(source, frames.bytes, n, room.bytes));
    in_consume(in, static_cast<std::size_t>(count * block_bytes));
    consumed_bytes += count * block_bytes;
    return n;
}

} // namespace

std::size_t encode_blocks(SampleSource& source, const unsigned char* frames, std::size_t count,
                          unsigned char* codes)
{
    reduce_blocks(source, frames, count, codes);
    const std::size_t n = count * static_cast<std::size_t>(source.phases);
    if (source.carried != nullptr) {
        return n; // line codes already
    }
    translate_bytes(codes, n, alaw_tables().encode_table, codes);
    return n;
}

ConvertStatus convert_wav_to_alaw(InStream& in, OutStream& out, const WaveLayout& layout,
                                  const ProgressHook& progress)
{
    if (!in_seek(in, layout.data_offset) && in.error) {
        out_close(out);
        return ConvertStatus::read_error;
    }

    if (decimator_accepts(layout.format.sample_rate)) {
        return convert_decimated(in, out, layout, progress);
    }

    SampleSource source = init_sample_source(layout);
    const std::uint8_t* encode = alaw_tables().encode_table;
    const std::uint64_t data_size = layout.data_size;
    std::uint64_t consumed_bytes = 0;
    PercentStep step = percent_start(data_size);

    while (consumed_bytes < data_size && !in.eof && !in.error && !out.error) {
        const std::uint64_t limit = (data_size < step.next ? data_size : step.next) - consumed_bytes;
        if (convert_buffered_blocks(source, in, out, limit, consumed_bytes) == 0) {
            const unsigned char value = next_reduced_sample(source, in, consumed_bytes);
            out_put(out, source.carried != nullptr ? value : encode[value]);
        }
        if (consumed_bytes >= step.next) {
            report_progress(progress, percent_at(step, consumed_bytes));
        }
    }

    const bool written = out_close(out);
    if (in.error) {
        return ConvertStatus::read_error;
    }
    return written ? ConvertStatus::ok : ConvertStatus::write_error;
}
