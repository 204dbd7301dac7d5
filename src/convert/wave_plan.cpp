#include "convert/wave_plan.h"

const InputRate* find_input_rate(std::uint32_t rate)
{
    for (const InputRate& entry : input_rates) {
        if (entry.rate == rate) {
            return &entry;
        }
    }
    return nullptr;
}

WavePlan plan_wave_input(const WaveLayout& layout, bool g711)
{
    WavePlan plan;
    const InputRate* rate = find_input_rate(layout.format.sample_rate);
    if (rate != nullptr) {
        plan.rate = rate->rate;
        plan.stage = g711 ? rate->g711_stage : rate->stage;
        plan.box_phases = rate->box_phases;
    }
    plan.encoding = g711 ? Encoding::g711 : Encoding::ladder;
    plan.end = g711 ? DataEnd::whole_frames : layout.size_unknown ? DataEnd::as_arrived : DataEnd::repeat;
    // G.711 codes that need no mixing and no rate change keep their code;
    // anywhere else they are decoded to G.711's levels and go the way PCM goes.
    const bool carried = plan.stage == RateStage::none && layout.channels == 1;
    if (carried && layout.coding == SampleCoding::alaw) {
        plan.route = WaveRoute::carry_alaw;
    } else if (carried && layout.coding == SampleCoding::mulaw) {
        plan.route = WaveRoute::carry_mulaw;
    }
    return plan;
}
