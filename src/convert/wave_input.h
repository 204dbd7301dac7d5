// What a WAVE input holds, found and checked before any output is opened.
#ifndef ORVANE_WAVE_INPUT_H
#define ORVANE_WAVE_INPUT_H

#include "convert/byte_stream.h"
#include "convert/wave_header.h"

#include <cstdint>

enum class SampleCoding { integer, floating };

struct WaveLayout {
    // Bytes 0-11 of the file, then the format chunk's header, its 16 field
    // bytes and the 8 bytes behind them: with the format chunk at byte 12,
    // bytes 0-43 as they stand. data_id and data_size are whatever those
    // last 8 bytes hold; data_offset and data_size below are what counts.
    WaveHeader header;
    std::uint64_t data_offset = 0; // where the samples start
    std::uint32_t data_size = 0;   // the data chunk's size, as it states it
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

// Where the format chunk's body starts in the canonical shape.
constexpr std::uint64_t canonical_fmt_body = 20;

struct WaveDetection {
    bool wave = false;
    std::uint64_t fmt_body = 0; // file offset of the format chunk's body
};

// Whether an input of size bytes, read from its first byte on (where the
// stream must stand), is WAVE: longer than 44 bytes, "RIFF" and "WAVE" at
// bytes 0 and 8, and either "fmt " at byte 12 or a "fmt " chunk, met by
// walking the chunks from byte 12, before any "data" chunk and with its 16
// field bytes inside the file. Leaves the stream anywhere; in.error tells
// a failed read from an input that is not WAVE.
WaveDetection detect_wave_input(InStream& in, std::uint64_t size);

// Reads the header fields from the format chunk body that detection found,
// finds the sample data and checks that it can be converted. The refusals
// come in the order: data, coding, width, rate.
WaveInspection inspect_wave_input(InStream& in, std::uint64_t fmt_body);

#endif
