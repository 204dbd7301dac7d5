// A chain of rate stages, the one way every rate change runs: frames are
// pushed, each stage hands its outputs on to the next, and N inputs give
// exactly floor(N * out_rate / in_rate) outputs, the input being silence
// before its first value and after its last. Each kind of stage keeps its
// own loops; the chain only moves values between them and counts.
//
// Linear phase and no delay: output k stands for time k / out_rate, input
// i for time i / in_rate.
#ifndef ORVANE_RATE_CHAIN_H
#define ORVANE_RATE_CHAIN_H

#include "rate/decimator_coefficients.h"
#include "rate/decimator_stage.h"
#include "rate/half_band_stage.h"
#include "rate/polyphase_stage.h"

#include <cstddef>
#include <cstdint>

enum class StageKind {
    fir,       // DecimatorStage: up 1 or 2, down by whole steps
    half_band, // HalfBandStage: down 2, half the products
    polyphase, // PolyphaseStage: a fractional ratio
};

// One stage of a chain; only the member of its kind is used.
struct ChainStage {
    StageKind kind = StageKind::fir;
    const FirStage* fir = nullptr; // the taps of a fir or half-band stage
    DecimatorStage fir_stage;
    HalfBandStage half_band;
    PolyphaseStage polyphase;
};

constexpr int rate_chain_most_stages = 3;

struct RateChain {
    std::uint32_t in_rate = 0; // 0: no chain
    std::uint32_t out_rate = 0;
    int stage_count = 0;
    ChainStage stages[rate_chain_most_stages];
    std::uint64_t inputs = 0;  // values pushed
    std::uint64_t outputs = 0; // values given out
};

// Building a chain: the rates, then its stages in order (a FirStage
// becomes a half-band stage where its taps allow, a polyphase stage comes
// last), then the silence before the input that the first stage's buffer
// starts with, so that output 0's window is centred on time 0.
RateChain start_rate_chain(std::uint32_t in_rate, std::uint32_t out_rate);
void add_fir_stage(RateChain& chain, const FirStage* fir);
void add_polyphase_stage(RateChain& chain, const PolyphaseStage& taps);
void fill_silence_before(RateChain& chain);

// Takes count input values and writes the outputs they complete at out;
// returns how many (at most floor((inputs so far) * out / in) in all).
std::size_t rate_chain_push(RateChain& chain, const std::int16_t* values, std::size_t count,
                            std::int16_t* out);

// Ends the stream: writes the outputs that wait for the silence after the
// last input at out and returns how many. The chain then takes nothing
// more until it is made anew.
std::size_t rate_chain_finish(RateChain& chain, std::int16_t* out);

#endif
