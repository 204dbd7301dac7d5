#include "rate/rate_down.h"
#include "rate/rate_up.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Each direction at each of its rates: the rates in and out, and the
// stream through a new resampler, pushed in pieces whose sizes follow the
// pattern round and round (one piece for an empty one).
struct Case {
    bool down;
    std::uint32_t rate; // the rate other than 8000 Hz
    std::uint32_t in() const
    {
        return down ? rate : 8000;
    }
    std::uint32_t out() const
    {
        return down ? 8000 : rate;
    }
};

const Case cases[] = {{true, 11025},  {true, 22050},  {true, 44100},
                      {false, 11025}, {false, 22050}, {false, 44100}};

std::string name(const Case& c)
{
    return std::to_string(c.in()) + " to " + std::to_string(c.out()) + " Hz";
}

template <typename Stream, typename Push, typename Finish>
Values run(Stream stream, Push push, Finish finish, std::size_t (*room)(std::size_t), std::size_t tail_room,
           const Values& input, const std::vector<std::size_t>& pieces)
{
    Values output(room(input.size()) + tail_room);
    std::size_t made = 0;
    std::size_t done = 0;
    for (std::size_t k = 0; done < input.size(); ++k) {
        const std::size_t size = pieces.empty() ? input.size() : pieces[k % pieces.size()];
        const std::size_t n = std::min(size, input.size() - done);
        const std::size_t given = push(stream, input.data() + done, n, output.data() + made);
        EXPECT_LE(given, room(n)) << "a piece of " << n;
        made += given;
        done += n;
    }
    const std::size_t tail = finish(stream, output.data() + made);
    EXPECT_LE(tail, tail_room);
    output.resize(made + tail);
    return output;
}

std::size_t down_room(std::size_t count)
{
    return rate_down_room(count);
}

std::size_t up_room(std::size_t count)
{
    return rate_up_room(count);
}

Values resample(const Case& c, const Values& input, const std::vector<std::size_t>& pieces = {})
{
    if (c.down) {
        return run(init_rate_down(c.rate), rate_down_push, rate_down_finish, down_room, rate_down_tail_room,
                   input, pieces);
    }
    return run(init_rate_up(c.rate), rate_up_push, rate_up_finish, up_room, rate_up_tail_room, input, pieces);
}

std::size_t expected_count(const Case& c, std::size_t n)
{
    return static_cast<std::size_t>(static_cast<std::uint64_t>(n) * c.out() / c.in());
}

const double pi = 3.14159265358979323846;

// What a tone of frequency f leaves on the output, away from its ends
// (50 ms each): the tone's own amplitude, by correlation, and the RMS of
// what remains once that sinusoid is taken off, as an amplitude.
struct Measured {
    double amplitude;
    double rest;
};

Measured measure(const Values& out, std::uint32_t rate, double f)
{
    const std::size_t skip = rate / 20;
    const std::size_t n = out.size() - 2 * skip;
    double in_phase = 0;
    double quadrature = 0;
    for (std::size_t j = skip; j < out.size() - skip; ++j) {
        in_phase += out[j] * std::sin(2 * pi * f * j / rate);
        quadrature += out[j] * std::cos(2 * pi * f * j / rate);
    }
    const double a = 2 * in_phase / n;
    const double b = 2 * quadrature / n;
    double energy = 0;
    for (std::size_t j = skip; j < out.size() - skip; ++j) {
        const double fitted = a * std::sin(2 * pi * f * j / rate) + b * std::cos(2 * pi * f * j / rate);
        energy += (out[j] - fitted) * (out[j] - fitted);
    }
    return {std::hypot(a, b), std::sqrt(2 * energy / n)};
}

double db(double ratio)
{
    return 20 * std::log10(ratio);
}

} // namespace

TEST(RateStages, AcceptTheirRatesOnly)
{
    for (std::uint32_t rate : {11025u, 22050u, 44100u}) {
        EXPECT_TRUE(rate_down_accepts(rate)) << rate;
        EXPECT_TRUE(rate_up_accepts(rate)) << rate;
    }
    for (std::uint32_t rate : {0u, 8000u, 16000u, 48000u, 44101u}) {
        EXPECT_FALSE(rate_down_accepts(rate)) << rate;
        EXPECT_FALSE(rate_up_accepts(rate)) << rate;
    }
}

// One second of tones at 0.9 of full scale. Up to 3400 Hz the tone comes
// out within 0.1 dB of its amplitude, and at 3700 Hz no more than 3 dB
// down. Down, a tone from 4000 Hz up leaves nothing (wherever it folds to)
// less than 70 dB down; up, whatever comes out besides a tone up to 3700 Hz
// itself, its images from 4300 Hz up, is at least 70 dB down.
TEST(RateStages, PassbandAndRejection)
{
    const double amplitude = 0.9 * 32767;
    const double passband[] = {50, 300, 1000, 2000, 3000, 3300, 3400, 3600, 3700};
    const double stopband[] = {4000,  4100,  4300,  4500,  4600,  4700,  5000,  5512,
                               6000,  6425,  7000,  8000,  9000,  11025, 12000, 13000,
                               15000, 16000, 17450, 18000, 19000, 20000, 21000, 22000};
    for (const Case& c : cases) {
        for (double f : passband) {
            const Measured m = measure(resample(c, tone(c.in(), f, amplitude, c.in())), c.out(), f);
            if (f <= 3400) {
                EXPECT_NEAR(db(m.amplitude / amplitude), 0.0, 0.1) << name(c) << ", tone at " << f << " Hz";
            } else {
                EXPECT_GE(db(m.amplitude / amplitude), -3.0) << name(c) << ", tone at " << f << " Hz";
            }
            if (!c.down) {
                EXPECT_LE(db(m.rest / amplitude), -70.0) << name(c) << ", images of " << f << " Hz";
            }
        }
        for (double f : stopband) {
            if (!c.down || f >= c.in() / 2.0) {
                continue;
            }
            const Measured m = measure(resample(c, tone(c.in(), f, amplitude, c.in())), c.out(), f);
            EXPECT_LE(db(std::hypot(m.amplitude, m.rest) / amplitude), -70.0)
                << name(c) << ", tone at " << f << " Hz";
        }
    }
}

TEST(RateStages, OutputCount)
{
    const std::size_t lengths[] = {0,   1,   2,   3,   4,   5,   11,  79,   80,   81,   159,  160,
                                   161, 319, 320, 321, 440, 441, 442, 1000, 1279, 1280, 1281, 5000};
    for (const Case& c : cases) {
        for (std::size_t n : lengths) {
            EXPECT_EQ(resample(c, noise(n)).size(), expected_count(c, n)) << name(c) << ", " << n;
        }
    }
}

// A click at an input whose time is an output's time peaks on that output.
// Its response is symmetric about it (linear phase, no delay), and the same
// wherever the click lies, first, in the middle or at the last input that an
// output stands for, as long as it lies the same way on the half-band
// stages' grid (a multiple of 4 inputs apart at 44100 Hz). Up, the output
// at the click's time is the click itself.
TEST(RateStages, ClickLandsOnItsOutput)
{
    for (const Case& c : cases) {
        // Input i * g_in and output i * g_out share a time.
        const std::size_t g_in = c.down ? 441 : 8000 * 441 / c.rate;
        const std::size_t g_out = c.down ? 8000 * 441 / c.rate : 441;
        // The fewest inputs that give output 20 * g_out.
        const std::size_t n = 20 * g_in + (g_in + g_out - 1) / g_out;
        const std::size_t count = expected_count(c, n);
        ASSERT_GT(count, 20 * g_out) << name(c);
        const int reach = 20;
        auto response = [&](std::size_t i) {
            Values input(n, 0);
            input[i * g_in] = 30000;
            const Values out = resample(c, input);
            EXPECT_EQ(out.size(), count) << name(c);
            const std::size_t at = i * g_out;
            const auto peak = std::max_element(out.begin(), out.end(), [](std::int16_t a, std::int16_t b) {
                return std::abs(a) < std::abs(b);
            });
            EXPECT_EQ(static_cast<std::size_t>(peak - out.begin()), at) << name(c) << ", click " << i;
            if (!c.down) {
                EXPECT_EQ(out[at], 30000) << name(c) << ", click " << i;
            }
            Values around;
            for (int d = -reach; d <= reach; ++d) {
                const long j = static_cast<long>(at) + d;
                around.push_back(j >= 0 && j < static_cast<long>(out.size()) ? out[j] : 0);
            }
            return around;
        };
        const Values reference = response(8);
        for (int d = 1; d <= reach; ++d) {
            EXPECT_EQ(reference[reach - d], reference[reach + d]) << name(c) << ", " << d << " away";
        }
        response(1);
        response(10);
        const Values first = response(0);
        const Values last = response(20);
        for (int d = 0; d <= reach; ++d) {
            EXPECT_EQ(first[reach + d], reference[reach + d]) << name(c) << ", first click, " << d;
            EXPECT_EQ(last[reach - d], reference[reach - d]) << name(c) << ", last click, " << -d;
        }
    }
}

// The input as one block, and in pieces that straddle every buffer
// boundary, give the same outputs; a constant comes out unchanged once the
// silence around it no longer reaches, full scale included.
TEST(RateStages, PiecesAndConstants)
{
    const Values input = noise(20000);
    const std::vector<std::vector<std::size_t>> patterns = {
        {1}, {2, 7, 1}, {1023, 1, 1025}, {4097, 3, 333}, {1280, 1279, 1281}};
    for (const Case& c : cases) {
        const Values whole = resample(c, input);
        ASSERT_EQ(whole.size(), expected_count(c, input.size()));
        for (const auto& pattern : patterns) {
            EXPECT_EQ(resample(c, input, pattern), whole) << name(c) << ", first piece " << pattern[0];
        }
        for (std::int16_t level : {std::int16_t{32767}, std::int16_t{-32768}, std::int16_t{1}}) {
            const Values out = resample(c, Values(c.in() / 10, level));
            const std::size_t margin = c.out() / 200;
            for (std::size_t j = margin; j + margin < out.size(); ++j) {
                ASSERT_EQ(out[j], level) << name(c) << ", output " << j;
            }
        }
    }
}
