/*
 * Checks how a wave input's coding, channel count and sample rate are turned into a conversion
 * plan, without reading or converting any samples. Each table row is made into a layout, planned,
 * and compared with the expected route, rate stage and level scale, once for normal and once for
 * high-fidelity output. The remaining tests look at the rate table behind the plan: which rates it
 * accepts, and whether its stage columns agree with what the decimator and the resampler support.
 */
#include "convert/wave_plan.h"

#include "rate/decimator.h"
#include "rate/rate_down.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Sets just the rate, coding, container size and channel count; the rest of the layout keeps its
// defaults, so a plan that came to depend on another field would need it set here.
WaveLayout layout_of(SampleCoding coding, int channels, std::uint32_t rate)
{
    WaveLayout layout;
    layout.format.sample_rate = rate;
    layout.coding = coding;
    layout.container_bytes = coding == SampleCoding::integer ? 2 : 1;
    layout.channels = channels;
    return layout;
}

} // namespace

TEST(WavePlan, RouteAndRateStage)
{
    const SampleCoding pcm = SampleCoding::integer;
    const SampleCoding alaw = SampleCoding::alaw;
    const SampleCoding mulaw = SampleCoding::mulaw;
    const struct {
        SampleCoding coding;
        int channels;
        std::uint32_t rate;
        WaveRoute route;
        RateStage stage;
        // Output values per window of 11 input frames, and 1 where no box filter runs. At 11025
        // Hz, 11025 * 8 / 11 is about 8018 values a second; 22050 and 44100 Hz reach the same rate
        // with 4 and 2 phases.
        int box_phases;
    } rows[] = {
        {alaw, 1, 8000, WaveRoute::carry_alaw, RateStage::none, 1},
        {mulaw, 1, 8000, WaveRoute::carry_mulaw, RateStage::none, 1},
        // Codes that are mixed or resampled are decoded like PCM.
        {alaw, 2, 8000, WaveRoute::values, RateStage::none, 1},
        {mulaw, 1, 11025, WaveRoute::values, RateStage::box_filter, 8},
        {alaw, 1, 16000, WaveRoute::values, RateStage::decimator, 1},
        {pcm, 1, 8000, WaveRoute::values, RateStage::none, 1},
        {pcm, 2, 22050, WaveRoute::values, RateStage::box_filter, 4},
        {pcm, 1, 44100, WaveRoute::values, RateStage::box_filter, 2},
        {pcm, 2, 48000, WaveRoute::values, RateStage::decimator, 1},
    };
    for (const auto& row : rows) {
        const WavePlan plan =
            plan_wave_input(layout_of(row.coding, row.channels, row.rate), isdn_alaw_kind(), false);
        EXPECT_EQ(plan.route, row.route) << row.rate;
        EXPECT_EQ(plan.rate, row.rate);
        EXPECT_EQ(plan.stage, row.stage) << row.rate;
        EXPECT_EQ(plan.box_phases, row.box_phases) << row.rate;
        EXPECT_EQ(plan.levels, Levels::ladder);
    }
}

// With -g the box filter's rates go through the band-limited resampler,
// values are encoded by G.711, and carried codes stay carried.
TEST(WavePlan, HighFidelity)
{
    const struct {
        SampleCoding coding;
        int channels;
        std::uint32_t rate;
        WaveRoute route;
        RateStage stage;
    } rows[] = {
        {SampleCoding::alaw, 1, 8000, WaveRoute::carry_alaw, RateStage::none},
        {SampleCoding::mulaw, 1, 8000, WaveRoute::carry_mulaw, RateStage::none},
        {SampleCoding::integer, 1, 8000, WaveRoute::values, RateStage::none},
        {SampleCoding::integer, 2, 11025, WaveRoute::values, RateStage::rate_down},
        {SampleCoding::integer, 1, 22050, WaveRoute::values, RateStage::rate_down},
        {SampleCoding::alaw, 1, 44100, WaveRoute::values, RateStage::rate_down},
        {SampleCoding::integer, 1, 48000, WaveRoute::values, RateStage::decimator},
    };
    for (const auto& row : rows) {
        const WavePlan plan =
            plan_wave_input(layout_of(row.coding, row.channels, row.rate), isdn_alaw_kind(), true);
        EXPECT_EQ(plan.route, row.route) << row.rate;
        EXPECT_EQ(plan.stage, row.stage) << row.rate;
        // Holds for the carried rows too: the level scale follows the fidelity flag, not the
        // route.
        EXPECT_EQ(plan.levels, Levels::g711) << row.rate;
    }
}

TEST(WavePlan, OnlyTheTabledRatesAreAccepted)
{
    // Matching is exact: the direct neighbours of 8000 and the one below 48000 are refused, not
    // rounded to a listed rate.
    for (std::uint32_t rate : {0u, 7999u, 8001u, 9600u, 47999u, 192000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(find_input_rate(rate), nullptr) << rate;
    }
}

// The rates the table gives the decimator are exactly those it has a chain
// of stages for, and those it gives the resampler those it takes.
TEST(WavePlan, DecimatorRatesHaveTheirChains)
{
    int decimated = 0;
    for (const InputRate& entry : input_rates) {
        // This runs for the table's other rates as well, so a rate without a chain must give a
        // stage count of 0.
        const bool has_chain = init_decimator(entry.rate).stage_count > 0;
        EXPECT_EQ(has_chain, entry.stage == RateStage::decimator) << entry.rate;
        decimated += entry.stage == RateStage::decimator ? 1 : 0;
        EXPECT_EQ(rate_down_accepts(entry.rate), entry.g711_stage == RateStage::rate_down) << entry.rate;
    }
    // The loop sees only rates in the table. A chain whose rate has no entry there shows up only
    // as a difference in this count.
    EXPECT_EQ(decimated, decimator_chain_count);
}
