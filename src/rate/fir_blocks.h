// The band-limited stages' sums several outputs at a time, where the host's
// vector unit forms them with its 16-bit multiply-and-add; on other hosts
// the stages' own loops form every output.
//
// Every sum is the exact one the loops form: taps split as
// tap = high * 2^split_taps_bits + low, each part's sum held in 32 bits,
// and the two put together without 64 bits, since with L the low sum plus
// the rounding half,
//
//   floor((H * 2^10 + L) / 2^20) = floor((H + floor(L / 2^10)) / 2^10).
//
// Both parts' sums stay within 32 bits for every 16-bit input: the low
// parts are at most 2^9 in size, so 64 of them give less than 2^30.
#ifndef ORVANE_FIR_BLOCKS_H
#define ORVANE_FIR_BLOCKS_H

#include "rate/polyphase_stage.h"

#include <cstddef>
#include <cstdint>

// A half-band stage's outputs, 8 at a time: output j is the sum over k of
// tap k times evens[j + k], for `taps` taps (an even count) split in high
// and low, plus the centre tap (split the same way) times centres[j],
// rounded half up to 16 bits and clamped. Writes as many whole blocks of 8
// of the first n outputs as there are and returns how many (0 on a host
// without the vector unit). Reads evens up to n - 1 + taps - 1 and centres
// up to n - 1.
std::size_t half_band_outputs_in_blocks(const std::int16_t* evens, const std::int16_t* centres, std::size_t n,
                                        const std::int16_t* high, const std::int16_t* low, int taps,
                                        std::int16_t centre_high, std::int16_t centre_low, std::int16_t* out);

// The most taps, odd ones and centre left out, of a half-band stage.
constexpr int half_band_most_taps = 32;

// A polyphase stage's outputs, 4 at a time, as run_polyphase_stage forms
// them: as many groups of 4 as lie within the values held and within
// `most`, written at out, the stage's window and fraction moved on past
// them; returns how many (0 on a host without the vector unit).
std::size_t polyphase_outputs_in_blocks(PolyphaseStage& stage, std::int16_t* out, std::size_t most);

// Whether the polyphase blocks may take AVX2 where the processor has it
// (they do unless told otherwise), so that the tests reach the SSE2 loops
// on such a processor too.
void allow_avx2_blocks(bool allow);

#endif
