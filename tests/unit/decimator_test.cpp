#include "rate/decimator.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const std::uint32_t rates[] = {12000, 16000, 24000, 32000, 48000, 96000};

// The classic chains and the band-limited way's.
using Init = Decimator (*)(std::uint32_t);
const Init ways[] = {init_decimator, init_sharp_decimator};

// Every rate both ways.
struct Chain {
    Init init;
    std::uint32_t rate;
};

std::vector<Chain> chains()
{
    std::vector<Chain> all;
    for (Init init : ways) {
        for (std::uint32_t rate : rates) {
            all.push_back({init, rate});
        }
    }
    return all;
}

// The whole stream through a new decimator, pushed in pieces whose sizes
// follow the given pattern round and round (one piece for an empty one).
Values decimate(std::uint32_t rate, const Values& input, const std::vector<std::size_t>& pieces = {},
                Init init = init_decimator)
{
    Decimator decimator = init(rate);
    Values output(decimator_room(input.size()) + decimator_tail_room);
    std::size_t made = 0;
    std::size_t done = 0;
    for (std::size_t k = 0; done < input.size(); ++k) {
        const std::size_t size = pieces.empty() ? input.size() : pieces[k % pieces.size()];
        const std::size_t n = std::min(size, input.size() - done);
        const std::size_t room = decimator_room(n);
        const std::size_t given = decimator_push(decimator, input.data() + done, n, output.data() + made);
        EXPECT_LE(given, room) << rate << " Hz, a piece of " << n;
        made += given;
        done += n;
    }
    const std::size_t tail = decimator_finish(decimator, output.data() + made);
    EXPECT_LE(tail, decimator_tail_room) << rate << " Hz";
    output.resize(made + tail);
    return output;
}

std::size_t expected_count(std::uint32_t rate, std::size_t n)
{
    return static_cast<std::size_t>(static_cast<std::uint64_t>(n) * 8000 / rate);
}

const double pi = 3.14159265358979323846;

// The amplitude of a tone of frequency f on the output (by correlation),
// and the RMS of all of the output as an amplitude, both in dB of the
// input's amplitude, away from the ends where the silence around the input
// reaches.
struct ToneOut {
    double tone_db;
    double all_db;
};

ToneOut tone_out(const Values& out, double f, double amplitude)
{
    const std::size_t skip = 400;
    double in_phase = 0;
    double quadrature = 0;
    double energy = 0;
    for (std::size_t j = skip; j < out.size() - skip; ++j) {
        in_phase += out[j] * std::sin(2 * pi * f * j / 8000);
        quadrature += out[j] * std::cos(2 * pi * f * j / 8000);
        energy += static_cast<double>(out[j]) * out[j];
    }
    const double n = static_cast<double>(out.size() - 2 * skip);
    const double measured = 2 * std::hypot(in_phase, quadrature) / n;
    return {20 * std::log10(measured / amplitude), 20 * std::log10(std::sqrt(2 * energy / n) / amplitude)};
}

} // namespace

// Tones of 0.9 of full scale, one second of them at every rate, measured on
// the output from 50 ms after its start to 50 ms before its end, where the
// silence around the input no longer reaches. In the passband the tone's
// own amplitude (by correlation) is within 0.5 dB of the input's; from
// 4600 Hz up everything that comes out, wherever it folds to, is at least
// 60 dB down.
TEST(Decimator, PassbandAndRejection)
{
    const double amplitude = 0.9 * 32767;
    const double passband[] = {50, 300, 1000, 2000, 3000, 3300, 3400};
    const double stopband[] = {4600,  4800,  5500,  5990,  7000,  7990,  8000,  8010,  9000,  11400,
                               12000, 15000, 16000, 20000, 23990, 24000, 30000, 40000, 43400, 47000};
    for (std::uint32_t rate : rates) {
        const std::size_t skip = 400;
        for (double f : passband) {
            const Values out = decimate(rate, tone(rate, f, amplitude, rate));
            ASSERT_EQ(out.size(), 8000u);
            double in_phase = 0;
            double quadrature = 0;
            for (std::size_t j = skip; j < out.size() - skip; ++j) {
                in_phase += out[j] * std::sin(2 * pi * f * j / 8000);
                quadrature += out[j] * std::cos(2 * pi * f * j / 8000);
            }
            const double measured = 2 * std::hypot(in_phase, quadrature) / (out.size() - 2 * skip);
            const double gain_db = 20 * std::log10(measured / amplitude);
            EXPECT_NEAR(gain_db, 0.0, 0.5) << rate << " Hz, tone at " << f << " Hz";
        }
        for (double f : stopband) {
            if (f >= rate / 2.0) {
                continue;
            }
            const Values out = decimate(rate, tone(rate, f, amplitude, rate));
            double energy = 0;
            for (std::size_t j = skip; j < out.size() - skip; ++j) {
                energy += static_cast<double>(out[j]) * out[j];
            }
            const double rms = std::sqrt(energy / (out.size() - 2 * skip));
            const double rejection_db = 20 * std::log10(rms * std::sqrt(2.0) / amplitude);
            EXPECT_LE(rejection_db, -60.0) << rate << " Hz, tone at " << f << " Hz";
        }
    }
}

// The band-limited way: flat within 0.1 dB up to 3400 Hz, no more than
// 3 dB down at 3700 Hz, and from 4000 Hz up, where a tone would fold back
// into the band, everything that comes out at least 70 dB down.
TEST(Decimator, SharpChainsKeepEverythingAbove4000HzOut)
{
    const double amplitude = 0.9 * 32767;
    const double passband[] = {50, 300, 1000, 2000, 3000, 3300, 3400};
    const double stopband[] = {4000,  4100,  4300,  4500,  4600,  5500,  6000,  7990,  8000,  9000, 11400,
                               12000, 15000, 16000, 20000, 23990, 24000, 30000, 40000, 43400, 47000};
    for (std::uint32_t rate : rates) {
        for (double f : passband) {
            const Values out = decimate(rate, tone(rate, f, amplitude, rate), {}, init_sharp_decimator);
            ASSERT_EQ(out.size(), 8000u);
            EXPECT_NEAR(tone_out(out, f, amplitude).tone_db, 0.0, 0.1)
                << rate << " Hz, tone at " << f << " Hz";
        }
        const ToneOut edge = tone_out(
            decimate(rate, tone(rate, 3700, amplitude, rate), {}, init_sharp_decimator), 3700, amplitude);
        EXPECT_GE(edge.tone_db, -3.0) << rate << " Hz, tone at 3700 Hz";
        for (double f : stopband) {
            if (f >= rate / 2.0) {
                continue;
            }
            const Values out = decimate(rate, tone(rate, f, amplitude, rate), {}, init_sharp_decimator);
            EXPECT_LE(tone_out(out, f, amplitude).all_db, -70.0) << rate << " Hz, tone at " << f << " Hz";
        }
    }
}

TEST(Decimator, OutputCount)
{
    const std::size_t lengths[] = {0, 1, 2, 3, 5, 6, 11, 12, 13, 100, 205, 206, 1000, 1279, 1280, 1281, 5000};
    for (Init init : ways) {
        for (std::uint32_t rate : rates) {
            for (std::size_t n : lengths) {
                EXPECT_EQ(decimate(rate, noise(n), {}, init).size(), expected_count(rate, n))
                    << rate << " Hz, " << n;
            }
        }
    }
}

// A click at input time j / 8000 s peaks at output j, and its response is
// the same wherever it lies: at the very first input, in the middle, or
// at the last input that an output stands for. The response is symmetric
// (linear phase, no delay).
TEST(Decimator, ClickLandsOnItsOutput)
{
    for (const Chain& chain : chains()) {
        const std::uint32_t rate = chain.rate;
        const Init init = chain.init;
        // A click lies on an output's time when its index is a multiple of
        // rate / 8000: of 3 at 12000 Hz, which gives 2 outputs per 3 inputs.
        const std::size_t step_in = rate == 12000 ? 3 : rate / 8000;
        const std::size_t step_out = rate == 12000 ? 2 : 1;
        const std::size_t n = 200 * step_in + 1;
        const std::size_t count = expected_count(rate, n);
        const std::size_t middle = 100 * step_out;
        Values click(n, 0);
        click[100 * step_in] = 30000;
        const Values reference = decimate(rate, click, {}, init);
        ASSERT_EQ(reference.size(), count);
        const int reach = 20;
        for (int d = 1; d <= reach; ++d) {
            EXPECT_EQ(reference[middle - d], reference[middle + d]) << rate << " Hz, " << d << " away";
        }
        for (std::size_t at : {std::size_t{0}, step_out, 57 * step_out, (count - 1) / step_out * step_out}) {
            Values input(n, 0);
            input[at / step_out * step_in] = 30000;
            const Values out = decimate(rate, input, {}, init);
            ASSERT_EQ(out.size(), count);
            const auto peak = std::max_element(out.begin(), out.end(), [](std::int16_t a, std::int16_t b) {
                return std::abs(a) < std::abs(b);
            });
            EXPECT_EQ(static_cast<std::size_t>(peak - out.begin()), at) << rate << " Hz";
            for (int d = -reach; d <= reach; ++d) {
                const long j = static_cast<long>(at) + d;
                if (j >= 0 && j < static_cast<long>(count)) {
                    EXPECT_EQ(out[j], reference[middle + d]) << rate << " Hz, click at " << at << ", " << d;
                }
            }
        }
    }
}

// The input as one block, and in pieces of sizes that straddle every
// buffer boundary inside the decimator, give the same outputs.
TEST(Decimator, PiecesGiveTheSameOutput)
{
    const Values input = noise(20000);
    const std::vector<std::vector<std::size_t>> patterns = {
        {1}, {2, 7, 1}, {1023, 1, 1025}, {4097, 3, 333}, {1280, 1279, 1281}};
    for (const Chain& chain : chains()) {
        const std::uint32_t rate = chain.rate;
        const Init init = chain.init;
        const Values whole = decimate(rate, input, {}, init);
        ASSERT_EQ(whole.size(), expected_count(rate, input.size()));
        for (const auto& pattern : patterns) {
            EXPECT_EQ(decimate(rate, input, pattern, init), whole)
                << rate << " Hz, first piece " << pattern[0];
        }
    }
}

// A constant comes out unchanged once the silence before it no longer
// reaches, full scale included; a full-scale square wave rings above full
// scale after each edge, and those outputs are clamped instead of wrapping
// round to the other sign.
TEST(Decimator, FullScale)
{
    for (const Chain& chain : chains()) {
        const std::uint32_t rate = chain.rate;
        const Init init = chain.init;
        for (std::int16_t level : {std::int16_t{32767}, std::int16_t{-32768}, std::int16_t{1}}) {
            const Values out = decimate(rate, Values(rate / 10, level), {}, init);
            for (std::size_t j = 100; j + 100 < out.size(); ++j) {
                ASSERT_EQ(out[j], level) << rate << " Hz, output " << j;
            }
        }
        // 250 Hz: edges every 2 ms, 16 outputs apart, at output 0, 16, 32...
        Values square(rate);
        for (std::size_t i = 0; i < square.size(); ++i) {
            square[i] = (i * 500 / rate) % 2 == 0 ? 32767 : -32768;
        }
        Values out = decimate(rate, square, {}, init);
        EXPECT_EQ(*std::max_element(out.begin() + 40, out.end() - 40), 32767) << rate << " Hz";
        EXPECT_EQ(*std::min_element(out.begin() + 40, out.end() - 40), -32768) << rate << " Hz";
        for (std::size_t j = 40; j + 40 < out.size(); ++j) {
            const std::size_t from_edge = std::min(j % 16, 16 - j % 16);
            if (from_edge >= 2) {
                EXPECT_EQ(out[j] > 0, (j / 16) % 2 == 0) << rate << " Hz, output " << j << ": " << out[j];
            }
        }
        // Where one stage does it all, the worst input for output 120: full
        // scale with the sign of the tap that meets it. Its sum is the
        // largest that the stage can form, far above full scale.
        const Decimator fresh = init(rate);
        if (fresh.stage_count > 1) {
            continue;
        }
        const FirStage& fir = *fresh.stages[0].fir;
        const std::size_t j = 120;
        const std::size_t k =
            j * rate * static_cast<std::size_t>(fir.up) / (static_cast<std::size_t>(fir.down) * 8000);
        const std::size_t start = k / static_cast<std::size_t>(fir.up) * static_cast<std::size_t>(fir.down) -
                                  static_cast<std::size_t>(-fir.first);
        Values worst(rate / 10, 0);
        for (int t = 0; t < fir.taps; ++t) {
            worst[start + static_cast<std::size_t>(t)] = fir.coefficients[t] < 0 ? -32768 : 32767;
        }
        out = decimate(rate, worst, {}, init);
        EXPECT_EQ(out[j], 32767) << rate << " Hz";
    }
}
