// What every FIR stage of the rate changes holds: its input values in a
// buffer of a fixed size, from the first that a coming output still needs,
// and its taps split in two 16-bit parts.
#ifndef ORVANE_STAGE_LIMITS_H
#define ORVANE_STAGE_LIMITS_H

#include "rate/split_taps.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Input values that a stage's buffer takes at once, and what it keeps of
// the values before them for the windows that reach back.
constexpr std::size_t decimator_chunk = 1024;
constexpr std::size_t decimator_history = 544;
constexpr std::size_t decimator_stage_capacity = decimator_chunk + decimator_history;
// The loops take 8 taps at a time: a window's taps are padded with zero
// taps to a multiple of 8, which read up to 7 values past the window.
constexpr int decimator_taps_at_once = 8;
constexpr std::size_t decimator_most_taps = 256; // of all phases together

// Taps are split in two 16-bit parts, tap = high * 2^decimator_split_bits + low.
constexpr int decimator_split_bits = split_taps_bits;

// Drops the values before `window`, which no coming output needs.
inline void drop_used_values(std::int16_t* values, std::size_t& filled, std::size_t& window)
{
    const std::size_t drop = window < filled ? window : filled;
    std::memmove(values, values + drop, (filled - drop) * sizeof(std::int16_t));
    filled -= drop;
    window -= drop;
}

#endif
