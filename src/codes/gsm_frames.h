// GSM 6.10 full-rate frames through libgsm: the raw frames of a .gsm file
// (33 bytes, 160 samples) and the WAV49 blocks of a GSM WAVE file (65
// bytes, two frames packed without their signatures, 320 samples). A build
// without libgsm has these functions but no codec: gsm_in_build tells, and
// the program refuses GSM before it would call them.
#ifndef ORVANE_GSM_FRAMES_H
#define ORVANE_GSM_FRAMES_H

#include <cstddef>
#include <cstdint>
#include <memory>

#ifdef ORVANE_HAS_GSM
constexpr bool gsm_in_build = true;
#else
constexpr bool gsm_in_build = false;
#endif

constexpr std::size_t gsm_frame_bytes = 33;
constexpr std::size_t gsm_frame_samples = 160;
constexpr std::size_t wav49_block_bytes = 65;
constexpr std::size_t wav49_block_samples = 320;

// libgsm's state of one direction of one stream: a frame depends on the
// frames before it.
struct gsm_state;
struct GsmStateFree {
    void operator()(gsm_state* state) const;
};
struct GsmCoder {
    std::unique_ptr<gsm_state, GsmStateFree> state; // null: no memory, or no libgsm
};

// A coder for raw frames, or one for WAV49 blocks.
GsmCoder gsm_frame_coder();
GsmCoder gsm_wav49_decoder();

// The 160 samples of one raw frame. A frame that libgsm refuses (its first
// four bits are not GSM's signature) becomes 160 samples of silence, so
// that the timeline stays, and leaves the state as it was; false then.
bool gsm_decode_frame(GsmCoder& coder, const unsigned char* frame, std::int16_t* samples);

// The 320 samples of one WAV49 block. Its frames carry no signature, so
// every block decodes.
void gsm_decode_wav49_block(GsmCoder& coder, const unsigned char* block, std::int16_t* samples);

// One raw frame of 160 samples.
void gsm_encode_frame(GsmCoder& coder, const std::int16_t* samples, unsigned char* frame);

#endif
