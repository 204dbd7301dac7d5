/*
 * Builds the chain down to 8000 Hz: 44100 is halved twice, 22050 once and 11025 not at all before
 * the polyphase stage.
 */
#include "rate/rate_down.h"

#include "rate/rate_stage_coefficients.h"

bool rate_down_accepts(std::uint32_t rate)
{
    return rate == 11025 || rate == 22050 || rate == 44100;
}

RateDown init_rate_down(std::uint32_t rate)
{
    if (!rate_down_accepts(rate)) {
        return RateDown{};
    }
    RateDown r = start_rate_chain(rate, 8000);
    if (rate == 44100) {
        add_fir_stage(r, &fir_half_band_44100);
    }
    if (rate != 11025) {
        add_fir_stage(r, &fir_half_band_22050);
    }
    PolyphaseStage last;
    last.high = rate_down_split.high;
    last.low = rate_down_split.low;
    last.phases = rate_down_phases;
    last.taps = rate_down_taps;
    last.step = rate_down_step;
    last.reach = rate_down_reach;
    add_polyphase_stage(r, last);
    // Needs every stage in place, since it works back from the last stage to the first.
    fill_silence_before(r);
    return r;
}
