#include "convert/wav_to_alaw.h"

#include "alaw/alaw_tables.h"
#include "convert/sample_source.h"

namespace {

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
    const std::uint8_t* encode = alaw_tables().encode_table;
    // Four codes a round, so that the loop's own compare and jump, whose
    // cost varies with where the code happens to lie, weigh less.
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        codes[i] = encode[codes[i]];
        codes[i + 1] = encode[codes[i + 1]];
        codes[i + 2] = encode[codes[i + 2]];
        codes[i + 3] = encode[codes[i + 3]];
    }
    for (; i < n; ++i) {
        codes[i] = encode[codes[i]];
    }
    return n;
}

ConvertStatus convert_wav_to_alaw(InStream& in, OutStream& out, const WaveLayout& layout,
                                  const ProgressHook& progress)
{
    if (!in_seek(in, layout.data_offset) && in.error) {
        out_close(out);
        return ConvertStatus::read_error;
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
