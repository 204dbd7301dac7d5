// What a WAVE input holds, found and checked before any output is opened.
#ifndef ORVANE_WAVE_INPUT_H
#define ORVANE_WAVE_INPUT_H

#include "byte_stream.h"
#include "wave_header.h"

#include <cstdint>

enum class SampleCoding { integer, floating };

struct WaveLayout {
    WaveHeader header;             // bytes 0-43 of the file, as they stand
    std::uint64_t data_offset = 0; // where the samples start
    std::uint32_t data_size = 0;   // D: the data chunk's size
    SampleCoding coding = SampleCoding::integer;
    int container_bytes = 2; // bytes per sample of one channel
    int channels = 1;        // at least 1
};

enum class WaveCheck {
    ok,
    read_error,       // the input failed while being examined
    no_data,          // no "data" chunk before the end of the file
    unknown_coding,   // not integer PCM or IEEE float
    unsupported_bits, // no sample width this program reads for that coding
    unsupported_rate, // not 8000, 11025, 22050 or 44100 Hz
};

struct WaveInspection {
    WaveCheck check = WaveCheck::ok;
    WaveLayout layout;
    std::uint16_t format = 0; // the coding that was refused: tag or sub-format
};

// Reads the header, finds the sample data and checks that it can be
// converted. The refusals come in the order: data, coding, width, rate.
WaveInspection inspect_wave_input(InStream& in);

#endif
