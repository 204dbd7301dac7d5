#include "codes/mulaw_blocks.h"

// SSE2 belongs to every x86-64 processor; other hosts take the table.
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>

namespace {

// Swaps, in every byte, the bits that mask selects with those shift places
// above them. The shifts move 16-bit lanes; the masks keep any bit from
// crossing into the next byte.
template <int shift> __m128i swap_bits(__m128i v, __m128i mask)
{
    return _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, shift), mask),
                        _mm_slli_epi16(_mm_and_si128(v, mask), shift));
}

} // namespace

// A lookup per code is bound by the loads it issues, about a byte a cycle,
// and so was the slowest step of carrying a mu-law file over. G.711's
// mu-law to A-law table is piecewise linear, so sixteen codes go through it
// at once as byte arithmetic. With m the mu-law code's magnitude (0 for the
// smallest level, 127 for the largest; the file stores it inverted) and n
// the A-law code's, the table is
//
//   n = m - min(ceil(m / 2), 8) + min(max(m - 32, 0), 4)
//         + min(max(m - 47, 0), 2) + (m > 63) + (m > 79)
//
// and the sign bit carries over. A unit test holds it to the table for
// every code in every lane.
std::size_t mulaw_line_codes_in_blocks(const std::uint8_t* in, std::size_t count, std::uint8_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i sign = _mm_set1_epi8(static_cast<char>(-128));
    const __m128i low7 = _mm_set1_epi8(0x7F);
    const __m128i nibbles = _mm_set1_epi8(0x0F);
    const __m128i pairs = _mm_set1_epi8(0x33);
    const __m128i odd = _mm_set1_epi8(0x55);
    const std::size_t blocks = count / 16 * 16;
    for (std::size_t i = 0; i < blocks; i += 16) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i m = _mm_andnot_si128(u, low7);
        __m128i n = _mm_sub_epi8(m, _mm_min_epu8(_mm_avg_epu8(m, zero), _mm_set1_epi8(8)));
        n = _mm_add_epi8(n, _mm_min_epu8(_mm_subs_epu8(m, _mm_set1_epi8(32)), _mm_set1_epi8(4)));
        n = _mm_add_epi8(n, _mm_min_epu8(_mm_subs_epu8(m, _mm_set1_epi8(47)), _mm_set1_epi8(2)));
        // A true compare is all ones, -1: subtracting it adds one.
        n = _mm_sub_epi8(n, _mm_cmpgt_epi8(m, _mm_set1_epi8(63)));
        n = _mm_sub_epi8(n, _mm_cmpgt_epi8(m, _mm_set1_epi8(79)));
        // The A-law code: its even bits inverted, the sign bit as it was.
        __m128i v = _mm_or_si128(_mm_xor_si128(n, odd), _mm_and_si128(u, sign));
        // Its bits reversed: nibbles, bit pairs, then bits swap places.
        v = swap_bits<4>(v, nibbles);
        v = swap_bits<2>(v, pairs);
        v = swap_bits<1>(v, odd);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    }
    return blocks;
}

#else

std::size_t mulaw_line_codes_in_blocks(const std::uint8_t*, std::size_t, std::uint8_t*)
{
    return 0;
}

#endif
