#include "rate/rate_up.h"

#include "rate/rate_stage_coefficients.h"

#include <cstring>

bool rate_up_accepts(std::uint32_t rate)
{
    return rate == 11025 || rate == 22050 || rate == 44100;
}

RateUp init_rate_up(std::uint32_t rate)
{
    RateUp r;
    if (!rate_up_accepts(rate)) {
        return r;
    }
    r.rate = rate;
    PolyphaseStage& s = r.stage;
    s.high = rate_up_split.high;
    s.low = rate_up_split.low;
    s.phases = rate_up_phases;
    s.taps = rate_up_taps;
    s.step = static_cast<int>(8000 * 441 / rate); // 320, 160 or 80
    // Output 0's window starts `reach` inputs before time 0, in silence.
    s.filled = rate_up_reach;
    return r;
}

std::size_t rate_up_push(RateUp& r, const std::int16_t* values, std::size_t count, std::int16_t* out)
{
    std::size_t made = 0;
    PolyphaseStage& s = r.stage;
    while (count > 0) {
        std::size_t n = polyphase_capacity - s.filled;
        n = n < count ? n : count;
        std::memcpy(s.values + s.filled, values, n * sizeof(std::int16_t));
        s.filled += n;
        values += n;
        count -= n;
        r.inputs += n;
        made += run_polyphase_stage(s, out + made, rate_up_room(polyphase_capacity));
    }
    r.outputs += made;
    return made;
}

std::size_t rate_up_finish(RateUp& r, std::int16_t* out)
{
    if (r.rate == 0) {
        return 0;
    }
    const std::uint64_t total = r.inputs * r.rate / 8000;
    std::size_t made = 0;
    PolyphaseStage& s = r.stage;
    while (r.outputs < total) {
        std::memset(s.values + s.filled, 0, (polyphase_capacity - s.filled) * sizeof(std::int16_t));
        s.filled = polyphase_capacity;
        const std::size_t n = run_polyphase_stage(s, out + made, static_cast<std::size_t>(total - r.outputs));
        made += n;
        r.outputs += n;
    }
    return made;
}
