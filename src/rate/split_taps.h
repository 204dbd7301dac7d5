// Taps split as the decimator's loops take them: tap = high * 2^10 + low,
// both parts 16-bit, so that each part's sum over 16-bit values is what the
// multiply-and-add instructions form in 32 bits. Made by the compiler from
// the generated taps, so that a run pays nothing for them.
#ifndef ORVANE_SPLIT_TAPS_H
#define ORVANE_SPLIT_TAPS_H

#include <cstddef>
#include <cstdint>

constexpr int split_taps_bits = 10;

template <std::size_t N> struct SplitTaps {
    std::int16_t high[N];
    std::int16_t low[N];
};

template <std::size_t N> constexpr SplitTaps<N> split_taps(const std::int32_t (&taps)[N])
{
    SplitTaps<N> split{};
    for (std::size_t i = 0; i < N; ++i) {
        const std::int32_t high = (taps[i] + (1 << (split_taps_bits - 1))) >> split_taps_bits;
        split.high[i] = static_cast<std::int16_t>(high);
        split.low[i] = static_cast<std::int16_t>(taps[i] - high * (1 << split_taps_bits));
    }
    return split;
}

#endif
