// A streaming low-pass decimator that brings 16-bit values at 12000, 16000,
// 24000, 32000, 48000 or 96000 Hz down to 8000 Hz, in integer arithmetic
// only, so that every host gives the same values.
//
// Linear phase and no delay: output j stands for input time j / 8000 s, the
// input is silence before its first value and after its last, and N input
// values give exactly floor(N * 8000 / rate) outputs. Measured on the
// outputs with tones, the passband is flat within 0.01 dB up to 3400 Hz, and
// everything from 4600 Hz up is more than 68 dB down, at every rate.
#ifndef ORVANE_DECIMATOR_H
#define ORVANE_DECIMATOR_H

#include "rate/decimator_coefficients.h"
#include "rate/split_taps.h"

#include <cstddef>
#include <cstdint>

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

// One stage's input values, from the first that a coming output still
// needs, and its taps split in two 16-bit parts, tap = high * 2^10 + low:
// each part's sum over 16-bit values then stays within 32 bits, and the
// two sums together give the exact 64-bit sum. Every stage rounds its
// values to 16 bits and clamps them, the ones it hands on to the next stage
// too: only a full-scale input with edges overshoots there, and that is
// clamped at the end all the same.
//
// A half-band stage (down 2, every tap at an even distance from the centre
// but the centre itself zero) keeps only its taps at odd distances in high
// and low, in order, and its centre tap whole: an output is then the sum
// over every other input from the window's start, plus the centre tap
// times the input in the middle, the same integer as over all the taps.
struct DecimatorStage {
    const FirStage* fir = nullptr;
    int padded_taps = 0;
    bool half_band = false;
    int centre = 0; // of a half-band stage's window
    std::int32_t centre_tap = 0;
    std::int16_t centre_high = 0; // the centre tap split as the others
    std::int16_t centre_low = 0;
    int even_taps = 0; // of a half-band stage, before padding
    std::int16_t high[decimator_most_taps] = {};
    std::int16_t low[decimator_most_taps] = {};
    std::int16_t values[decimator_stage_capacity + decimator_taps_at_once] = {};
    std::size_t filled = 0;
    std::size_t window = 0; // where the next output's taps start
    int phase = 0;
};

struct Decimator {
    std::uint32_t rate = 0;
    int stage_count = 0;
    DecimatorStage stages[decimator_most_stages];
    std::uint64_t inputs = 0;  // values pushed
    std::uint64_t outputs = 0; // values given out
};

// One stage on its own, as the decimator runs it: set up for its taps,
// run on the values it holds (at most `most` outputs at out; returns how
// many), and rid of the values that no coming output needs.
void init_decimator_stage(DecimatorStage& stage, const FirStage* fir);
std::size_t run_decimator_stage(DecimatorStage& stage, std::int16_t* out, std::size_t most);
void compact_decimator_stage(DecimatorStage& stage);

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
std::size_t decimator_push(Decimator& decimator, const std::int16_t* values, std::size_t count,
                           std::int16_t* out);

// Ends the stream: writes the outputs that wait for the silence after the
// last input at out (at most decimator_tail_room) and returns how many.
// The decimator then takes nothing more until it is made anew.
std::size_t decimator_finish(Decimator& decimator, std::int16_t* out);

#endif
