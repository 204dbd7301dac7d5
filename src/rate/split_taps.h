// Taps split as the stages' loops take them: tap = high * 2^10 + low, both
// parts 16-bit, so that each part's sum over 16-bit values is what the
// multiply-and-add instructions form in 32 bits; and the one sum of a
// window over split taps that every stage's plain loop forms.
#ifndef ORVANE_SPLIT_TAPS_H
#define ORVANE_SPLIT_TAPS_H

#include <cstddef>
#include <cstdint>

constexpr int split_taps_bits = 10;

struct SplitTap {
    std::int16_t high;
    std::int16_t low;
};

// high rounded half up, so that low lies within -2^9 to 2^9 - 1.
constexpr SplitTap split_tap(std::int32_t tap)
{
    const std::int32_t high = (tap + (1 << (split_taps_bits - 1))) >> split_taps_bits;
    return {static_cast<std::int16_t>(high), static_cast<std::int16_t>(tap - high * (1 << split_taps_bits))};
}

template <std::size_t N> struct SplitTaps {
    std::int16_t high[N];
    std::int16_t low[N];
};

// Made by the compiler from the generated taps, so that a run pays nothing
// for them.
template <std::size_t N> constexpr SplitTaps<N> split_taps(const std::int32_t (&taps)[N])
{
    SplitTaps<N> split{};
    for (std::size_t i = 0; i < N; ++i) {
        const SplitTap s = split_tap(taps[i]);
        split.high[i] = s.high;
        split.low[i] = s.low;
    }
    return split;
}

// The exact sum of taps times values over a window, each part summed in 32
// bits (the generator checks that no window's part can leave 32 bits).
// Called with the tap count a constant, the compiler lays the products out
// as whole vectors of multiply-and-add.
inline std::int64_t split_window_sum(const std::int16_t* x, const std::int16_t* high, const std::int16_t* low,
                                     int taps)
{
    std::int32_t high_sum = 0;
    std::int32_t low_sum = 0;
    for (int t = 0; t < taps; ++t) {
        high_sum += x[t] * high[t];
        low_sum += x[t] * low[t];
    }
    return static_cast<std::int64_t>(high_sum) * (1 << split_taps_bits) + low_sum;
}

#endif
