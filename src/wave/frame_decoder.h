// A WAVE input's frames reduced to one signed 16-bit value each: the mean
// of the frame's channels, rounded toward minus infinity. An 8-bit sample v
// counts as (v - 128) * 256, a G.711 code as G.711's level, a float as its
// value times 32768 rounded down and clamped; of a wider integer sample only
// its top 16 bits count.
#ifndef ORVANE_FRAME_DECODER_H
#define ORVANE_FRAME_DECODER_H

#include "stream/byte_stream.h"
#include "wave/wave_input.h"

#include <cstddef>
#include <cstdint>

struct FrameDecoder {
    SampleCoding coding = SampleCoding::integer;
    int container_bytes = 2;
    int channels = 1;
    std::uint32_t frame_bytes = 2;
    const std::int16_t* g711_levels = nullptr; // a G.711 coding's levels
};

FrameDecoder init_frame_decoder(const WaveLayout& layout);

// The means of count whole frames laid out at frames.
void frame_means(const FrameDecoder& decoder, const unsigned char* frames, std::size_t count,
                 std::int16_t* means);

// Reads one frame channel by channel, so that it may straddle a refill, and
// sets its mean; adds the bytes it read to consumed_bytes. False when the
// input ends inside the frame (or before it).
bool read_frame_mean(const FrameDecoder& decoder, InStream& in, std::int16_t& mean,
                     std::uint64_t& consumed_bytes);

// A signed 16-bit value as an 8-bit one: its high byte, offset so that 128
// is zero.
constexpr unsigned char value_of_16bit(std::int32_t value)
{
    return static_cast<unsigned char>((value + 32768) >> 8);
}

#endif
