/*
 * Chooses the decoder and rate stage for A-law input, and counts the samples that the chosen stage
 * will make of a number of codes.
 */
#include "convert/alaw_plan.h"

#include "codes/code_expansion.h"

AlawPlan plan_alaw_input(std::int32_t bits, std::int32_t rate, bool g711)
{
    AlawPlan plan;
    plan.bits = bits;
    plan.rate = rate;
    if (g711) {
        plan.decoder = LevelDecoder::g711;
        plan.stage = rate == 8000 ? OutputStage::repeat : OutputStage::rate_up;
    }
    return plan;
}

std::uint64_t wave_samples_for_codes(const AlawPlan& plan, std::uint64_t codes)
{
    if (plan.stage == OutputStage::rate_up) {
        // codes * rate would overflow 64 bits only past 2^48 codes; split it.
        const std::uint64_t rate = static_cast<std::uint64_t>(plan.rate);
        // 12000 codes at 11025 Hz: 11025 for the first 8000, and 5512 for the other 4000, 16537 in
        // all.
        return codes / 8000 * rate + codes % 8000 * rate / 8000;
    }
    const RepeatPattern pattern = repeat_pattern(plan.rate);
    if (pattern.phases == 1) {
        return codes;
    }
    // A full round of phases gives 11 samples; the codes left over add their own copies.
    std::uint64_t samples = (codes / pattern.phases) * 11;
    for (std::uint64_t phase = 0; phase < codes % pattern.phases; ++phase) {
        samples += pattern.copies[phase];
    }
    return samples;
}
