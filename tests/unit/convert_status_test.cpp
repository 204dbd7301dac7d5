#include "convert/convert_status.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

std::uint64_t exact_percentage(std::uint64_t done, std::uint64_t total)
{
    return done * 100 / total;
}

} // namespace

// The converters ask for a percentage only once the count reaches `next`;
// what the display then shows must match the exact percentage at every
// count, as if it had been asked every time.
TEST(PercentStep, SmallTotalsShowEveryChangeOnTime)
{
    for (std::uint64_t total = 1; total <= 450; ++total) {
        PercentStep step = percent_start(total);
        std::uint64_t shown = 0;
        for (std::uint64_t done = 1; done <= total; ++done) {
            if (done >= step.next) {
                shown = static_cast<std::uint64_t>(percent_at(step, done));
            }
            ASSERT_EQ(shown, exact_percentage(done, total)) << "total " << total << " done " << done;
        }
    }
}

// For large totals, jumping from one `next` to the following one must land
// exactly where the percentage rises, all the way to 100.
TEST(PercentStep, LargeTotalsRiseOneStepAtATime)
{
    for (std::uint64_t total : {std::uint64_t{42949673}, std::uint64_t{100000000}, std::uint64_t{4294967295},
                                std::uint64_t{4294967296} * 3 + 7}) {
        PercentStep step = percent_start(total);
        std::int32_t last = 0;
        while (step.next <= total) {
            const std::uint64_t at = step.next;
            EXPECT_EQ(exact_percentage(at - 1, total), static_cast<std::uint64_t>(last))
                << total << " at " << at;
            const std::int32_t percentage = percent_at(step, at);
            EXPECT_EQ(percentage, last + 1) << total << " at " << at;
            last = percentage;
        }
        EXPECT_EQ(last, 100) << total;
    }
    PercentStep half = percent_start(100000000);
    EXPECT_EQ(percent_at(half, 50000000), 50);
}

TEST(PercentStep, NoTotalNeverAsks)
{
    const PercentStep step = percent_start(0);
    EXPECT_EQ(step.next, UINT64_MAX);
}

TEST(PercentStep, CountsPastTheTotal)
{
    PercentStep step = percent_start(100);
    EXPECT_EQ(percent_at(step, 102), 102);
    EXPECT_EQ(percent_at(step, 110), 110);
}

// A data size that stands for "up to the end of the input" is the largest
// number there is; its first step must not wrap round to 0.
TEST(PercentStep, TheLargestTotalsFirstStepAtAHundredth)
{
    EXPECT_EQ(percent_start(UINT64_MAX).next, UINT64_C(184467440737095517));
    EXPECT_EQ(percent_start(UINT64_MAX - 15).next, UINT64_C(184467440737095516)); // a whole hundred
}
