// The two per-code loops on data in memory, without the files around them:
// A-law codes to WAVE sample bytes, and WAVE frames to A-law codes; and the
// decimator that brings the higher WAVE rates down to 8000 Hz. Each
// reports its speed in input bytes per second; one pass covers 64 KiB of
// input, so that input and output stay in the caches as they do between
// the streams' buffers.
#include "convert/code_expansion.h"
#include "codes/g711.h"
#include "convert/wave_plan.h"
#include "rate/box_filter.h"
#include "rate/decimator.h"
#include "wave/frame_decoder.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t input_bytes = 64 * 1024;

// Noise from a fixed seed: every code and every sample value turns up.
std::vector<unsigned char> noise(std::size_t count)
{
    std::vector<unsigned char> bytes(count);
    std::uint32_t state = 2463534242u;
    for (unsigned char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}

// Arguments: sample width in bits, output rate in Hz, and the input's codes
// in MiB (a long input makes the pair table at 8 bits and 8000 Hz).
void alaw_codes_to_samples(benchmark::State& state)
{
    const CodeExpansion expansion = init_code_expansion(
        isdn_alaw_kind(), pcm_coding(static_cast<int>(state.range(0))), Levels::ladder,
        static_cast<std::int32_t>(state.range(1)), static_cast<std::uint64_t>(state.range(2)) * 1024 * 1024);
    const std::vector<unsigned char> codes = noise(input_bytes);
    // Six 16-bit copies per code at most, and the slack behind the last.
    std::vector<unsigned char> samples(codes.size() * 12 + expansion_slack);
    int phase = 0;
    for (auto _ : state) {
        unsigned char* end = expand_codes(expansion, codes.data(), codes.size(), phase, samples.data());
        benchmark::DoNotOptimize(end);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(codes.size()));
}

// Arguments: sample width in bits, channels, input rate in Hz. The frames'
// means, and at the box filter's rates its values from them.
void wave_frames_to_values(benchmark::State& state)
{
    WaveLayout layout{};
    layout.coding = SampleCoding::integer;
    layout.container_bytes = static_cast<int>(state.range(0) / 8);
    layout.channels = static_cast<int>(state.range(1));
    layout.format.sample_rate = static_cast<std::uint32_t>(state.range(2));
    const FrameDecoder decoder = init_frame_decoder(layout);
    const WavePlan plan = plan_wave_input(layout, isdn_alaw_kind(), false);
    const bool boxed = plan.stage == RateStage::box_filter;
    BoxFilter box = init_box_filter(boxed ? plan.box_phases : 2);

    // Pieces of 11 * 93 frames, as the converter takes them at most.
    constexpr std::size_t piece = box_window_frames * 93;
    const std::size_t pieces = input_bytes / (piece * decoder.frame_bytes);
    const std::vector<unsigned char> frames = noise(pieces * piece * decoder.frame_bytes);
    std::vector<std::int16_t> means(piece);
    std::vector<std::int16_t> values(piece);
    for (auto _ : state) {
        for (std::size_t k = 0; k < pieces; ++k) {
            frame_means(decoder, frames.data() + k * piece * decoder.frame_bytes, piece, means.data());
            if (boxed) {
                box_filter_windows(box, means.data(), piece / box_window_frames, values.data());
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(frames.size()));
}

// Argument: 6 for A-law, 7 for mu-law. 8000 Hz mono G.711, whose codes are
// carried over rather than decoded and encoded again.
void carried_g711_codes(benchmark::State& state)
{
    const auto carry = state.range(0) == 6 ? carry_alaw_codes : carry_mulaw_codes;
    const std::vector<unsigned char> frames = noise(input_bytes);
    std::vector<unsigned char> codes(input_bytes);
    for (auto _ : state) {
        carry(frames.data(), frames.size(), codes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(frames.size()));
}

// Argument: input rate in Hz. 64 KiB of 16-bit values (the channel means)
// through the decimator in pieces of 4096, as the converter would push
// them; besides bytes per second it reports the outputs per second.
void decimate_to_8000(benchmark::State& state)
{
    const auto rate = static_cast<std::uint32_t>(state.range(0));
    const std::vector<unsigned char> bytes = noise(input_bytes);
    std::vector<std::int16_t> values(input_bytes / 2);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    constexpr std::size_t piece = 4096;
    std::vector<std::int16_t> out(decimator_room(piece));
    Decimator decimator = init_decimator(rate);
    std::int64_t outputs = 0;
    for (auto _ : state) {
        for (std::size_t done = 0; done < values.size(); done += piece) {
            outputs +=
                static_cast<std::int64_t>(decimator_push(decimator, values.data() + done, piece, out.data()));
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input_bytes));
    state.counters["outputs"] = benchmark::Counter(static_cast<double>(outputs), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(alaw_codes_to_samples)
    ->ArgNames({"bits", "rate", "MiB"})
    ->ArgsProduct({{8, 16}, {8000, 11025, 22050, 44100}, {100}})
    ->Args({8, 8000, 1});

// 8 and 16 bits take loops of their own; 24 bits the general one.
BENCHMARK(wave_frames_to_values)
    ->ArgNames({"bits", "channels", "rate"})
    ->ArgsProduct({{8, 16}, {1, 2}, {8000, 11025, 22050, 44100}})
    ->Args({24, 1, 8000})
    ->Args({24, 2, 44100});

BENCHMARK(carried_g711_codes)->ArgName("format")->Arg(6)->Arg(7);

BENCHMARK(decimate_to_8000)
    ->ArgName("rate")
    ->Arg(12000)
    ->Arg(16000)
    ->Arg(24000)
    ->Arg(32000)
    ->Arg(48000)
    ->Arg(96000);

BENCHMARK_MAIN();
