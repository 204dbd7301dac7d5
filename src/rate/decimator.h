// A streaming low-pass decimator that brings 16-bit values at 12000, 16000,
// 24000, 32000, 48000 or 96000 Hz down to 8000 Hz, in integer arithmetic
// only, so that every host gives the same values: a chain of FIR stages
// (rate_chain.h) for each rate.
//
// Linear phase and no delay: output j stands for input time j / 8000 s, the
// input is silence before its first value and after its last, and N input
// values give exactly floor(N * 8000 / rate) outputs. Measured on the
// outputs with tones, the classic chains are flat within 0.01 dB up to
// 3400 Hz, and everything from 4600 Hz up is more than 68 dB down, at
// every rate.
#ifndef ORVANE_DECIMATOR_H
#define ORVANE_DECIMATOR_H

#include "rate/rate_chain.h"

#include <cstddef>
#include <cstdint>

using Decimator = RateChain;

// A decimator at the start of a stream at one of the rates it has a chain
// of stages for.
Decimator init_decimator(std::uint32_t rate);

// The same for the band-limited way: its last stage is flat within 0.01 dB
// to 3400 Hz, -3 dB above 3700 Hz and more than 70 dB down from 4000 Hz up,
// so that nothing folds back into the band.
Decimator init_sharp_decimator(std::uint32_t rate);

// The most values that one push of count input values gives, at any rate:
// 12000 Hz gives the most, 2 values for every 3, one more where the piece
// ends between them.
constexpr std::size_t decimator_room(std::size_t count)
{
    return count / 3 * 2 + 2;
}

// The most values that decimator_finish gives.
constexpr std::size_t decimator_tail_room = 64;

// Takes count input values and writes the outputs they complete at out,
// which must have room for decimator_room(count) values; returns how many.
inline std::size_t decimator_push(Decimator& decimator, const std::int16_t* values, std::size_t count,
                                  std::int16_t* out)
{
    return rate_chain_push(decimator, values, count, out);
}

// Ends the stream: writes the outputs that wait for the silence after the
// last input at out (at most decimator_tail_room) and returns how many.
// The decimator then takes nothing more until it is made anew.
inline std::size_t decimator_finish(Decimator& decimator, std::int16_t* out)
{
    return rate_chain_finish(decimator, out);
}

#endif
