#include "rate/rate_chain.h"

#include <cstring>

namespace {

// The buffer a stage takes its input values in.
struct StageInput {
    std::int16_t* values;
    std::size_t* filled;
};

StageInput input_of(ChainStage& stage)
{
    switch (stage.kind) {
    case StageKind::half_band:
        return {stage.half_band.values, &stage.half_band.filled};
    case StageKind::polyphase:
        return {stage.polyphase.values, &stage.polyphase.filled};
    case StageKind::fir:
        break;
    }
    return {stage.fir_stage.values, &stage.fir_stage.filled};
}

// Each kind's own loops, which drop the values no coming output needs.
std::size_t run_stage(ChainStage& stage, std::int16_t* out, std::size_t most)
{
    switch (stage.kind) {
    case StageKind::half_band:
        return run_half_band_stage(stage.half_band, out, most);
    case StageKind::polyphase:
        return run_polyphase_stage(stage.polyphase, out, most);
    case StageKind::fir:
        break;
    }
    return run_decimator_stage(stage.fir_stage, out, most);
}

// Runs every stage on what the first one holds, the last one giving at most
// `most` values at out; returns how many it gave.
std::size_t run_chain(RateChain& chain, std::int16_t* out, std::size_t most)
{
    for (int s = 0; s + 1 < chain.stage_count; ++s) {
        const StageInput next = input_of(chain.stages[s + 1]);
        *next.filled +=
            run_stage(chain.stages[s], next.values + *next.filled, decimator_stage_capacity - *next.filled);
    }
    const std::size_t made = run_stage(chain.stages[chain.stage_count - 1], out, most);
    chain.outputs += made;
    return made;
}

// Pushes whole buffers of the first stage until count values are in.
constexpr std::size_t no_limit = static_cast<std::size_t>(-1);

} // namespace

RateChain start_rate_chain(std::uint32_t in_rate, std::uint32_t out_rate)
{
    RateChain chain;
    chain.in_rate = in_rate;
    chain.out_rate = out_rate;
    return chain;
}

void add_fir_stage(RateChain& chain, const FirStage* fir)
{
    ChainStage& stage = chain.stages[chain.stage_count++];
    stage.fir = fir;
    if (is_half_band(*fir)) {
        stage.kind = StageKind::half_band;
        init_half_band_stage(stage.half_band, fir);
    } else {
        stage.kind = StageKind::fir;
        init_decimator_stage(stage.fir_stage, fir);
    }
}

void add_polyphase_stage(RateChain& chain, const PolyphaseStage& taps)
{
    ChainStage& stage = chain.stages[chain.stage_count++];
    stage.kind = StageKind::polyphase;
    stage.polyphase = taps;
}

// Output 0 of the last stage starts its window at its input `first` (minus
// the polyphase stage's reach), before time 0; so the stage before it
// starts with that output, and so on back to the first stage, whose window
// then starts before the first input. The values before it are the
// silence before the input. Only the last stage may take more than one
// phase.
void fill_silence_before(RateChain& chain)
{
    std::int64_t first_input = 0;
    for (int s = chain.stage_count - 1; s >= 0; --s) {
        const ChainStage& stage = chain.stages[s];
        if (stage.kind == StageKind::polyphase) {
            first_input = -stage.polyphase.reach;
        } else {
            first_input = stage.fir->down * first_input + stage.fir->first;
        }
    }
    *input_of(chain.stages[0]).filled = static_cast<std::size_t>(-first_input);
}

std::size_t rate_chain_push(RateChain& chain, const std::int16_t* values, std::size_t count,
                            std::int16_t* out)
{
    std::size_t made = 0;
    const StageInput first = input_of(chain.stages[0]);
    while (count > 0) {
        std::size_t n = decimator_stage_capacity - *first.filled;
        n = n < count ? n : count;
        std::memcpy(first.values + *first.filled, values, n * sizeof(std::int16_t));
        *first.filled += n;
        values += n;
        count -= n;
        chain.inputs += n;
        made += run_chain(chain, out + made, no_limit);
    }
    return made;
}

std::size_t rate_chain_finish(RateChain& chain, std::int16_t* out)
{
    if (chain.stage_count == 0) {
        return 0;
    }
    const std::uint64_t total = chain.inputs * chain.out_rate / chain.in_rate;
    std::size_t made = 0;
    const StageInput first = input_of(chain.stages[0]);
    while (chain.outputs < total) {
        std::memset(first.values + *first.filled, 0,
                    (decimator_stage_capacity - *first.filled) * sizeof(std::int16_t));
        *first.filled = decimator_stage_capacity;
        made += run_chain(chain, out + made, static_cast<std::size_t>(total - chain.outputs));
    }
    return made;
}
