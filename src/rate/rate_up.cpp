/*
 * Builds the interpolator as one polyphase stage, whose taps serve all three rates while its step
 * follows the rate.
 */
#include "rate/rate_up.h"

#include "rate/rate_stage_coefficients.h"

bool rate_up_accepts(std::uint32_t rate)
{
    return rate == 11025 || rate == 22050 || rate == 44100;
}

RateUp init_rate_up(std::uint32_t rate)
{
    if (!rate_up_accepts(rate)) {
        return RateUp{};
    }
    RateUp r = start_rate_chain(8000, rate);
    PolyphaseStage s;
    s.high = rate_up_split.high;
    s.low = rate_up_split.low;
    s.phases = rate_up_phases;
    s.taps = rate_up_taps;
    // Multiplying first keeps the division exact: 3528000 / 44100 is 80, where 8000 / 44100 would
    // be 0.
    s.step = static_cast<int>(8000 * 441 / rate); // 320, 160 or 80
    s.reach = rate_up_reach;
    add_polyphase_stage(r, s);
    fill_silence_before(r);
    return r;
}
