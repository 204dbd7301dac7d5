// A GSM WAVE file's data as the data of the 16-bit mono 8000 Hz PCM WAVE
// it decodes to, so that it goes every way such a file goes.
#ifndef ORVANE_DECODED_WAVE_H
#define ORVANE_DECODED_WAVE_H

#include "codes/gsm_stream.h"
#include "stream/byte_stream.h"
#include "wave/wave_input.h"

#include <cstdint>

struct DecodedWave {
    InStream pcm;         // the decoded samples, from its first byte
    WaveLayout layout;    // of pcm: 16-bit integer PCM at offset 0
    GsmDecoding decoding; // what pcm reads through; stays in place
};

// For a layout of coding gsm that inspect_wave_input accepted, of an input
// of input_size bytes (UINT64_MAX: not known): moves in to its data and
// opens wave.pcm over it. The whole blocks that the data chunk and the file
// both hold count, so that wave.layout's size is what the stream gives; and
// where the size is known and a "fact" chunk gives the sample count, no
// more samples than that (the last block's padding). False when the input
// failed on the way to its data, or libgsm could not start.
bool open_decoded_wave(DecodedWave& wave, InStream& in, const WaveLayout& gsm_layout,
                       std::uint64_t input_size);

#endif
