#include "convert/wave_plan.h"

WavePlan plan_wave_input(const WaveLayout& layout, const RawKind& kind, bool g711)
{
    WavePlan plan;
    plan.kind = &kind;
    const bool g711_stages = g711 || !kind.classic;
    const InputRate* rate = find_input_rate(layout.format.sample_rate);
    if (rate != nullptr) {
        plan.rate = rate->rate;
        plan.stage = g711_stages ? rate->g711_stage : rate->stage;
        plan.box_phases = rate->box_phases;
    }
    plan.levels = g711_stages ? Levels::g711 : Levels::ladder;
    // G.711 codes that need no mixing and no rate change keep their code
    // into an output of codes; anywhere else they are decoded to G.711's
    // levels and go the way PCM goes.
    const bool carried = plan.stage == RateStage::none && layout.channels == 1 && kind.law != CodeLaw::linear;
    if (carried && layout.coding == SampleCoding::alaw) {
        plan.route = WaveRoute::carry_alaw;
    } else if (carried && layout.coding == SampleCoding::mulaw) {
        plan.route = WaveRoute::carry_mulaw;
    }
    return plan;
}
