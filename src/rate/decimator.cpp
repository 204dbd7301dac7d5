/*
 * Looks an input rate up in one of two chain tables and builds a decimator to 8000 Hz from the
 * entry's stages.
 */
#include "rate/decimator.h"

namespace {

Decimator init_chain(const DecimatorChain (&chains)[decimator_chain_count], std::uint32_t rate)
{
    for (const DecimatorChain& chain : chains) {
        if (chain.rate == rate) {
            Decimator d = start_rate_chain(rate, 8000);
            // Table order is signal order: in decimator_chains, 96000 Hz goes down 2, 3 and 2,
            // through 48000 and 16000 to 8000.
            for (int s = 0; s < chain.stage_count; ++s) {
                add_fir_stage(d, chain.stages[s]);
            }
            fill_silence_before(d);
            return d;
        }
    }
    // A rate without an entry gets a default Decimator with no stage added, and no error is
    // raised.
    return Decimator{};
}

} // namespace

Decimator init_decimator(std::uint32_t rate)
{
    return init_chain(decimator_chains, rate);
}

Decimator init_sharp_decimator(std::uint32_t rate)
{
    return init_chain(sharp_decimator_chains, rate);
}
