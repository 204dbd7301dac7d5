// GSM 6.10 data read as the 16-bit PCM it stands for: a stream whose bytes
// are the decoded samples, signed little-endian, so that whatever reads a
// 16-bit mono 8000 Hz WAVE's data reads GSM the same way.
#ifndef ORVANE_GSM_STREAM_H
#define ORVANE_GSM_STREAM_H

#include "codes/gsm_frames.h"
#include "stream/byte_stream.h"

#include <cstdint>

enum class GsmPacking {
    frames, // raw frames of 33 bytes, 160 samples, each with GSM's signature
    wav49,  // WAVE's blocks of 65 bytes, 320 samples
};

struct GsmDecoding {
    InStream* source = nullptr;
    GsmPacking packing = GsmPacking::frames;
    GsmCoder coder;
    std::uint64_t coded_left = 0;   // bytes of coded data not read yet
    std::uint64_t samples_left = 0; // samples still to give
    std::uint64_t refused = 0;      // raw frames that became silence
};

// The bytes that count samples of 16-bit PCM: what the decoded stream holds
// for a given count of coded bytes. Only whole blocks or frames count, and
// at most limit samples (UINT64_MAX: no limit); coded_bytes UINT64_MAX (to
// the end of the input) gives UINT64_MAX.
std::uint64_t gsm_decoded_bytes(GsmPacking packing, std::uint64_t coded_bytes, std::uint64_t limit);

// Opens pcm as the decoded samples of coded_bytes bytes of source (UINT64_MAX:
// up to its end) from where source stands, at most limit samples. A block
// or frame that the input cuts short is dropped, as are the bytes behind the
// last whole one. decoding must stay in place while pcm is read. False when
// libgsm cannot start (no memory, or a build without it).
bool in_open_gsm(InStream& pcm, GsmDecoding& decoding, InStream& source, GsmPacking packing,
                 std::uint64_t coded_bytes, std::uint64_t limit);

// 16-bit PCM written as GSM 6.10 raw frames: what an output stream opened
// by out_open_gsm is given, in samples signed little-endian, goes to the
// target as a frame for every 160 samples; at the close a last part-frame
// is filled up with silence, as sox does, and the target is closed.
struct GsmEncoding {
    OutStream* target = nullptr;
    GsmCoder coder;
    std::int16_t pending[gsm_frame_samples] = {};
    std::size_t pending_count = 0;
    bool has_low_byte = false; // a sample's first byte, its second still to come
    unsigned char low_byte = 0;
};

// encoding must stay in place while pcm is written. False when libgsm
// cannot start.
bool out_open_gsm(OutStream& pcm, GsmEncoding& encoding, OutStream& target);

#endif
