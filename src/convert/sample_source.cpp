#include "convert/sample_source.h"

#include "alaw/alaw_tables.h"
#include "convert/byte_order.h"
#include "convert/g711.h"
#include "convert/mulaw_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The box filter's weights: value k of a window (there are P, the number of
// phases) covers slices 11k to 11k + 10 of the window's 11 x P time slices,
// frame i covers slices Pi to Pi + P - 1, and the weight of frame i in value
// k is the number of slices the two share.
struct BoxWeights {
    unsigned char of_phase[8][11];
};

constexpr BoxWeights box_weights(int phases)
{
    BoxWeights box{};
    for (int phase = 0; phase < phases; ++phase) {
        for (int frame = 0; frame < 11; ++frame) {
            const int start = std::max(11 * phase, phases * frame);
            const int end = std::min(11 * phase + 11, phases * frame + phases);
            box.of_phase[phase][frame] = static_cast<unsigned char>(end > start ? end - start : 0);
        }
    }
    return box;
}

// Every value is a mean of 11 slices, which window_value divides by.
constexpr bool weighs_11_slices(const BoxWeights& box, int phases)
{
    for (int phase = 0; phase < phases; ++phase) {
        int slices = 0;
        for (int frame = 0; frame < 11; ++frame) {
            slices += box.of_phase[phase][frame];
        }
        if (slices != 11) {
            return false;
        }
    }
    return true;
}

struct G711Tables {
    std::int16_t alaw_linear[256];
    std::int16_t mulaw_linear[256];
    unsigned char alaw_carried[256];
    unsigned char mulaw_carried[256];
};

// An A-law code of a WAVE file is the G.711 octet; a line carries it with
// its bits in the opposite order. A mu-law code goes over to A-law first.
G711Tables make_g711_tables()
{
    G711Tables tables;
    for (int code = 0; code < 256; ++code) {
        const std::uint8_t c = static_cast<std::uint8_t>(code);
        tables.alaw_linear[code] = alaw_linear(c);
        tables.mulaw_linear[code] = mulaw_linear(c);
        tables.alaw_carried[code] = bit_reverse(c);
        tables.mulaw_carried[code] = bit_reverse(mulaw_to_alaw(c));
    }
    return tables;
}

const G711Tables& g711_tables()
{
    static const G711Tables tables = make_g711_tables();
    return tables;
}

constexpr BoxWeights weights_11025 = box_weights(8);
constexpr BoxWeights weights_22050 = box_weights(4);
constexpr BoxWeights weights_44100 = box_weights(2);
static_assert(weighs_11_slices(weights_11025, 8) && weighs_11_slices(weights_22050, 4) &&
                  weighs_11_slices(weights_44100, 2),
              "a box filter's weights must cover 11 slices in every phase");

// One channel's sample as a signed 16-bit value (8-bit samples stay
// unsigned bytes and are handled apart).
std::int32_t sample16(const SampleSource& source, const unsigned char* p)
{
    if (source.linear != nullptr) {
        return source.linear[p[0]];
    }
    if (source.coding == SampleCoding::floating) {
        double x;
        if (source.container_bytes == 4) {
            const std::uint32_t bits = load_u32_le(p);
            float f;
            std::memcpy(&f, &bits, 4);
            x = f;
        } else {
            const std::uint64_t bits = load_u64_le(p);
            std::memcpy(&x, &bits, 8);
        }
        const double scaled = x * 32768.0;
        if (std::isnan(scaled)) {
            return 0;
        }
        if (scaled >= 32767.0) {
            return 32767;
        }
        if (scaled <= -32768.0) {
            return -32768;
        }
        return static_cast<std::int32_t>(std::floor(scaled));
    }
    // The container's top two bytes, low first, are the 16-bit sample.
    return load_i16_le(p + source.container_bytes - 2);
}

bool is_bytes(const SampleSource& source)
{
    return source.coding == SampleCoding::integer && source.container_bytes == 1;
}

// One channel's contribution to the frame's sum: the unsigned byte at 8 bits,
// the signed 16-bit sample otherwise.
std::int64_t channel_value(const SampleSource& source, const unsigned char* p)
{
    return is_bytes(source) ? p[0] : sample16(source, p);
}

// The mean of the channels, rounded toward minus infinity.
std::int64_t channel_mean(const SampleSource& source, std::int64_t sum)
{
    const std::int64_t n = source.channels;
    std::int64_t mean = sum / n;
    if (sum % n != 0 && sum < 0) {
        --mean;
    }
    return mean;
}

// The channel mean as an 8-bit value.
unsigned char value_of_sum(const SampleSource& source, std::int64_t sum)
{
    const std::int64_t mean = channel_mean(source, sum);
    return is_bytes(source) ? static_cast<unsigned char>(mean)
                            : value_of_16bit(static_cast<std::int32_t>(mean));
}

// One channel's sample on the signed 16-bit scale, 8-bit samples too.
std::int64_t channel_value16(const SampleSource& source, const unsigned char* p)
{
    return is_bytes(source) ? (static_cast<std::int64_t>(p[0]) - 128) * 256 : sample16(source, p);
}

// The channel mean of 16-bit-scale values, itself a 16-bit value.
std::int16_t mean_of_sum16(const SampleSource& source, std::int64_t sum)
{
    return static_cast<std::int16_t>(channel_mean(source, sum));
}

unsigned char frame_value(const SampleSource& source, const unsigned char* p)
{
    std::int64_t sum = 0;
    for (int c = 0; c < source.channels; ++c) {
        sum += channel_value(source, p + c * source.container_bytes);
    }
    return value_of_sum(source, sum);
}

bool is_int(const SampleSource& source, int bytes, int channels)
{
    return source.coding == SampleCoding::integer && source.container_bytes == bytes &&
           source.channels == channels;
}

// The value of one phase: the weighted mean of the window, rounded down.
unsigned char window_value(const unsigned char (&weights)[11], const unsigned char* window)
{
    unsigned sum = 0;
    for (int i = 0; i < 11; ++i) {
        sum += static_cast<unsigned>(weights[i]) * window[i];
    }
    return static_cast<unsigned char>(sum / 11);
}

// Called with one of the weight tables and its number of phases as
// constants, so that the compiler can drop every zero weight and turn the
// others into shifts and adds.
inline unsigned char* reduce_windows(const unsigned char (*weights)[11], int phases,
                                     const unsigned char* window_values, std::size_t count,
                                     unsigned char* values)
{
    for (std::size_t w = 0; w < count; ++w, window_values += 11) {
        for (int phase = 0; phase < phases; ++phase) {
            *values++ = window_value(weights[phase], window_values);
        }
    }
    return values;
}

void fill_window(SampleSource& source, InStream& in, std::uint64_t& consumed_bytes)
{
    // Whole windows in the buffer are reduced in blocks by the converter;
    // what comes here straddles a refill, the end or the data's limit.
    for (int i = 0; i < 11; ++i) {
        source.reduction_window[i] = read_frame(source, in, consumed_bytes);
    }
}

} // namespace

SampleSource init_sample_source(const WaveLayout& layout)
{
    SampleSource source;
    source.coding = layout.coding;
    source.container_bytes = layout.container_bytes;
    source.channels = layout.channels;
    source.frame_bytes =
        static_cast<std::uint32_t>(layout.container_bytes) * static_cast<std::uint32_t>(layout.channels);
    if (layout.coding == SampleCoding::alaw || layout.coding == SampleCoding::mulaw) {
        const G711Tables& g711 = g711_tables();
        const bool alaw = layout.coding == SampleCoding::alaw;
        if (layout.format.sample_rate == 8000 && layout.channels == 1) {
            source.carried = alaw ? g711.alaw_carried : g711.mulaw_carried;
            source.last_frame_value = alaw_tables().encode_table[128];
        } else {
            source.linear = alaw ? g711.alaw_linear : g711.mulaw_linear;
        }
    }
    switch (layout.format.sample_rate) {
    case 11025:
        source.phases = 8;
        source.weights = weights_11025.of_phase;
        break;
    case 22050:
        source.phases = 4;
        source.weights = weights_22050.of_phase;
        break;
    case 44100:
        source.phases = 2;
        source.weights = weights_44100.of_phase;
        break;
    default:
        source.phases = 1;
        break;
    }
    return source;
}

void decode_frames(const SampleSource& source, const unsigned char* p, std::size_t count,
                   unsigned char* values)
{
    // The common layouts get loops of their own: in bench/inner_loops each
    // takes a third to a sixteenth of the general path's time. The rest go
    // channel by channel.
    if (source.carried != nullptr && source.coding == SampleCoding::alaw) {
        bit_reverse_bytes(p, count, values);
    } else if (source.carried != nullptr) {
        // Whole blocks without the table where the host can, the rest through it.
        const std::size_t done = mulaw_line_codes_in_blocks(p, count, values);
        translate_bytes(p + done, count - done, source.carried, values + done);
    } else if (is_int(source, 2, 1)) {
        for (std::size_t i = 0; i < count; ++i) {
            values[i] = static_cast<unsigned char>(p[2 * i + 1] ^ 0x80);
        }
    } else if (is_int(source, 2, 2)) {
        for (std::size_t i = 0; i < count; ++i, p += 4) {
            const std::int32_t left = load_i16_le(p);
            const std::int32_t right = load_i16_le(p + 2);
            // An arithmetic shift of the sum is the floor of the mean.
            values[i] = value_of_16bit((left + right) >> 1);
        }
    } else if (is_int(source, 1, 1)) {
        std::memcpy(values, p, count);
    } else if (is_int(source, 1, 2)) {
        for (std::size_t i = 0; i < count; ++i, p += 2) {
            values[i] = static_cast<unsigned char>((p[0] + p[1]) >> 1);
        }
    } else if (source.coding == SampleCoding::integer && source.container_bytes > 2 && source.channels <= 2) {
        // Wider integer samples: the top two bytes of each container. A
        // single channel is taken twice, so that the mean is the sample.
        const int top = source.container_bytes - 2;
        const int right = source.channels == 2 ? source.container_bytes + top : top;
        for (std::size_t i = 0; i < count; ++i, p += source.frame_bytes) {
            const std::int32_t left_sample = load_i16_le(p + top);
            const std::int32_t right_sample = load_i16_le(p + right);
            values[i] = value_of_16bit((left_sample + right_sample) >> 1);
        }
    } else {
        for (std::size_t i = 0; i < count; ++i, p += source.frame_bytes) {
            values[i] = frame_value(source, p);
        }
    }
}

unsigned char read_frame(SampleSource& source, InStream& in, std::uint64_t& consumed_bytes)
{
    if (in.eof) {
        return source.last_frame_value;
    }
    consumed_bytes += source.frame_bytes;
    // Channel by channel, keeping a running sum, so that a frame of any size
    // may straddle a refill. Frames that lie whole in the buffer go through
    // decode_frames in blocks; only those around a refill, the end of the
    // input or the data's limit come here.
    if (source.carried != nullptr) {
        const int code = in_get(in);
        if (code < 0) {
            return source.last_frame_value;
        }
        source.last_frame_value = source.carried[code];
        return source.last_frame_value;
    }
    std::int64_t sum = 0;
    for (int c = 0; c < source.channels; ++c) {
        unsigned char sample[8];
        if (in_read(in, sample, static_cast<std::size_t>(source.container_bytes)) !=
            static_cast<std::size_t>(source.container_bytes)) {
            return source.last_frame_value;
        }
        sum += channel_value(source, sample);
    }
    source.last_frame_value = value_of_sum(source, sum);
    return source.last_frame_value;
}

unsigned char next_reduced_sample(SampleSource& source, InStream& in, std::uint64_t& consumed_bytes)
{
    if (source.phases == 1) {
        return read_frame(source, in, consumed_bytes);
    }
    if (source.reduction_phase == 0) {
        fill_window(source, in, consumed_bytes);
    }
    const unsigned char value = window_value(source.weights[source.reduction_phase], source.reduction_window);
    if (++source.reduction_phase >= source.phases) {
        source.reduction_phase = 0;
    }
    return value;
}

std::uint32_t block_frames(const SampleSource& source)
{
    return source.phases == 1 ? 1 : 11;
}

void reduce_blocks(SampleSource& source, const unsigned char* frames, std::size_t count,
                   unsigned char* values)
{
    if (count == 0) {
        return;
    }
    if (source.phases == 1) {
        decode_frames(source, frames, count, values);
        source.last_frame_value = values[count - 1];
        return;
    }
    // Windows are decoded a few dozen at a time, so that the frame values
    // stay in a small array of our own.
    constexpr std::size_t windows_at_once = 64;
    unsigned char window_values[11 * windows_at_once];
    const std::size_t window_bytes = 11 * static_cast<std::size_t>(source.frame_bytes);
    std::size_t n = 0;
    for (std::size_t done = 0; done < count; done += n) {
        n = count - done < windows_at_once ? count - done : windows_at_once;
        decode_frames(source, frames + done * window_bytes, 11 * n, window_values);
        switch (source.phases) {
        case 8:
            values = reduce_windows(weights_11025.of_phase, 8, window_values, n, values);
            break;
        case 4:
            values = reduce_windows(weights_22050.of_phase, 4, window_values, n, values);
            break;
        default:
            values = reduce_windows(weights_44100.of_phase, 2, window_values, n, values);
            break;
        }
    }
    std::memcpy(source.reduction_window, window_values + 11 * (n - 1), 11);
    source.last_frame_value = source.reduction_window[10];
}

void frame_means(const SampleSource& source, const unsigned char* p, std::size_t count, std::int16_t* means)
{
    // 16-bit mono and stereo are what these rates mostly come as; the rest
    // go channel by channel.
    if (is_int(source, 2, 1)) {
        for (std::size_t i = 0; i < count; ++i, p += 2) {
            means[i] = static_cast<std::int16_t>(load_i16_le(p));
        }
    } else if (is_int(source, 2, 2)) {
        for (std::size_t i = 0; i < count; ++i, p += 4) {
            // An arithmetic shift of the sum is the floor of the mean.
            means[i] = static_cast<std::int16_t>((std::int32_t{load_i16_le(p)} + load_i16_le(p + 2)) >> 1);
        }
    } else if (source.linear != nullptr && source.channels == 1) {
        for (std::size_t i = 0; i < count; ++i) {
            means[i] = source.linear[p[i]];
        }
    } else {
        for (std::size_t i = 0; i < count; ++i, p += source.frame_bytes) {
            std::int64_t sum = 0;
            for (int c = 0; c < source.channels; ++c) {
                sum += channel_value16(source, p + c * source.container_bytes);
            }
            means[i] = mean_of_sum16(source, sum);
        }
    }
}

bool read_frame_mean(const SampleSource& source, InStream& in, std::int16_t& mean,
                     std::uint64_t& consumed_bytes)
{
    std::int64_t sum = 0;
    for (int c = 0; c < source.channels; ++c) {
        unsigned char sample[8];
        const std::size_t size = static_cast<std::size_t>(source.container_bytes);
        const std::size_t got = in_read(in, sample, size);
        consumed_bytes += got;
        if (got != size) {
            return false;
        }
        sum += channel_value16(source, sample);
    }
    mean = mean_of_sum16(source, sum);
    return true;
}
