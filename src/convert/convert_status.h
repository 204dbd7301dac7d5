// How a conversion ended, and how it reports its progress.
#ifndef ORVANE_CONVERT_STATUS_H
#define ORVANE_CONVERT_STATUS_H

#include <cstdint>

enum class ConvertStatus {
    ok,
    read_error,  // the input failed, as opposed to ending
    write_error, // a write, flush, seek or close of the output failed
};

// Called with the new percentage whenever it may have changed; the console
// decides what to show. Kept out of the per-code work: at most a few hundred
// calls a run.
struct ProgressHook {
    void (*update)(void* context, std::int32_t percentage) = nullptr;
    void* context = nullptr;
};

inline void report_progress(const ProgressHook& hook, std::int32_t percentage)
{
    if (hook.update != nullptr) {
        hook.update(hook.context, percentage);
    }
}

// Tracks where a whole-number percentage done/total next changes, so that
// the division runs once per step rather than once per unit of work.
struct PercentStep {
    std::uint64_t total = 0;
    std::uint64_t next = 0; // the count at which the percentage next rises
};

inline PercentStep percent_start(std::uint64_t total)
{
    PercentStep step;
    step.total = total;
    // Without a total the display stays at its starting 0.
    // ceil(total / 100), without the overflow of total + 99 for a size
    // that stands for "up to the end".
    step.next = total == 0 ? UINT64_MAX : total / 100 + (total % 100 != 0 ? 1 : 0);
    return step;
}

// The percentage for done, and the next count worth asking about.
inline std::int32_t percent_at(PercentStep& step, std::uint64_t done)
{
    const std::uint64_t percentage = done * 100 / step.total;
    step.next = ((percentage + 1) * step.total + 99) / 100;
    return static_cast<std::int32_t>(percentage);
}

#endif
