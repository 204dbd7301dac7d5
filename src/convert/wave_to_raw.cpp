#include "convert/wave_to_raw.h"

#include "alaw/alaw_tables.h"
#include "codes/code_carrier.h"
#include "codes/value_encoder.h"
#include "rate/box_filter.h"
#include "rate/decimator.h"
#include "rate/rate_down.h"
#include "wave/frame_decoder.h"

namespace {

// Frames taken from the input buffer at once: the decimator's own chunk,
// so that one push fills its first stage once.
constexpr std::size_t frames_at_once = decimator_chunk;

void put_values(const ValueEncoder& encoder, const std::int16_t* values, std::size_t count, OutStream& out)
{
    const std::size_t bytes = count * encoder.unit_bytes;
    const OutRoom room = out_room(out, bytes);
    encode_values(encoder, values, count, room.bytes);
    out_commit(out, bytes);
}

ConvertStatus finish(InStream& in, OutStream& out)
{
    const bool written = out_close(out);
    if (in.error) {
        return ConvertStatus::read_error;
    }
    return written ? ConvertStatus::ok : ConvertStatus::write_error;
}

// The bytes the next block may take: the data's end or the next percentage
// step, whichever comes first.
std::uint64_t block_limit(std::uint64_t data_size, const PercentStep& step, std::uint64_t consumed_bytes)
{
    return (data_size < step.next ? data_size : step.next) - consumed_bytes;
}

// 8000 Hz mono G.711 into a kind of codes: every code is carried over. The
// classic way, a code past the end of the input repeats the last one
// (before any, the code of silence), as a frame the input cannot complete
// does on the other routes; otherwise the codes end with the input.
ConvertStatus convert_carried(InStream& in, OutStream& out, const WaveLayout& layout, const WavePlan& plan,
                              const ProgressHook& progress)
{
    const RawKind& kind = *plan.kind;
    const CodeLaw law = plan.route == WaveRoute::carry_alaw ? CodeLaw::alaw : CodeLaw::mulaw;
    const CodeCarrier carrier = init_code_carrier(law, false, kind.law, kind.line_order);
    const auto carry = [&carrier](const std::uint8_t* codes, std::size_t count, std::uint8_t* to) {
        carry_codes(carrier, codes, count, to);
    };
    unsigned char last_code = ladder_tables().ladder_code[128];
    if (!kind.classic) {
        const std::int16_t silence = 0;
        kind.from_levels(&silence, 1, &last_code);
    }
    const std::uint64_t data_size = layout.data_size;
    std::uint64_t consumed_bytes = 0;
    PercentStep step = percent_start(data_size);

    while (consumed_bytes < data_size && !in.eof && !in.error && !out.error) {
        const std::uint64_t limit = block_limit(data_size, step, consumed_bytes);
        const InWindow window = in_window(in);
        std::uint64_t count = limit == 0 ? 0 : window.size < limit - 1 ? window.size : limit - 1;
        if (count > 0) {
            const OutRoom room = out_room(out, 1);
            count = count < room.size ? count : room.size;
            const std::size_t n = static_cast<std::size_t>(count);
            carry(window.bytes, n, room.bytes);
            last_code = room.bytes[n - 1];
            out_commit(out, n);
            in_consume(in, n);
            consumed_bytes += count;
        } else {
            const int code = in_get(in);
            if (code < 0 && plan.end != DataEnd::repeat) {
                break;
            }
            ++consumed_bytes;
            if (code >= 0) {
                const unsigned char c = static_cast<unsigned char>(code);
                carry(&c, 1, &last_code);
            }
            out_put(out, last_code);
        }
        if (consumed_bytes >= step.next) {
            report_progress(progress, percent_at(step, consumed_bytes));
        }
    }
    return finish(in, out);
}

// 8000 Hz and the box filter's rates: one line code for every value while
// fewer bytes than the data chunk's size have been taken and the input has
// not ended. The classic way a frame is counted whole even when the input
// ends inside it, and then stands for the last whole frame (silence before
// the first); see DataEnd for the others.
struct FrameValues {
    FrameDecoder decoder;
    ValueEncoder encoder;
    bool boxed = false;
    BoxFilter box;
    std::int16_t last_mean = 0;
    DataEnd end = DataEnd::repeat;
    std::uint64_t data_size = 0;
};

// Reads the next frame into last_mean when the input holds it whole; read
// tells how many of its bytes came. Past the end of the input nothing is
// read or counted.
bool read_single_frame(FrameValues& source, InStream& in, std::uint64_t& consumed_bytes, std::uint64_t& read)
{
    read = 0;
    if (in.eof) {
        return false;
    }
    std::int16_t mean = 0;
    const bool whole = read_frame_mean(source.decoder, in, mean, read);
    if (whole) {
        source.last_mean = mean;
    }
    consumed_bytes += source.decoder.frame_bytes;
    return whole;
}

// The next value, from frames read one by one: those around a refill, the
// end of the input or the data's limit. False when the data ends without
// one.
bool next_value(FrameValues& source, InStream& in, std::uint64_t& consumed_bytes, std::int16_t& value)
{
    if (source.boxed && source.box.phase != 0) {
        // The classic loop gives a window's other values only while its
        // data goes on past the window; of a size not known, that is while
        // another byte arrives.
        if (source.end == DataEnd::as_arrived && in_gather(in, 1) == 0) {
            return false;
        }
        value = box_filter_value(source.box);
        return true;
    }
    if (source.end == DataEnd::whole_frames &&
        source.data_size - consumed_bytes < source.decoder.frame_bytes) {
        return false;
    }
    std::uint64_t read = 0;
    if (!read_single_frame(source, in, consumed_bytes, read) &&
        (source.end == DataEnd::whole_frames || (source.end == DataEnd::as_arrived && read == 0))) {
        return false;
    }
    if (!source.boxed) {
        value = source.last_mean;
        return true;
    }
    source.box.window[0] = value_of_16bit(source.last_mean);
    for (int i = 1; i < box_window_frames; ++i) {
        read_single_frame(source, in, consumed_bytes, read);
        source.box.window[i] = value_of_16bit(source.last_mean);
    }
    value = box_filter_value(source.box);
    return true;
}

// Whole blocks (a frame at 8000 Hz, a window of 11 frames above) that sit in
// the input buffer are converted in one pass, as long as every one of them
// leaves consumed_bytes below limit: then every value they yield is written
// and no percentage can change before the last. A block that straddles a
// refill, meets the end of the input or reaches the limit is left to
// next_value.
std::size_t convert_buffered_blocks(FrameValues& source, InStream& in, OutStream& out, std::uint64_t limit,
                                    std::uint64_t& consumed_bytes)
{
    if ((source.boxed && source.box.phase != 0) || limit == 0) {
        return 0;
    }
    const std::uint64_t block_frames = source.boxed ? box_window_frames : 1;
    const std::uint64_t block_bytes = block_frames * source.decoder.frame_bytes;
    const std::uint64_t phases = source.boxed ? static_cast<std::uint64_t>(source.box.phases) : 1;
    const InWindow frames = in_window(in);
    std::uint64_t count = frames.size / block_bytes;
    if (count > (limit - 1) / block_bytes) {
        count = (limit - 1) / block_bytes;
    }
    // Where the data's end is not known, a window is whole here only when a
    // byte is seen behind it (see next_value).
    if (source.boxed && source.end == DataEnd::as_arrived && count > 0 &&
        count * block_bytes == frames.size) {
        --count;
    }
    if (count > frames_at_once / block_frames) {
        count = frames_at_once / block_frames;
    }
    const std::uint64_t unit = source.encoder.unit_bytes;
    const OutRoom room = out_room(out, static_cast<std::size_t>(phases * unit));
    if (count > room.size / (phases * unit)) {
        count = room.size / (phases * unit);
    }
    if (count == 0) {
        return 0;
    }
    std::int16_t means[frames_at_once];
    std::int16_t values[frames_at_once];
    const std::size_t frame_count = static_cast<std::size_t>(count * block_frames);
    frame_means(source.decoder, frames.bytes, frame_count, means);
    source.last_mean = means[frame_count - 1];
    const std::int16_t* encoded = means;
    if (source.boxed) {
        box_filter_windows(source.box, means, static_cast<std::size_t>(count), values);
        encoded = values;
    }
    const std::size_t n = static_cast<std::size_t>(count * phases);
    encode_values(source.encoder, encoded, n, room.bytes);
    out_commit(out, static_cast<std::size_t>(n * unit));
    in_consume(in, static_cast<std::size_t>(count * block_bytes));
    consumed_bytes += count * block_bytes;
    return n;
}

ConvertStatus convert_frame_values(InStream& in, OutStream& out, const WaveLayout& layout,
                                   const WavePlan& plan, const ProgressHook& progress)
{
    FrameValues source;
    source.decoder = init_frame_decoder(layout);
    source.encoder = init_value_encoder(plan.levels, *plan.kind);
    source.boxed = plan.stage == RateStage::box_filter;
    if (source.boxed) {
        source.box = init_box_filter(plan.box_phases);
    }
    source.end = plan.end;
    source.data_size = layout.data_size;
    const std::uint64_t data_size = layout.data_size;
    std::uint64_t consumed_bytes = 0;
    PercentStep step = percent_start(data_size);

    while (consumed_bytes < data_size && !in.eof && !in.error && !out.error) {
        const std::uint64_t limit = block_limit(data_size, step, consumed_bytes);
        if (convert_buffered_blocks(source, in, out, limit, consumed_bytes) == 0) {
            std::int16_t value = 0;
            if (!next_value(source, in, consumed_bytes, value)) {
                break;
            }
            put_values(source.encoder, &value, 1, out);
        }
        if (consumed_bytes >= step.next) {
            report_progress(progress, percent_at(step, consumed_bytes));
        }
    }
    return finish(in, out);
}

// A FIR rate stage that takes every whole frame's mean and gives
// floor(N * 8000 / rate) values for N frames: the low-pass decimator, or
// with G.711's stages their band-limited chains and the band-limited
// resampler of 11025, 22050 and 44100 Hz, each a chain of rate stages.
RateChain init_fir_stage(const WavePlan& plan)
{
    switch (plan.stage) {
    case RateStage::rate_down:
        return init_rate_down(plan.rate);
    case RateStage::sharp_decimator:
        return init_sharp_decimator(plan.rate);
    default:
        return init_decimator(plan.rate);
    }
}

// The most values that a push of a whole chunk, or the end, gives.
constexpr std::size_t most(std::size_t a, std::size_t b)
{
    return a > b ? a : b;
}
constexpr std::size_t filtered_room =
    most(most(decimator_room(frames_at_once), rate_down_room(frames_at_once)),
         most(decimator_tail_room, rate_down_tail_room));

// Every whole frame of the data goes through the FIR rate stage. A frame that the
// data or the input cuts short is not pushed; its bytes still count for the
// percentage, which so reaches 100 when the file holds the whole data chunk.
ConvertStatus convert_fir_stage(InStream& in, OutStream& out, const WaveLayout& layout, const WavePlan& plan,
                                const ProgressHook& progress)
{
    const FrameDecoder decoder = init_frame_decoder(layout);
    const ValueEncoder encoder = init_value_encoder(plan.levels, *plan.kind);
    RateChain filter = init_fir_stage(plan);
    std::int16_t means[frames_at_once];
    std::int16_t filtered[filtered_room];
    const std::uint64_t frame_bytes = decoder.frame_bytes;
    const std::uint64_t data_size = layout.data_size;
    std::uint64_t consumed_bytes = 0;
    PercentStep step = percent_start(data_size);

    while (consumed_bytes < data_size && !in.eof && !in.error && !out.error) {
        const std::uint64_t limit = block_limit(data_size, step, consumed_bytes);
        const InWindow window = in_window(in);
        std::uint64_t count = (window.size < limit ? window.size : limit) / frame_bytes;
        count = count < frames_at_once ? count : frames_at_once;
        if (count > 0) {
            frame_means(decoder, window.bytes, static_cast<std::size_t>(count), means);
            in_consume(in, static_cast<std::size_t>(count * frame_bytes));
            consumed_bytes += count * frame_bytes;
        } else if (data_size - consumed_bytes < frame_bytes) {
            // The data ends inside a frame.
            consumed_bytes += in_skip(in, data_size - consumed_bytes);
            break;
        } else if (read_frame_mean(decoder, in, means[0], consumed_bytes)) {
            // A frame around a refill, or one that a percentage step ends in.
            count = 1;
        }
        put_values(encoder, filtered,
                   rate_chain_push(filter, means, static_cast<std::size_t>(count), filtered), out);
        if (consumed_bytes >= step.next) {
            report_progress(progress, percent_at(step, consumed_bytes));
        }
    }
    if (consumed_bytes >= step.next) {
        report_progress(progress, percent_at(step, consumed_bytes));
    }
    put_values(encoder, filtered, rate_chain_finish(filter, filtered), out);
    return finish(in, out);
}

} // namespace

ConvertStatus convert_wave_to_raw(InStream& in, OutStream& out, const WaveLayout& layout,
                                  const WavePlan& plan, const ProgressHook& progress)
{
    if (!layout.at_data && !in_seek(in, layout.data_offset) && in.error) {
        out_close(out);
        return ConvertStatus::read_error;
    }
    switch (plan.route) {
    case WaveRoute::carry_alaw:
    case WaveRoute::carry_mulaw:
        return convert_carried(in, out, layout, plan, progress);
    case WaveRoute::values:
        break;
    }
    if (plan.stage == RateStage::decimator || plan.stage == RateStage::sharp_decimator ||
        plan.stage == RateStage::rate_down) {
        return convert_fir_stage(in, out, layout, plan, progress);
    }
    return convert_frame_values(in, out, layout, plan, progress);
}
