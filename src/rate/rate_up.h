// A streaming band-limited interpolator that brings 16-bit values at
// 8000 Hz to 11025, 22050 or 44100 Hz at the exact ratio (441/320, 441/160,
// 441/80), in integer arithmetic only, so that every host gives the same
// values: one polyphase stage of 441 phases, rounding half up and clamping
// to 16 bits, without dither.
//
// Linear phase and no delay: output k stands for time k / rate, input j
// for time j / 8000 s (an output at an input's time is that input), the
// input is silence before its first value and after its last, and N input
// values give exactly floor(N * rate / 8000) outputs.
#ifndef ORVANE_RATE_UP_H
#define ORVANE_RATE_UP_H

#include "rate/rate_chain.h"

#include <cstddef>
#include <cstdint>

using RateUp = RateChain;

// Whether init_rate_up takes this rate.
bool rate_up_accepts(std::uint32_t rate);

// An interpolator at the start of a stream, to 11025, 22050 or 44100 Hz.
RateUp init_rate_up(std::uint32_t rate);

// The most values that one push of count input values gives, at any rate.
constexpr std::size_t rate_up_room(std::size_t count)
{
    return count * 441 / 80 + 2;
}

// The most values that rate_up_finish gives.
constexpr std::size_t rate_up_tail_room = 256;

// Takes count input values and writes the outputs they complete at out,
// which must have room for rate_up_room(count) values; returns how many.
inline std::size_t rate_up_push(RateUp& interpolator, const std::int16_t* values, std::size_t count,
                                std::int16_t* out)
{
    return rate_chain_push(interpolator, values, count, out);
}

// Ends the stream: writes the outputs that wait for the silence after the
// last input at out (at most rate_up_tail_room) and returns how many.
inline std::size_t rate_up_finish(RateUp& interpolator, std::int16_t* out)
{
    return rate_chain_finish(interpolator, out);
}

#endif
