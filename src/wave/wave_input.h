// What an input is (raw A-law, WAVE, or a file of another format), and for
// a WAVE input where its samples lie and whether they can be converted, all
// found before any output is opened.
#ifndef ORVANE_WAVE_INPUT_H
#define ORVANE_WAVE_INPUT_H

#include "stream/byte_stream.h"

#include <cstdint>

// gsm: GSM 6.10 in WAV49 blocks, which the program decodes to 16-bit PCM
// before anything else sees the samples (wave/gsm_input.h).
enum class SampleCoding { integer, floating, alaw, mulaw, gsm };

// The format chunk's fields as the file states them, read once.
struct WaveFormat {
    std::uint16_t format_tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
    std::uint32_t byte_rate = 0;
    std::uint16_t block_align = 0;
    std::uint16_t bits_per_sample = 0;
    // An extensible chunk's coding: the first two bytes of its sub-format
    // GUID, at offset 24 of the body whatever the chunk's size says (a byte
    // past the end of the file counts as 0). 0 for other chunks.
    std::uint16_t sub_format = 0;
};

struct WaveLayout {
    WaveFormat format;
    std::uint64_t data_offset = 0; // where the samples start
    std::uint64_t data_size = 0;   // the data chunk's size as it states it, or ds64's
    bool size_unknown = false;     // the data runs to the end of the input, whatever arrives
    bool at_data = false;          // the input stands at data_offset and cannot go back
    SampleCoding coding = SampleCoding::integer;
    int container_bytes = 2; // bytes per sample of one channel
    int channels = 1;        // at least 1
    bool has_fact = false;   // a "fact" chunk gives the count of samples per channel
    std::uint32_t fact_samples = 0;
};

enum class WaveCheck {
    ok,
    read_error,       // the input failed while being examined
    no_data,          // no "data" chunk before the end of the file
    unknown_coding,   // not integer PCM, IEEE float, A-law, mu-law, or GSM as this build reads it
    unsupported_bits, // no sample width this program reads for that coding
    unsupported_rate, // not 8000, 11025, 22050, 44100 Hz or a rate of the decimator's
};

struct WaveInspection {
    WaveCheck check = WaveCheck::ok;
    WaveLayout layout;
    std::uint16_t format = 0; // the coding that was refused: tag or sub-format
};

enum class InputKind {
    alaw,
    wave,
    other_format, // the signature of another sound or container format
};

// What the one walk over an input's chunks found.
struct WaveDetection {
    InputKind kind = InputKind::alaw;
    std::uint64_t fmt_body = 0; // file offset of the format chunk's body; 0 until one is found
    bool has_data = false;      // a "data" chunk behind the format chunk
    std::uint64_t data_offset = 0;
    std::uint64_t data_size = 0;
    // A size the writer could not know when it wrote the header: 0xFFFFFFFF
    // or 2^64-1 (and in a stream also 0); the data is what arrives.
    bool size_unknown = false;
    // A stream whose chunks reached past its read-ahead was walked as it
    // came: the format chunk's fields were taken on the way, and the stream
    // stands at the data's first byte.
    bool format_held = false;
    WaveFormat format;
    bool at_data = false;
    bool has_fact = false; // a "fact" chunk of 4 bytes or more before the data
    std::uint32_t fact_samples = 0;
};

// Where the format chunk's body starts in the canonical shape.
constexpr std::uint64_t canonical_fmt_body = 20;

// What an input of size bytes is, read from its first byte on (where the
// stream must stand). WAVE: exactly 44 bytes with "RIFF", "WAVE", "fmt "
// and "data" at bytes 0, 8, 12 and 36 (a header with no samples); or
// longer than 44 bytes; "RIFF" and "WAVE" at
// bytes 0 and 8, or "RF64" or "BW64" and "WAVE" with a "ds64" chunk of at
// least 16 bytes at byte 12; and a "fmt " chunk, met by walking the chunks
// from byte 12, before any "data" chunk and with its 16 field bytes inside
// the file. Another format: see wave/content_signatures.h. Everything else is
// A-law. Leaves the stream anywhere; in.error tells a failed read from an
// input that is not WAVE.
WaveDetection detect_input(InStream& in, std::uint64_t size);

// What an input that can be read only once (a pipe, a FIFO, a terminal)
// is, by the same rules, from a read-ahead of up to in_buffer_size bytes
// (its first buffer, or all of it when it ends sooner), after which the
// stream stands at its first byte again, at no cost. A RIFF/WAVE, RF64 or
// BW64 start whose chunks reach past a full read-ahead is walked on as the
// stream comes, through the bodies of the chunks it does not need, up to
// the data chunk (format_held, at_data); a stream that ends before its
// format and data chunks, or that has its data first, is WAVE without data,
// since it cannot be read again as A-law. In a WAVE input a
// data size of 0 (unless the input ends with the header), 0xFFFFFFFF or
// 2^64-1 becomes 2^64-1: the data runs to the end of the input. in.error
// tells a failed read.
WaveDetection detect_stream_input(InStream& in);

// Reads the format chunk's fields that detection found and checks that the
// data can be converted. The refusals come in the order: data, coding,
// width, rate.
WaveInspection inspect_wave_input(InStream& in, const WaveDetection& detection);

#endif
