// A streaming band-limited resampler that brings 16-bit values at 11025,
// 22050 or 44100 Hz to 8000 Hz at the exact ratio, in integer arithmetic
// only, so that every host gives the same values: 44100 and 22050 Hz are
// halved by half-band stages, then one polyphase stage takes 11025 Hz to
// 8000 Hz (320 outputs for every 441 inputs). Each stage rounds half up and
// clamps to 16 bits; there is no dither.
//
// Linear phase and no delay: output k stands for input time k / 8000 s, the
// input is silence before its first value and after its last, and N input
// values give exactly floor(N * 8000 / rate) outputs.
#ifndef ORVANE_RATE_DOWN_H
#define ORVANE_RATE_DOWN_H

#include "rate/rate_chain.h"

#include <cstddef>
#include <cstdint>

using RateDown = RateChain;

// Whether init_rate_down takes this rate.
bool rate_down_accepts(std::uint32_t rate);

// A resampler at the start of a stream at 11025, 22050 or 44100 Hz.
RateDown init_rate_down(std::uint32_t rate);

// The most values that one push of count input values gives, at any rate.
constexpr std::size_t rate_down_room(std::size_t count)
{
    return count / 441 * 320 + count % 441 * 320 / 441 + 2;
}

// The most values that rate_down_finish gives.
constexpr std::size_t rate_down_tail_room = 96;

// Takes count input values and writes the outputs they complete at out,
// which must have room for rate_down_room(count) values; returns how many.
inline std::size_t rate_down_push(RateDown& resampler, const std::int16_t* values, std::size_t count,
                                  std::int16_t* out)
{
    return rate_chain_push(resampler, values, count, out);
}

// Ends the stream: writes the outputs that wait for the silence after the
// last input at out (at most rate_down_tail_room) and returns how many.
inline std::size_t rate_down_finish(RateDown& resampler, std::int16_t* out)
{
    return rate_chain_finish(resampler, out);
}

#endif
