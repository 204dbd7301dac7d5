#include "codes/gsm_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A 440 Hz tone at 8000 Hz, at a third of full scale.
std::vector<std::int16_t> tone(std::size_t count)
{
    const double pi = 3.14159265358979323846;
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] =
            static_cast<std::int16_t>(std::lround(10000.0 * std::sin(2.0 * pi * 440.0 * i / 8000.0)));
    }
    return samples;
}

std::vector<unsigned char> encode(const std::vector<std::int16_t>& samples)
{
    GsmCoder coder = gsm_frame_coder();
    std::vector<unsigned char> frames(samples.size() / gsm_frame_samples * gsm_frame_bytes);
    for (std::size_t f = 0; f * gsm_frame_samples < samples.size(); ++f) {
        gsm_encode_frame(coder, &samples[f * gsm_frame_samples], &frames[f * gsm_frame_bytes]);
    }
    return frames;
}

} // namespace

TEST(GsmFrames, ATonePassesThroughTheCodec)
{
    if (!gsm_in_build) {
        GTEST_SKIP() << "a build without libgsm";
    }
    const std::size_t frame_count = 25;
    const std::vector<std::int16_t> input = tone(frame_count * gsm_frame_samples);
    const std::vector<unsigned char> frames = encode(input);
    GsmCoder decoder = gsm_frame_coder();
    std::vector<std::int16_t> output(input.size());
    for (std::size_t f = 0; f < frame_count; ++f) {
        EXPECT_EQ(frames[f * gsm_frame_bytes] >> 4, 0xD) << "frame " << f << " lacks GSM's signature";
        EXPECT_TRUE(gsm_decode_frame(decoder, &frames[f * gsm_frame_bytes], &output[f * gsm_frame_samples]));
    }
    // A lossy codec: the tone comes back, not its samples. Past the first
    // frames, which the codec's filters need to settle, the error stays
    // well below the signal (a swapped byte order or a frame out of place
    // would give noise as loud as the tone).
    double signal = 0;
    double error = 0;
    for (std::size_t i = 5 * gsm_frame_samples; i < input.size(); ++i) {
        signal += double(input[i]) * input[i];
        error += (double(output[i]) - input[i]) * (double(output[i]) - input[i]);
    }
    EXPECT_LT(error, signal / 10);
}

// libgsm refuses a frame whose first four bits are not 0xD: it becomes
// silence, and the frames behind it decode as if it had not been there.
TEST(GsmFrames, ARefusedFrameIsSilenceAndLeavesTheStateAlone)
{
    if (!gsm_in_build) {
        GTEST_SKIP() << "a build without libgsm";
    }
    const std::vector<unsigned char> frames = encode(tone(3 * gsm_frame_samples));
    std::vector<unsigned char> broken(frames.begin(), frames.begin() + gsm_frame_bytes);
    broken[0] = static_cast<unsigned char>(0x20 | (broken[0] & 0x0F));

    GsmCoder plain = gsm_frame_coder();
    GsmCoder interrupted = gsm_frame_coder();
    std::vector<std::int16_t> expected(gsm_frame_samples);
    std::vector<std::int16_t> got(gsm_frame_samples, 1234);
    for (std::size_t f = 0; f < 3; ++f) {
        const unsigned char* frame = &frames[f * gsm_frame_bytes];
        ASSERT_TRUE(gsm_decode_frame(plain, frame, expected.data()));
        if (f == 1) {
            EXPECT_FALSE(gsm_decode_frame(interrupted, broken.data(), got.data()));
            EXPECT_EQ(got, std::vector<std::int16_t>(gsm_frame_samples, 0));
        }
        ASSERT_TRUE(gsm_decode_frame(interrupted, frame, got.data()));
        EXPECT_EQ(got, expected) << "frame " << f;
    }
}

// A WAV49 block fills exactly its 320 samples, from exactly its 65 bytes
// (a sanitizer build sees a read past the block's end), and the same bytes
// decode the same way from the same state.
TEST(GsmFrames, AWav49BlockIs320Samples)
{
    if (!gsm_in_build) {
        GTEST_SKIP() << "a build without libgsm";
    }
    std::vector<unsigned char> block(wav49_block_bytes);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<unsigned char>(i * 37 + 11);
    }
    const std::int16_t guard = 0x5A5A;
    std::vector<std::int16_t> first(wav49_block_samples + 1, guard);
    std::vector<std::int16_t> second(wav49_block_samples + 1, guard);
    GsmCoder a = gsm_wav49_decoder();
    GsmCoder b = gsm_wav49_decoder();
    gsm_decode_wav49_block(a, block.data(), first.data());
    gsm_decode_wav49_block(b, block.data(), second.data());
    EXPECT_EQ(first.back(), guard);
    EXPECT_EQ(first, second);
    // Not left as it was: both halves were written.
    EXPECT_NE(std::vector<std::int16_t>(first.begin(), first.begin() + 160),
              std::vector<std::int16_t>(160, guard));
    EXPECT_NE(std::vector<std::int16_t>(first.begin() + 160, first.end() - 1),
              std::vector<std::int16_t>(160, guard));
}
