/*
 * Turns frames of integer, floating-point or G.711 samples into one 16-bit mean each.
 * init_frame_decoder copies what the loops need from a WaveLayout; after that, frame_means handles
 * frames already in memory, and read_frame_mean pulls a single frame from a stream. Both share
 * sample16 and mean_of_sum for the general case, and the dedicated loops in frame_means must give
 * the same values as those two.
 */
#include "wave/frame_decoder.h"

#include "codes/g711.h"
#include "stream/byte_order.h"

#include <cmath>
#include <cstring>

namespace {

// One channel's sample on the signed 16-bit scale.
std::int32_t sample16(const FrameDecoder& decoder, const unsigned char* p)
{
    if (decoder.g711_levels != nullptr) {
        return decoder.g711_levels[p[0]];
    }
    if (decoder.coding == SampleCoding::floating) {
        double x;
        if (decoder.container_bytes == 4) {
            const std::uint32_t bits = load_u32_le(p);
            float f;
            std::memcpy(&f, &bits, 4);
            x = f;
        } else {
            const std::uint64_t bits = load_u64_le(p);
            std::memcpy(&x, &bits, 8);
        }
        // NaN has to be caught before the clamps, since it compares false with both bounds and
        // converting it to an integer is undefined. The clamps likewise keep the cast in range:
        // 1.0 scales to 32768 and becomes 32767.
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
        // A plain cast would round toward zero; floor takes -0.5 to -1.
        return static_cast<std::int32_t>(std::floor(scaled));
    }
    if (decoder.container_bytes == 1) {
        // Unsigned bytes centre on 128, so 0 gives -32768 and 255 gives 32512.
        return (static_cast<std::int32_t>(p[0]) - 128) * 256;
    }
    // The container's top two bytes, low first, are the 16-bit sample.
    return load_i16_le(p + decoder.container_bytes - 2);
}

// The mean of the channels, rounded toward minus infinity.
std::int16_t mean_of_sum(const FrameDecoder& decoder, std::int64_t sum)
{
    const std::int64_t n = decoder.channels;
    std::int64_t mean = sum / n;
    // Integer division drops the fraction toward zero, so a negative sum with a remainder is one
    // too high: -3 over 2 channels gives -1, corrected to -2.
    if (sum % n != 0 && sum < 0) {
        --mean;
    }
    return static_cast<std::int16_t>(mean);
}

bool is_int(const FrameDecoder& decoder, int bytes, int channels)
{
    return decoder.coding == SampleCoding::integer && decoder.container_bytes == bytes &&
           decoder.channels == channels;
}

} // namespace

FrameDecoder init_frame_decoder(const WaveLayout& layout)
{
    FrameDecoder decoder;
    decoder.coding = layout.coding;
    decoder.container_bytes = layout.container_bytes;
    decoder.channels = layout.channels;
    decoder.frame_bytes =
        static_cast<std::uint32_t>(layout.container_bytes) * static_cast<std::uint32_t>(layout.channels);
    // The pointer stays null for the other codings, and sample16 and frame_means recognise G.711
    // by it alone.
    if (layout.coding == SampleCoding::alaw) {
        decoder.g711_levels = g711_tables().alaw_level;
    } else if (layout.coding == SampleCoding::mulaw) {
        decoder.g711_levels = g711_tables().mulaw_level;
    }
    return decoder;
}

void frame_means(const FrameDecoder& decoder, const unsigned char* p, std::size_t count, std::int16_t* means)
{
    // The common layouts get loops of their own; the rest go channel by
    // channel. An arithmetic shift of a sum of two is the floor of the mean.
    if (is_int(decoder, 2, 1)) {
        for (std::size_t i = 0; i < count; ++i, p += 2) {
            means[i] = static_cast<std::int16_t>(load_i16_le(p));
        }
    } else if (is_int(decoder, 2, 2)) {
        for (std::size_t i = 0; i < count; ++i, p += 4) {
            means[i] = static_cast<std::int16_t>((std::int32_t{load_i16_le(p)} + load_i16_le(p + 2)) >> 1);
        }
    } else if (is_int(decoder, 1, 1)) {
        for (std::size_t i = 0; i < count; ++i) {
            means[i] = static_cast<std::int16_t>((p[i] - 128) * 256);
        }
    } else if (is_int(decoder, 1, 2)) {
        for (std::size_t i = 0; i < count; ++i, p += 2) {
            // This is the mean of (a - 128) * 256 and (b - 128) * 256 with the halving folded into
            // the factor, so nothing is left to round: 129 and 128 give 128.
            means[i] = static_cast<std::int16_t>((p[0] + p[1] - 256) * 128);
        }
    } else if (decoder.coding == SampleCoding::integer && decoder.container_bytes > 2 &&
               decoder.channels <= 2) {
        // Wider integer samples: the top two bytes of each container. A
        // single channel is taken twice, so that the mean is the sample.
        const int top = decoder.container_bytes - 2;
        // For 24-bit stereo the containers are 3 bytes, so the left sample's top bytes start at 1
        // and the right one's at 4.
        const int right = decoder.channels == 2 ? decoder.container_bytes + top : top;
        for (std::size_t i = 0; i < count; ++i, p += decoder.frame_bytes) {
            means[i] =
                static_cast<std::int16_t>((std::int32_t{load_i16_le(p + top)} + load_i16_le(p + right)) >> 1);
        }
    } else if (decoder.g711_levels != nullptr && decoder.channels == 1) {
        for (std::size_t i = 0; i < count; ++i) {
            means[i] = decoder.g711_levels[p[i]];
        }
    } else {
        // Takes what the loops above leave, such as floats, stereo G.711 and frames of more than
        // two channels.
        for (std::size_t i = 0; i < count; ++i, p += decoder.frame_bytes) {
            std::int64_t sum = 0;
            for (int c = 0; c < decoder.channels; ++c) {
                sum += sample16(decoder, p + c * decoder.container_bytes);
            }
            means[i] = mean_of_sum(decoder, sum);
        }
    }
}

bool read_frame_mean(const FrameDecoder& decoder, InStream& in, std::int16_t& mean,
                     std::uint64_t& consumed_bytes)
{
    std::int64_t sum = 0;
    for (int c = 0; c < decoder.channels; ++c) {
        // Eight bytes hold the widest float sample, a double.
        unsigned char sample[8];
        const std::size_t size = static_cast<std::size_t>(decoder.container_bytes);
        const std::size_t got = in_read(in, sample, size);
        // Counted before the length check, so that the bytes of a cut sample are included; mean is
        // left unset when the frame is incomplete.
        consumed_bytes += got;
        if (got != size) {
            return false;
        }
        sum += sample16(decoder, sample);
    }
    mean = mean_of_sum(decoder, sum);
    return true;
}
