// Frames of a WAVE input reduced to one 8-bit value each (128 is zero), and
// brought down to 8000 Hz by a fixed box filter of 11 frames.
#ifndef ORVANE_SAMPLE_SOURCE_H
#define ORVANE_SAMPLE_SOURCE_H

#include "convert/byte_stream.h"
#include "convert/wave_input.h"

#include <cstddef>
#include <cstdint>

// The reduction's state belongs to the run that converts one input.
struct SampleSource {
    SampleCoding coding = SampleCoding::integer;
    int container_bytes = 2;
    int channels = 1;
    std::uint32_t frame_bytes = 2;
    int phases = 1; // values per window of 11 frames; 1 at 8000 Hz, no window
    const unsigned char (*weights)[11] = nullptr;
    // G.711 codes: their linear values when frames are mixed or resampled;
    // at 8000 Hz mono the codes are carried over instead, and the values
    // delivered are line codes already.
    const std::int16_t* linear = nullptr;
    const unsigned char* carried = nullptr;

    unsigned char reduction_window[11] = {};
    int reduction_phase = 0;
    // Delivered for a frame the input cannot complete; silence until a
    // whole frame has been read (its line code when codes are carried).
    unsigned char last_frame_value = 128;
};

// A signed 16-bit value as an 8-bit one: its high byte, offset so that 128
// is zero.
constexpr unsigned char value_of_16bit(std::int32_t value)
{
    return static_cast<unsigned char>((value + 32768) >> 8);
}

SampleSource init_sample_source(const WaveLayout& layout);

// The values of count whole frames laid out at frames.
void decode_frames(const SampleSource& source, const unsigned char* frames, std::size_t count,
                   unsigned char* values);

// Reads one frame and returns its value; counts the frame's full size in
// consumed_bytes even when the input ends inside it, and then returns the
// last whole frame's value instead.
unsigned char read_frame(SampleSource& source, InStream& in, std::uint64_t& consumed_bytes);

// The next value at 8000 Hz.
unsigned char next_reduced_sample(SampleSource& source, InStream& in, std::uint64_t& consumed_bytes);

// Frames per block: what the reduction takes at once from phase 0, one frame
// at 8000 Hz and a window of 11 frames at the higher rates. Every block
// yields phases values.
std::uint32_t block_frames(const SampleSource& source);

// The values of count whole blocks laid out at frames, as next_reduced_sample
// delivers them from phase 0; leaves the source as those calls would.
void reduce_blocks(SampleSource& source, const unsigned char* frames, std::size_t count,
                   unsigned char* values);

// The signed 16-bit mean of the channels of each of count whole frames laid
// out at frames, rounded toward minus infinity as the 8-bit values are; an
// 8-bit sample v counts as (v - 128) * 256. What the low-pass decimator
// takes at the rates it serves.
void frame_means(const SampleSource& source, const unsigned char* frames, std::size_t count,
                 std::int16_t* means);

// Reads one frame channel by channel, so that it may straddle a refill, and
// sets its mean; adds the bytes read to consumed_bytes. False when the input
// ends inside the frame.
bool read_frame_mean(const SampleSource& source, InStream& in, std::int16_t& mean,
                     std::uint64_t& consumed_bytes);

#endif
