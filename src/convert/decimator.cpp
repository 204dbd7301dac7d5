#include "convert/decimator.h"

#include <cstring>

namespace {

// Round half up: add half a unit and shift (an arithmetic shift, the floor,
// for negative sums too).
constexpr std::int64_t rounding = std::int64_t{1} << (coefficient_bits - 1);

std::int32_t round_sum(std::int64_t sum)
{
    return static_cast<std::int32_t>((sum + rounding) >> coefficient_bits);
}

std::int16_t clamp16(std::int32_t value)
{
    if (value > 32767) {
        return 32767;
    }
    if (value < -32768) {
        return -32768;
    }
    return static_cast<std::int16_t>(value);
}

// One output's sum, for a window of taps values starting at x. The
// symmetric shapes add the two inputs that share a tap first.
std::int64_t symmetric_sum(const std::int32_t* c, int taps, const std::int32_t* x)
{
    const int half = taps / 2;
    std::int64_t sum = static_cast<std::int64_t>(c[half]) * x[half];
    for (int t = 0; t < half; ++t) {
        sum += static_cast<std::int64_t>(c[t]) * (x[t] + x[taps - 1 - t]);
    }
    return sum;
}

// The outermost taps are nonzero, and then every other one up to the
// centre.
std::int64_t half_band_sum(const std::int32_t* c, int taps, const std::int32_t* x)
{
    const int half = taps / 2;
    std::int64_t sum = static_cast<std::int64_t>(c[half]) * x[half];
    for (int t = 0; t < half; t += 2) {
        sum += static_cast<std::int64_t>(c[t]) * (x[t] + x[taps - 1 - t]);
    }
    return sum;
}

std::int64_t plain_sum(const std::int32_t* c, int taps, const std::int32_t* x)
{
    std::int64_t sum = 0;
    for (int t = 0; t < taps; ++t) {
        sum += static_cast<std::int64_t>(c[t]) * x[t];
    }
    return sum;
}

std::int64_t output_sum(const FirStage& fir, int phase, const std::int32_t* x)
{
    switch (fir.shape) {
    case FirShape::symmetric:
        return symmetric_sum(fir.coefficients, fir.taps, x);
    case FirShape::half_band:
        return half_band_sum(fir.coefficients, fir.taps, x);
    default:
        return plain_sum(fir.coefficients + phase * fir.taps, fir.taps, x);
    }
}

// Forms the stage's outputs as long as their windows lie within the values
// held, up to most of them; returns how many.
std::size_t run_stage(DecimatorStage& stage, std::int32_t* out, std::size_t most)
{
    const FirStage& fir = *stage.fir;
    const std::size_t taps = static_cast<std::size_t>(fir.taps);
    std::size_t n = 0;
    while (n < most && stage.window + taps <= stage.filled) {
        out[n++] = round_sum(output_sum(fir, stage.phase, stage.values + stage.window));
        stage.window += static_cast<std::size_t>(fir.steps[stage.phase]);
        stage.phase = stage.phase + 1 == fir.up ? 0 : stage.phase + 1;
    }
    return n;
}

// Drops the values that no coming output needs.
void compact(DecimatorStage& stage)
{
    const std::size_t drop = stage.window < stage.filled ? stage.window : stage.filled;
    std::memmove(stage.values, stage.values + drop, (stage.filled - drop) * sizeof(std::int32_t));
    stage.filled -= drop;
    stage.window -= drop;
}

// Runs every stage on what the first one holds, the last one giving at most
// `most` values at out; returns how many it gave.
std::size_t run_chain(Decimator& d, std::int16_t* out, std::size_t most)
{
    for (int s = 0; s + 1 < d.stage_count; ++s) {
        DecimatorStage& next = d.stages[s + 1];
        const std::size_t made =
            run_stage(d.stages[s], next.values + next.filled, decimator_stage_capacity - next.filled);
        next.filled += made;
        compact(d.stages[s]);
    }
    DecimatorStage& last = d.stages[d.stage_count - 1];
    std::int32_t values[decimator_stage_capacity];
    const std::size_t made =
        run_stage(last, values, most < decimator_stage_capacity ? most : decimator_stage_capacity);
    compact(last);
    for (std::size_t i = 0; i < made; ++i) {
        out[i] = clamp16(values[i]);
    }
    d.outputs += made;
    return made;
}

const DecimatorChain* chain_of(std::uint32_t rate)
{
    for (const DecimatorChain& chain : decimator_chains) {
        if (chain.rate == rate) {
            return &chain;
        }
    }
    return nullptr;
}

} // namespace

bool decimator_accepts(std::uint32_t rate)
{
    return chain_of(rate) != nullptr;
}

Decimator init_decimator(std::uint32_t rate)
{
    Decimator d;
    const DecimatorChain* chain = chain_of(rate);
    if (chain == nullptr) {
        return d;
    }
    d.rate = rate;
    d.stage_count = chain->stage_count;
    // Output 0 of the last stage starts its window at its input `first`,
    // before time 0; so the stage before it starts with that output, and so
    // on back to the first stage, whose window then starts `lead` values
    // before the first input. Those values are the silence before the input.
    // Every stage but the one of 12000 Hz takes one phase, and that one is
    // alone in its chain.
    std::int64_t first_input = 0;
    for (int s = d.stage_count - 1; s >= 0; --s) {
        d.stages[s].fir = chain->stages[s];
        first_input = chain->stages[s]->down * first_input + chain->stages[s]->first;
    }
    d.stages[0].filled = static_cast<std::size_t>(-first_input);
    return d;
}

std::size_t decimator_room(std::size_t count)
{
    // 12000 Hz gives the most: 2 values for every 3, one more where the
    // piece ends between them.
    return count / 3 * 2 + 2;
}

std::size_t decimator_push(Decimator& d, const std::int16_t* values, std::size_t count, std::int16_t* out)
{
    std::size_t made = 0;
    DecimatorStage& first = d.stages[0];
    while (count > 0) {
        std::size_t n = decimator_stage_capacity - first.filled;
        n = n < count ? n : count;
        for (std::size_t i = 0; i < n; ++i) {
            first.values[first.filled + i] = values[i];
        }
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
                    (decimator_stage_capacity - first.filled) * sizeof(std::int32_t));
        first.filled = decimator_stage_capacity;
        made += run_chain(d, out + made, static_cast<std::size_t>(total - d.outputs));
    }
    return made;
}
