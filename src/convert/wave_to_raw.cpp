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

// 8000 Hz mono G.711 into a kind of codes: every code is carried over. A
// code past the end of the input repeats the last one (before any, the
// code of silence), as a frame the input cannot complete does on the other
// routes.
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
            ++consumed_bytes;
            const int code = in_get(in);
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
// not ended. A frame is counted whole even when the input ends inside it,
// and then stands for the last whole frame (silence before the first).
struct FrameValues {
    FrameDecoder decoder;
    ValueEncoder encoder;
    bool boxed = false;
    BoxFilter box;
    std::int16_t last_mean = 0;
};

std::int16_t read_single_frame(FrameValues& source, InStream& in, std::uint64_t& consumed_bytes)
{
    if (in.eof) {
        return source.last_mean;
    }
    std::uint64_t read = 0;
    std::int16_t mean = 0;
    if (read_frame_mean(source.decoder, in, mean, read)) {
        source.last_mean = mean;
    }
    consumed_bytes += source.decoder.frame_bytes;
    return source.last_mean;
}

// The next value, from frames read one by one: those around a refill, the
// end of the input or the data's limit.
std::int16_t next_value(FrameValues& source, InStream& in, std::uint64_t& consumed_bytes)
{
    if (!source.boxed) {
        return read_single_frame(source, in, consumed_bytes);
    }
    if (source.box.phase == 0) {
        for (unsigned char& value : source.box.window) {
            value = value_of_16bit(read_single_frame(source, in, consumed_bytes));
        }
    }
    return box_filter_value(source.box);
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
    const std::uint64_t data_size = layout.data_size;
    std::uint64_t consumed_bytes = 0;
    PercentStep step = percent_start(data_size);

    while (consumed_bytes < data_size && !in.eof && !in.error && !out.error) {
        const std::uint64_t limit = block_limit(data_size, step, consumed_bytes);
        if (convert_buffered_blocks(source, in, out, limit, consumed_bytes) == 0) {
            const std::int16_t value = next_value(source, in, consumed_bytes);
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
// with G.711's stages the band-limited resampler of 11025, 22050 and
// 44100 Hz.
struct FirRateStage {
    RateStage stage = RateStage::decimator;
    Decimator decimator;
    RateDown rate_down;
};

FirRateStage init_fir_stage(const WavePlan& plan)
{
    FirRateStage filter;
    filter.stage = plan.stage;
    if (plan.stage == RateStage::rate_down) {
        filter.rate_down = init_rate_down(plan.rate);
    } else {
        filter.decimator = init_decimator(plan.rate);
    }
    return filter;
}

std::size_t fir_stage_push(FirRateStage& filter, const std::int16_t* values, std::size_t count,
                           std::int16_t* out)
{
    return filter.stage == RateStage::rate_down ? rate_down_push(filter.rate_down, values, count, out)
                                                : decimator_push(filter.decimator, values, count, out);
}

std::size_t fir_stage_finish(FirRateStage& filter, std::int16_t* out)
{
    return filter.stage == RateStage::rate_down ? rate_down_finish(filter.rate_down, out)
                                                : decimator_finish(filter.decimator, out);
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
    FirRateStage filter = init_fir_stage(plan);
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
                   fir_stage_push(filter, means, static_cast<std::size_t>(count), filtered), out);
        if (consumed_bytes >= step.next) {
            report_progress(progress, percent_at(step, consumed_bytes));
        }
    }
    if (consumed_bytes >= step.next) {
        report_progress(progress, percent_at(step, consumed_bytes));
    }
    put_values(encoder, filtered, fir_stage_finish(filter, filtered), out);
    return finish(in, out);
}

} // namespace

ConvertStatus convert_wave_to_raw(InStream& in, OutStream& out, const WaveLayout& layout,
                                  const WavePlan& plan, const ProgressHook& progress)
{
    if (!in_seek(in, layout.data_offset) && in.error) {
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
    if (plan.stage == RateStage::decimator || plan.stage == RateStage::rate_down) {
        return convert_fir_stage(in, out, layout, plan, progress);
    }
    return convert_frame_values(in, out, layout, plan, progress);
}
