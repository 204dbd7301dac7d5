#include "wav_to_alaw.h"

#include "alaw/alaw_tables.h"
#include "sample_source.h"

namespace {

bool seek_to_data(InStream& in, std::uint64_t offset)
{
    return in_rewind(in) && in_skip(in, offset) == offset;
}

// The 8000 Hz case takes one frame per code, so whole runs of frames that
// sit in the input buffer are converted in one pass; anything else (a frame
// that straddles a refill, the end of the input) goes through read_frame.
std::size_t convert_buffered_frames(SampleSource& source, InStream& in, OutStream& out,
                                    std::uint64_t frames_wanted, std::uint64_t& consumed_bytes)
{
    constexpr std::size_t chunk = 4096;
    std::uint64_t count = in_buffered(in) / source.frame_bytes;
    if (count > frames_wanted) {
        count = frames_wanted;
    }
    if (count > chunk) {
        count = chunk;
    }
    if (count == 0) {
        return 0;
    }
    if (stream_buffer_size - out.length < count) {
        out_flush(out);
    }
    unsigned char values[chunk];
    const std::size_t n = static_cast<std::size_t>(count);
    decode_frames(source, in.buffer.get() + in.position, n, values);
    const std::uint8_t* encode = alaw_tables().encode_table;
    unsigned char* o = out.buffer.get() + out.length;
    for (std::size_t i = 0; i < n; ++i) {
        o[i] = encode[values[i]];
    }
    out.length += n;
    in.position += n * source.frame_bytes;
    consumed_bytes += static_cast<std::uint64_t>(n) * source.frame_bytes;
    source.last_frame_value = values[n - 1];
    return n;
}

} // namespace

ConvertStatus convert_wav_to_alaw(InStream& in, OutStream& out, const WaveLayout& layout,
                                  const ProgressHook& progress)
{
    if (!seek_to_data(in, layout.data_offset) && in.error) {
        out_close(out);
        return ConvertStatus::read_error;
    }

    SampleSource source = init_sample_source(layout);
    const std::uint8_t* encode = alaw_tables().encode_table;
    const std::uint64_t data_size = layout.data_size;
    std::uint64_t consumed_bytes = 0;
    PercentStep step = percent_start(data_size);

    while (consumed_bytes < data_size && !in.eof && !in.error && !out.error) {
        if (source.phases == 1) {
            // Frames until the data is used up or the percentage may move;
            // the test before every code then holds for all of them.
            const std::uint64_t limit = (data_size < step.next ? data_size : step.next) - consumed_bytes;
            const std::uint64_t frames = (limit + source.frame_bytes - 1) / source.frame_bytes;
            if (convert_buffered_frames(source, in, out, frames, consumed_bytes) == 0) {
                out_put(out, encode[read_frame(source, in, consumed_bytes)]);
            }
        } else {
            out_put(out, encode[next_reduced_sample(source, in, consumed_bytes)]);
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
