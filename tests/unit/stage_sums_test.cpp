#include "rate/decimator.h"
#include "rate/decimator_stage.h"
#include "rate/fir_blocks.h"
#include "rate/half_band_stage.h"
#include "rate/polyphase_stage.h"
#include "rate/rate_stage_coefficients.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Values = std::vector<std::int16_t>;

// A stage's output as the taps define it: the whole 64-bit sum, rounded
// half up and clamped to 16 bits.
std::int16_t exact(const std::int32_t* taps, int count, const std::int16_t* x)
{
    std::int64_t sum = 0;
    for (int t = 0; t < count; ++t) {
        sum += std::int64_t{taps[t]} * x[t];
    }
    const std::int64_t value = (sum + (std::int64_t{1} << (coefficient_bits - 1))) >> coefficient_bits;
    return static_cast<std::int16_t>(value > 32767 ? 32767 : value < -32768 ? -32768 : value);
}

// A buffer's worth of values: noise over the whole range, or only full
// scale of either sign, whose sums reach far past 16 bits and test that no
// partial sum wraps; starting at a few offsets, so that every output sits
// at every place of the blocks that the sums are formed in.
std::vector<Values> inputs()
{
    std::vector<Values> all;
    std::uint32_t state = 2463534242u;
    for (bool extremes : {false, true}) {
        for (int round = 0; round < 8; ++round) {
            Values values(decimator_stage_capacity);
            for (std::int16_t& v : values) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                const std::int32_t r = static_cast<std::int32_t>(state >> 16) - 32768;
                v = static_cast<std::int16_t>(extremes ? (r < 0 ? -32768 : 32767) : r);
            }
            all.push_back(values);
        }
    }
    return all;
}

} // namespace

// Every half-band stage, the resampler's and the decimator's, gives the sum
// over all of its taps, however its loops split the taps and the outputs.
TEST(StageSums, HalfBandStagesGiveTheExactSum)
{
    std::vector<const FirStage*> stages = {&fir_half_band_44100, &fir_half_band_22050};
    for (const DecimatorChain& chain : decimator_chains) {
        for (int s = 0; s < chain.stage_count; ++s) {
            if (chain.stages[s]->down == 2) {
                stages.push_back(chain.stages[s]);
            }
        }
    }
    for (const FirStage* fir : stages) {
        for (const Values& input : inputs()) {
            for (std::size_t start : {std::size_t{0}, std::size_t{2}, std::size_t{6}, std::size_t{14}}) {
                ASSERT_TRUE(is_half_band(*fir)) << fir->taps << " taps";
                HalfBandStage stage;
                init_half_band_stage(stage, fir);
                std::copy(input.begin() + static_cast<long>(start), input.end(), stage.values);
                stage.filled = input.size() - start;
                Values out(decimator_stage_capacity);
                const std::size_t n = run_half_band_stage(stage, out.data(), out.size());
                ASSERT_EQ(n, (input.size() - start - static_cast<std::size_t>(fir->taps)) / 2 + 1);
                for (std::size_t j = 0; j < n; ++j) {
                    ASSERT_EQ(out[j], exact(fir->coefficients, fir->taps, input.data() + start + 2 * j))
                        << fir->taps << " taps, from " << start << ", output " << j;
                }
            }
        }
    }
}

// Both polyphase stages give each output the sum over its own row of taps,
// row and window moving on by the ratio, through the AVX2 loops where the
// processor has them and through the SSE2 ones.
TEST(StageSums, PolyphaseStagesGiveTheExactSum)
{
    for (bool avx2 : {true, false}) {
        allow_avx2_blocks(avx2);
        struct Design {
            const SplitTaps<rate_down_phases * rate_down_taps>* down_split;
            const SplitTaps<rate_up_phases * rate_up_taps>* up_split;
            const std::int32_t* taps;
            int phases;
            int count;
            int step;
        };
        const Design designs[] = {
            {&rate_down_split, nullptr, rate_down_coefficients, rate_down_phases, rate_down_taps,
             rate_down_step},
            {nullptr, &rate_up_split, rate_up_coefficients, rate_up_phases, rate_up_taps, 80},
            {nullptr, &rate_up_split, rate_up_coefficients, rate_up_phases, rate_up_taps, 320},
        };
        for (const Design& d : designs) {
            for (const Values& input : inputs()) {
                for (std::size_t most : {std::size_t{3}, std::size_t{5000}}) {
                    PolyphaseStage stage;
                    stage.high = d.down_split != nullptr ? d.down_split->high : d.up_split->high;
                    stage.low = d.down_split != nullptr ? d.down_split->low : d.up_split->low;
                    stage.phases = d.phases;
                    stage.taps = d.count;
                    stage.step = d.step;
                    std::copy(input.begin(), input.end(), stage.values);
                    stage.filled = input.size();
                    Values out(5000);
                    const std::size_t n = run_polyphase_stage(stage, out.data(), most);
                    ASSERT_GT(n, 0u);
                    for (std::size_t k = 0; k < n; ++k) {
                        const std::uint64_t phase = k * static_cast<std::uint64_t>(d.step);
                        const std::size_t window =
                            static_cast<std::size_t>(phase / static_cast<std::uint64_t>(d.phases));
                        const int row = static_cast<int>(phase % static_cast<std::uint64_t>(d.phases));
                        ASSERT_EQ(out[k], exact(d.taps + row * d.count, d.count, input.data() + window))
                            << d.phases << " phases, step " << d.step << ", output " << k;
                    }
                    if (most > n) {
                        const std::uint64_t next =
                            n * static_cast<std::uint64_t>(d.step) / static_cast<std::uint64_t>(d.phases);
                        EXPECT_GT(next + static_cast<std::uint64_t>(d.count), input.size())
                            << "an output left out";
                    }
                }
            }
        }
    }
    allow_avx2_blocks(true);
}

// Every plain FIR stage, the classic chains' and the band-limited way's of
// up to 245 taps, gives each output the sum over its phase's taps, window
// and phase moving on as the stage says: the two parts' sums stay exact
// over the longest windows too.
TEST(StageSums, FirStagesGiveTheExactSum)
{
    std::vector<const FirStage*> stages;
    for (const auto* chains : {&decimator_chains, &sharp_decimator_chains}) {
        for (const DecimatorChain& chain : *chains) {
            for (int s = 0; s < chain.stage_count; ++s) {
                if (!is_half_band(*chain.stages[s]) &&
                    std::find(stages.begin(), stages.end(), chain.stages[s]) == stages.end()) {
                    stages.push_back(chain.stages[s]);
                }
            }
        }
    }
    ASSERT_EQ(stages.size(), 6u); // 48000 and 24000 Hz down 3, 12000 Hz, and the three sharp ones
    for (const FirStage* fir : stages) {
        for (const Values& input : inputs()) {
            DecimatorStage stage;
            init_decimator_stage(stage, fir);
            std::copy(input.begin(), input.end(), stage.values);
            stage.filled = input.size();
            Values out(decimator_stage_capacity);
            const std::size_t n = run_decimator_stage(stage, out.data(), out.size());
            ASSERT_GT(n, 0u) << fir->taps << " taps";
            std::size_t window = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const int phase = static_cast<int>(i % static_cast<std::size_t>(fir->up));
                ASSERT_EQ(out[i],
                          exact(fir->coefficients + phase * fir->taps, fir->taps, input.data() + window))
                    << fir->taps << " taps, output " << i;
                window += static_cast<std::size_t>(fir->steps[phase]);
            }
            EXPECT_GT(window + static_cast<std::size_t>(fir->taps), input.size()) << "an output left out";
        }
    }
}
