/*
 * Settles the route from a raw input to WAVE samples, and works out how many samples that route
 * yields. The count follows the stage and rate stored in the plan.
 */
#include "convert/raw_plan.h"

#include "convert/code_expansion.h"

RawPlan plan_raw_input(const RawKind& kind, const WaveCoding& coding, std::int32_t rate, bool g711)
{
    RawPlan plan;
    plan.kind = &kind;
    plan.coding = &coding;
    plan.rate = rate;
    // Any one of these leaves the ladder; otherwise the defaults of RawPlan stand.
    if (g711 || !kind.classic || coding.law != CodeLaw::linear) {
        plan.levels = Levels::g711;
        plan.stage = rate == 8000 ? OutputStage::repeat : OutputStage::rate_up;
    }
    return plan;
}

std::uint64_t wave_samples_for_units(const RawPlan& plan, std::uint64_t units)
{
    if (plan.stage == OutputStage::rate_up) {
        // units * rate would overflow 64 bits only past 2^48 units; split it.
        const std::uint64_t rate = static_cast<std::uint64_t>(plan.rate);
        // Still the exact floor: 8001 units at 11025 give 11025 + 1 = 11026.
        return units / 8000 * rate + units % 8000 * rate / 8000;
    }
    const RepeatPattern pattern = repeat_pattern(plan.rate);
    if (pattern.phases == 1) {
        return units;
    }
    // A full cycle of the pattern makes 11 samples; the loop adds the copies of a partial one.
    std::uint64_t samples = (units / pattern.phases) * 11;
    for (std::uint64_t phase = 0; phase < units % pattern.phases; ++phase) {
        samples += pattern.copies[phase];
    }
    return samples;
}
