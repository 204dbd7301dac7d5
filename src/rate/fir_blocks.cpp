#include "rate/fir_blocks.h"

#include "rate/decimator_coefficients.h"
#include "rate/polyphase_stage.h"
#include "rate/split_taps.h"

// SSE2 belongs to every x86-64 processor; other hosts take the stages' loops.
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>

// GCC and Clang on x86 can compile single functions for AVX2 and ask the
// processor at run time whether it has it.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define ORVANE_AVX2_DISPATCH 1
#include <immintrin.h>
#else
#define ORVANE_AVX2_DISPATCH 0
#endif

namespace {

// Two 16-bit taps side by side in every 32-bit lane, as pmaddwd pairs them.
__m128i tap_pair(std::int16_t first, std::int16_t second)
{
    return _mm_set1_epi32(
        static_cast<int>(static_cast<std::uint16_t>(first)) |
        static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(second)) << 16));
}

// The outputs from the high and low sums, clamped to 16 bits.
__m128i combine(__m128i high_sum, __m128i low_sum)
{
    const __m128i rounding = _mm_set1_epi32(1 << (coefficient_bits - 1));
    const __m128i low = _mm_srai_epi32(_mm_add_epi32(low_sum, rounding), split_taps_bits);
    return _mm_srai_epi32(_mm_add_epi32(high_sum, low), coefficient_bits - split_taps_bits);
}

// The four lanes' sums of a, b, c and d, in that order.
__m128i lane_sums(__m128i a, __m128i b, __m128i c, __m128i d)
{
    const __m128i ab = _mm_add_epi32(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b));
    const __m128i cd = _mm_add_epi32(_mm_unpacklo_epi32(c, d), _mm_unpackhi_epi32(c, d));
    return _mm_add_epi32(_mm_unpacklo_epi64(ab, cd), _mm_unpackhi_epi64(ab, cd));
}

__m128i load(const std::int16_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

} // namespace

// Outputs j + 2i (even) and j + 2i + 1 (odd) go in lane i of two sets of
// sums. A load of evens from j + k pairs evens[j + 2i + k] with the next in
// lane i, as the even outputs meet taps k and k + 1; a load from one
// further on gives the odd outputs the same. So every multiply-and-add
// serves four outputs with two taps, and no sum needs folding across lanes.
std::size_t half_band_outputs_in_blocks(const std::int16_t* evens, const std::int16_t* centres, std::size_t n,
                                        const std::int16_t* high, const std::int16_t* low, int taps,
                                        std::int16_t centre_high, std::int16_t centre_low, std::int16_t* out)
{
    // A stage of more taps, or of an odd number, than the pairs below hold
    // is left to the plain loop whole.
    if (taps > half_band_most_taps || taps % 2 != 0) {
        return 0;
    }
    const std::size_t blocks = n / 8 * 8;
    const __m128i centre_high_even = tap_pair(centre_high, 0);
    const __m128i centre_high_odd = tap_pair(0, centre_high);
    const __m128i centre_low_even = tap_pair(centre_low, 0);
    const __m128i centre_low_odd = tap_pair(0, centre_low);
    __m128i high_pairs[half_band_most_taps / 2];
    __m128i low_pairs[half_band_most_taps / 2];
    for (int k = 0; k < taps; k += 2) {
        high_pairs[k / 2] = tap_pair(high[k], high[k + 1]);
        low_pairs[k / 2] = tap_pair(low[k], low[k + 1]);
    }
    for (std::size_t j = 0; j < blocks; j += 8) {
        const __m128i middle = load(centres + j);
        __m128i high_even = _mm_madd_epi16(middle, centre_high_even);
        __m128i high_odd = _mm_madd_epi16(middle, centre_high_odd);
        __m128i low_even = _mm_madd_epi16(middle, centre_low_even);
        __m128i low_odd = _mm_madd_epi16(middle, centre_low_odd);
        for (int k = 0; k < taps; k += 2) {
            const __m128i h = high_pairs[k / 2];
            const __m128i l = low_pairs[k / 2];
            const __m128i even = load(evens + j + k);
            const __m128i odd = load(evens + j + k + 1);
            high_even = _mm_add_epi32(high_even, _mm_madd_epi16(even, h));
            high_odd = _mm_add_epi32(high_odd, _mm_madd_epi16(odd, h));
            low_even = _mm_add_epi32(low_even, _mm_madd_epi16(even, l));
            low_odd = _mm_add_epi32(low_odd, _mm_madd_epi16(odd, l));
        }
        const __m128i even = combine(high_even, low_even);
        const __m128i odd = combine(high_odd, low_odd);
        const __m128i in_order =
            _mm_packs_epi32(_mm_unpacklo_epi32(even, odd), _mm_unpackhi_epi32(even, odd));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), in_order);
    }
    return blocks;
}

namespace {

template <std::size_t Taps>
std::size_t polyphase_blocks(PolyphaseStage& stage, std::int16_t* out, std::size_t most)
{
    const std::size_t taps = Taps;
    std::size_t n = 0;
    for (; n + 4 <= most; n += 4) {
        std::size_t windows[4];
        int fractions[4];
        std::size_t window = stage.window;
        int fraction = stage.fraction;
        for (int i = 0; i < 4; ++i) {
            windows[i] = window;
            fractions[i] = fraction;
            step_polyphase(stage, window, fraction);
        }
        if (windows[3] + taps > stage.filled) {
            break;
        }
        __m128i high_sums[4];
        __m128i low_sums[4];
        for (int i = 0; i < 4; ++i) {
            const std::int16_t* x = stage.values + windows[i];
            const std::int16_t* high = stage.high + static_cast<std::size_t>(fractions[i]) * taps;
            const std::int16_t* low = stage.low + static_cast<std::size_t>(fractions[i]) * taps;
            __m128i h = _mm_setzero_si128();
            __m128i l = _mm_setzero_si128();
            for (std::size_t t = 0; t < taps; t += 8) {
                const __m128i v = load(x + t);
                h = _mm_add_epi32(h, _mm_madd_epi16(v, load(high + t)));
                l = _mm_add_epi32(l, _mm_madd_epi16(v, load(low + t)));
            }
            high_sums[i] = h;
            low_sums[i] = l;
        }
        const __m128i values = combine(lane_sums(high_sums[0], high_sums[1], high_sums[2], high_sums[3]),
                                       lane_sums(low_sums[0], low_sums[1], low_sums[2], low_sums[3]));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), _mm_packs_epi32(values, values));
        stage.window = window;
        stage.fraction = fraction;
    }
    return n;
}

#if ORVANE_AVX2_DISPATCH

// The same sums 16 taps at a time where the processor has AVX2, which GCC
// and Clang compile for this function alone; the integer sums are the same
// in whatever order they are added, so the outputs are the same bytes.
// A window of a multiple of 8 taps but not of 16 ends with one step of 8.
template <std::size_t Taps>
__attribute__((target("avx2"))) std::size_t polyphase_blocks_avx2(PolyphaseStage& stage, std::int16_t* out,
                                                                  std::size_t most)
{
    const std::size_t taps = Taps;
    std::size_t n = 0;
    for (; n + 4 <= most; n += 4) {
        std::size_t windows[4];
        int fractions[4];
        std::size_t window = stage.window;
        int fraction = stage.fraction;
        for (int i = 0; i < 4; ++i) {
            windows[i] = window;
            fractions[i] = fraction;
            step_polyphase(stage, window, fraction);
        }
        if (windows[3] + taps > stage.filled) {
            break;
        }
        __m128i high_sums[4];
        __m128i low_sums[4];
        for (int i = 0; i < 4; ++i) {
            const std::int16_t* x = stage.values + windows[i];
            const std::int16_t* high = stage.high + static_cast<std::size_t>(fractions[i]) * taps;
            const std::int16_t* low = stage.low + static_cast<std::size_t>(fractions[i]) * taps;
            __m256i h = _mm256_setzero_si256();
            __m256i l = _mm256_setzero_si256();
            std::size_t t = 0;
            for (; t + 16 <= taps; t += 16) {
                const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + t));
                h = _mm256_add_epi32(
                    h, _mm256_madd_epi16(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(high + t))));
                l = _mm256_add_epi32(
                    l, _mm256_madd_epi16(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(low + t))));
            }
            __m128i h4 = _mm_add_epi32(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1));
            __m128i l4 = _mm_add_epi32(_mm256_castsi256_si128(l), _mm256_extracti128_si256(l, 1));
            if (t < taps) {
                const __m128i v = load(x + t);
                h4 = _mm_add_epi32(h4, _mm_madd_epi16(v, load(high + t)));
                l4 = _mm_add_epi32(l4, _mm_madd_epi16(v, load(low + t)));
            }
            high_sums[i] = h4;
            low_sums[i] = l4;
        }
        const __m128i values = combine(lane_sums(high_sums[0], high_sums[1], high_sums[2], high_sums[3]),
                                       lane_sums(low_sums[0], low_sums[1], low_sums[2], low_sums[3]));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), _mm_packs_epi32(values, values));
        stage.window = window;
        stage.fraction = fraction;
    }
    return n;
}

bool avx2_allowed = true;

bool has_avx2()
{
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has && avx2_allowed;
}

#endif

} // namespace

void allow_avx2_blocks(bool allow)
{
#if ORVANE_AVX2_DISPATCH
    avx2_allowed = allow;
#else
    (void)allow;
#endif
}

// Each output's products in four lanes, as one output's loop forms them;
// the four outputs' lanes are then summed together. With the tap count a
// constant, each window's loop is laid out whole.
std::size_t polyphase_outputs_in_blocks(PolyphaseStage& stage, std::int16_t* out, std::size_t most)
{
#if ORVANE_AVX2_DISPATCH
    if (has_avx2()) {
        switch (stage.taps) {
        case 72:
            return polyphase_blocks_avx2<72>(stage, out, most);
        case 112:
            return polyphase_blocks_avx2<112>(stage, out, most);
        default:
            return 0;
        }
    }
#endif
    switch (stage.taps) {
    case 72:
        return polyphase_blocks<72>(stage, out, most);
    case 112:
        return polyphase_blocks<112>(stage, out, most);
    default:
        return 0;
    }
}

#else

std::size_t half_band_outputs_in_blocks(const std::int16_t*, const std::int16_t*, std::size_t,
                                        const std::int16_t*, const std::int16_t*, int, std::int16_t,
                                        std::int16_t, std::int16_t*)
{
    return 0;
}

std::size_t polyphase_outputs_in_blocks(PolyphaseStage&, std::int16_t*, std::size_t)
{
    return 0;
}

void allow_avx2_blocks(bool)
{
}

#endif
