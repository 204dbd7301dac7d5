#include "rate/decimator.h"

#include "rate/fir_blocks.h"
#include "rate/fir_output.h"

#include <cstring>

namespace {

constexpr int split_bits = decimator_split_bits;

// Forms the stage's outputs as long as their windows lie within the values
// held, up to most of them; returns how many. Called with the padded tap
// count as a constant (0: the stage's own), so that the compiler lays out
// each window's products as a few whole vectors: the sums over 16-bit
// values in 32 bits are what the multiply-and-add instructions do.
template <int Taps, int Down = 0>
std::size_t run_windows(DecimatorStage& stage, std::int16_t* out, std::size_t most)
{
    const FirStage& fir = *stage.fir;
    const int taps = Taps != 0 ? Taps : stage.padded_taps;
    const std::size_t needed = static_cast<std::size_t>(fir.taps);
    std::size_t window = stage.window;
    int phase = stage.phase;
    std::size_t n = 0;
    for (; n < most && window + needed <= stage.filled; ++n) {
        const std::int16_t* x = stage.values + window;
        const std::int16_t* high = stage.high + phase * taps;
        const std::int16_t* low = stage.low + phase * taps;
        std::int32_t high_sum = 0;
        std::int32_t low_sum = 0;
        for (int t = 0; t < taps; ++t) {
            high_sum += x[t] * high[t];
            low_sum += x[t] * low[t];
        }
        const std::int64_t sum = static_cast<std::int64_t>(high_sum) * (1 << split_bits) + low_sum;
        out[n] = fir_output(sum);
        if (Down != 0) {
            window += Down;
        } else {
            window += static_cast<std::size_t>(fir.steps[phase]);
            phase = phase + 1 == fir.up ? 0 : phase + 1;
        }
    }
    stage.window = window;
    stage.phase = phase;
    return n;
}

// A half-band stage's outputs, as run_windows gives them: the window's
// values at even offsets are taken apart first, so that the taps that are
// not zero meet contiguous values and each output costs half the products.
template <int Taps> std::size_t run_half_band(DecimatorStage& stage, std::int16_t* out, std::size_t most)
{
    const int taps = Taps != 0 ? Taps : stage.padded_taps;
    const std::size_t needed = static_cast<std::size_t>(stage.fir->taps);
    if (stage.window + needed > stage.filled) {
        return 0;
    }
    std::size_t n = (stage.filled - stage.window - needed) / 2 + 1;
    n = n < most ? n : most;
    // Output j takes evens j to j + (needed - 1) / 2 and the centre's odd
    // value; the evens past the last window meet only the padding's zero taps.
    std::int16_t evens[decimator_stage_capacity / 2 + decimator_most_taps];
    const std::int16_t* x = stage.values + stage.window;
    const std::size_t even_count = n + (needed - 1) / 2;
    for (std::size_t m = 0; m < even_count; ++m) {
        evens[m] = x[2 * m];
    }
    for (std::size_t m = even_count; m < n - 1 + static_cast<std::size_t>(taps); ++m) {
        evens[m] = 0;
    }
    const std::int16_t* middle = x + stage.centre;
    std::int16_t centres[decimator_stage_capacity / 2];
    for (std::size_t j = 0; j < n; ++j) {
        centres[j] = middle[2 * j];
    }
    const std::size_t blocks = half_band_outputs_in_blocks(
        evens, centres, n, stage.high, stage.low, stage.even_taps, stage.centre_high, stage.centre_low, out);
    for (std::size_t j = blocks; j < n; ++j) {
        const std::int16_t* e = evens + j;
        std::int32_t high_sum = 0;
        std::int32_t low_sum = 0;
        for (int t = 0; t < taps; ++t) {
            high_sum += e[t] * stage.high[t];
            low_sum += e[t] * stage.low[t];
        }
        const std::int64_t sum = static_cast<std::int64_t>(high_sum) * (1 << split_bits) + low_sum +
                                 static_cast<std::int64_t>(stage.centre_tap) * middle[2 * j];
        out[j] = fir_output(sum);
    }
    stage.window += 2 * n;
    return n;
}

// A case for each padded tap count that a stage has (32, 48, 96, and the
// band-limited way's 128, 168, 248; the half-band stages count their
// nonzero taps). 16 taps have no case of their
// own: with the count fixed at 16, GCC 12 unrolled the window into scalar
// products instead of vectors, and the 96000 Hz chain took 2.4 times as long
// as through the general loop.
std::size_t run_stage(DecimatorStage& stage, std::int16_t* out, std::size_t most)
{
    if (stage.half_band) {
        return stage.padded_taps == 32 ? run_half_band<32>(stage, out, most)
                                       : run_half_band<0>(stage, out, most);
    }
    switch (stage.padded_taps) {
    case 32:
        // The one phase of 48000 Hz down 3 steps by a constant.
        return stage.fir->up == 1 && stage.fir->down == 3 ? run_windows<32, 3>(stage, out, most)
                                                          : run_windows<32>(stage, out, most);
    case 48:
        return run_windows<48>(stage, out, most);
    case 96:
        return run_windows<96>(stage, out, most);
    case 128:
        return run_windows<128>(stage, out, most);
    case 168:
        return run_windows<168>(stage, out, most);
    case 248:
        return run_windows<248>(stage, out, most);
    default:
        return run_windows<0>(stage, out, most);
    }
}

// Drops the values that no coming output needs.
void compact(DecimatorStage& stage)
{
    const std::size_t drop = stage.window < stage.filled ? stage.window : stage.filled;
    std::memmove(stage.values, stage.values + drop, (stage.filled - drop) * sizeof(std::int16_t));
    stage.filled -= drop;
    stage.window -= drop;
}

// Runs every stage on what the first one holds, the last one giving at most
// `most` values at out; returns how many it gave.
std::size_t run_chain(Decimator& d, std::int16_t* out, std::size_t most)
{
    for (int s = 0; s + 1 < d.stage_count; ++s) {
        DecimatorStage& next = d.stages[s + 1];
        next.filled +=
            run_stage(d.stages[s], next.values + next.filled, decimator_stage_capacity - next.filled);
        compact(d.stages[s]);
    }
    DecimatorStage& last = d.stages[d.stage_count - 1];
    const std::size_t made = run_stage(last, out, most);
    compact(last);
    d.outputs += made;
    return made;
}

const DecimatorChain* chain_of(const DecimatorChain (&chains)[decimator_chain_count], std::uint32_t rate)
{
    for (const DecimatorChain& chain : chains) {
        if (chain.rate == rate) {
            return &chain;
        }
    }
    return nullptr;
}

// Whether the stage is a half-band one: down 2, a centre at an odd offset,
// and every tap at an even distance from it zero.
bool is_half_band(const FirStage& fir)
{
    const int centre = (fir.taps - 1) / 2;
    if (fir.up != 1 || fir.down != 2 || fir.taps % 2 == 0 || centre % 2 == 0) {
        return false;
    }
    for (int t = 1; t < fir.taps; t += 2) {
        if (t != centre && fir.coefficients[t] != 0) {
            return false;
        }
    }
    return true;
}

void split_tap(DecimatorStage& stage, int index, std::int32_t c)
{
    const std::int32_t high = (c + (1 << (split_bits - 1))) >> split_bits;
    stage.high[index] = static_cast<std::int16_t>(high);
    stage.low[index] = static_cast<std::int16_t>(c - high * (1 << split_bits));
}

void init_stage(DecimatorStage& stage, const FirStage* fir)
{
    stage.fir = fir;
    if (is_half_band(*fir)) {
        const int evens = (fir->taps + 1) / 2;
        stage.half_band = true;
        stage.centre = (fir->taps - 1) / 2;
        stage.centre_tap = fir->coefficients[stage.centre];
        stage.even_taps = evens;
        const std::int32_t centre_high = (stage.centre_tap + (1 << (split_bits - 1))) >> split_bits;
        stage.centre_high = static_cast<std::int16_t>(centre_high);
        stage.centre_low = static_cast<std::int16_t>(stage.centre_tap - centre_high * (1 << split_bits));
        stage.padded_taps =
            (evens + decimator_taps_at_once - 1) / decimator_taps_at_once * decimator_taps_at_once;
        for (int k = 0; k < evens; ++k) {
            split_tap(stage, k, fir->coefficients[2 * k]);
        }
        return;
    }
    stage.padded_taps =
        (fir->taps + decimator_taps_at_once - 1) / decimator_taps_at_once * decimator_taps_at_once;
    for (int p = 0; p < fir->up; ++p) {
        for (int t = 0; t < fir->taps; ++t) {
            split_tap(stage, p * stage.padded_taps + t, fir->coefficients[p * fir->taps + t]);
        }
    }
}

} // namespace

void init_decimator_stage(DecimatorStage& stage, const FirStage* fir)
{
    init_stage(stage, fir);
}

std::size_t run_decimator_stage(DecimatorStage& stage, std::int16_t* out, std::size_t most)
{
    return run_stage(stage, out, most);
}

void compact_decimator_stage(DecimatorStage& stage)
{
    compact(stage);
}

namespace {

Decimator init_chain(const DecimatorChain* chain)
{
    Decimator d;
    if (chain == nullptr) {
        return d;
    }
    d.rate = chain->rate;
    d.stage_count = chain->stage_count;
    // Output 0 of the last stage starts its window at its input `first`,
    // before time 0; so the stage before it starts with that output, and so
    // on back to the first stage, whose window then starts before the first
    // input. The values before it are the silence before the input. Every
    // stage but the one of 12000 Hz takes one phase, and that one is alone
    // in its chain.
    std::int64_t first_input = 0;
    for (int s = d.stage_count - 1; s >= 0; --s) {
        const FirStage* fir = chain->stages[s];
        init_stage(d.stages[s], fir);
        first_input = fir->down * first_input + fir->first;
    }
    d.stages[0].filled = static_cast<std::size_t>(-first_input);
    return d;
}

} // namespace

Decimator init_decimator(std::uint32_t rate)
{
    return init_chain(chain_of(decimator_chains, rate));
}

Decimator init_sharp_decimator(std::uint32_t rate)
{
    return init_chain(chain_of(sharp_decimator_chains, rate));
}

std::size_t decimator_push(Decimator& d, const std::int16_t* values, std::size_t count, std::int16_t* out)
{
    std::size_t made = 0;
    DecimatorStage& first = d.stages[0];
    while (count > 0) {
        std::size_t n = decimator_stage_capacity - first.filled;
        n = n < count ? n : count;
        std::memcpy(first.values + first.filled, values, n * sizeof(std::int16_t));
        first.filled += n;
        values += n;
        count -= n;
        d.inputs += n;
        made += run_chain(d, out + made, decimator_stage_capacity);
    }
    return made;
}

std::size_t decimator_finish(Decimator& d, std::int16_t* out)
{
    if (d.stage_count == 0) {
        return 0;
    }
    const std::uint64_t total = d.inputs * 8000 / d.rate;
    std::size_t made = 0;
    DecimatorStage& first = d.stages[0];
    while (d.outputs < total) {
        std::memset(first.values + first.filled, 0,
                    (decimator_stage_capacity - first.filled) * sizeof(std::int16_t));
        first.filled = decimator_stage_capacity;
        made += run_chain(d, out + made, static_cast<std::size_t>(total - d.outputs));
    }
    return made;
}
