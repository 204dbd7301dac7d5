#include "rate/rate_down.h"

#include "rate/rate_stage_coefficients.h"

#include <cstring>

namespace {

// The values the first stage takes in: the first half-band stage's, or the
// polyphase stage's when there is none.
std::int16_t* first_values(RateDown& r, std::size_t*& filled)
{
    if (r.half_band_count > 0) {
        filled = &r.half_bands[0].filled;
        return r.half_bands[0].values;
    }
    filled = &r.last.filled;
    return r.last.values;
}

// Runs every stage on what the first one holds, the last one giving at most
// `most` values at out; returns how many it gave.
std::size_t run_chain(RateDown& r, std::int16_t* out, std::size_t most)
{
    for (int s = 0; s < r.half_band_count; ++s) {
        const bool to_last = s + 1 == r.half_band_count;
        std::int16_t* next = to_last ? r.last.values : r.half_bands[s + 1].values;
        std::size_t& next_filled = to_last ? r.last.filled : r.half_bands[s + 1].filled;
        next_filled +=
            run_decimator_stage(r.half_bands[s], next + next_filled, polyphase_capacity - next_filled);
        compact_decimator_stage(r.half_bands[s]);
    }
    const std::size_t made = run_polyphase_stage(r.last, out, most);
    r.outputs += made;
    return made;
}

} // namespace

bool rate_down_accepts(std::uint32_t rate)
{
    return rate == 11025 || rate == 22050 || rate == 44100;
}

RateDown init_rate_down(std::uint32_t rate)
{
    RateDown r;
    if (!rate_down_accepts(rate)) {
        return r;
    }
    r.rate = rate;
    r.last.high = rate_down_split.high;
    r.last.low = rate_down_split.low;
    r.last.phases = rate_down_phases;
    r.last.taps = rate_down_taps;
    r.last.step = rate_down_step;
    const FirStage* halves[2] = {&fir_half_band_44100, &fir_half_band_22050};
    const FirStage** chain = rate == 44100 ? halves : halves + 1;
    r.half_band_count = rate == 44100 ? 2 : rate == 22050 ? 1 : 0;
    // Output 0's window starts `reach` values before time 0; each stage
    // before starts with the output that that window starts at, back to
    // the first stage, whose buffer then starts with the silence before the
    // input.
    std::int64_t first_input = -rate_down_reach;
    for (int s = r.half_band_count - 1; s >= 0; --s) {
        init_decimator_stage(r.half_bands[s], chain[s]);
        first_input = chain[s]->down * first_input + chain[s]->first;
    }
    std::size_t* filled = nullptr;
    first_values(r, filled);
    *filled = static_cast<std::size_t>(-first_input);
    return r;
}

std::size_t rate_down_push(RateDown& r, const std::int16_t* values, std::size_t count, std::int16_t* out)
{
    std::size_t made = 0;
    std::size_t* filled = nullptr;
    std::int16_t* first = first_values(r, filled);
    while (count > 0) {
        std::size_t n = polyphase_capacity - *filled;
        n = n < count ? n : count;
        std::memcpy(first + *filled, values, n * sizeof(std::int16_t));
        *filled += n;
        values += n;
        count -= n;
        r.inputs += n;
        made += run_chain(r, out + made, polyphase_capacity);
    }
    return made;
}

std::size_t rate_down_finish(RateDown& r, std::int16_t* out)
{
    if (r.rate == 0) {
        return 0;
    }
    const std::uint64_t total = r.inputs * 8000 / r.rate;
    std::size_t made = 0;
    std::size_t* filled = nullptr;
    std::int16_t* first = first_values(r, filled);
    while (r.outputs < total) {
        std::memset(first + *filled, 0, (polyphase_capacity - *filled) * sizeof(std::int16_t));
        *filled = polyphase_capacity;
        made += run_chain(r, out + made, static_cast<std::size_t>(total - r.outputs));
    }
    return made;
}
