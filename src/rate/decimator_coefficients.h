// The decimator's filter stages and, for each input rate, the chain of
// stages that brings it to 8000 Hz. The numbers come from
// tools/make_decimator_coefficients.py.
#ifndef ORVANE_DECIMATOR_COEFFICIENTS_H
#define ORVANE_DECIMATOR_COEFFICIENTS_H

#include <cstdint>

// Taps are integers in units of 2^-coefficient_bits; each phase sums to
// exactly 1 << coefficient_bits.
constexpr int coefficient_bits = 20;

// One stage: up (1 or 2) then a low-pass then down. Output i = up * c + p
// (phase p) is the sum over t of coefficients[p * taps + t] times input
// down * c + first + (sum of steps before p) + t, so output 0's window
// starts at input first (negative: the window is centred on the output's
// time) and the window moves on by steps[p] after an output of phase p.
struct FirStage {
    int up;
    int down;
    int taps;
    int first;
    int steps[2];
    const std::int32_t* coefficients;
};

constexpr int decimator_most_stages = 3;

struct DecimatorChain {
    std::uint32_t rate;
    int stage_count;
    const FirStage* stages[decimator_most_stages];
};

constexpr int decimator_chain_count = 6;
extern const DecimatorChain decimator_chains[decimator_chain_count];
// The band-limited way's chains, for the same rates.
extern const DecimatorChain sharp_decimator_chains[decimator_chain_count];

#endif
