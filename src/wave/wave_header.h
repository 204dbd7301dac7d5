// The RIFF/WAVE header that the program writes before a WAVE output's
// samples, as a record of its fields: the canonical 44 bytes for PCM, and
// for other codings an 18-byte format chunk and a "fact" chunk with the
// sample count (58 bytes). Inputs are read by wave/wave_input.h.
#ifndef ORVANE_WAVE_HEADER_H
#define ORVANE_WAVE_HEADER_H

#include "stream/byte_stream.h"
#include "wave/output_codings.h"

#include <cstdint>

struct WaveHeader {
    char riff_id[4];
    std::uint32_t riff_size;
    char wave_id[4];
    char fmt_id[4];
    std::uint32_t fmt_size; // 16, or 18 with the (empty) extension size field
    std::uint16_t format_tag;
    std::uint16_t channels;
    std::uint32_t sample_rate;
    std::uint32_t byte_rate;
    std::uint16_t block_align;
    std::uint16_t bits_per_sample;
    bool fact;                  // a "fact" chunk follows the format chunk
    std::uint32_t fact_samples; // its sample count
    char data_id[4];
    std::uint32_t data_size;
};

// The canonical PCM header's size, and the largest the program writes.
constexpr int wave_header_bytes = 44;
constexpr int most_wave_header_bytes = 58;

// The bytes that this header takes in the file.
int wave_header_size(const WaveHeader& header);

// Field by field, little-endian, whatever the host's byte order; returns
// wave_header_size(header).
int format_wave_header(const WaveHeader& header, unsigned char (&image)[most_wave_header_bytes]);

// A mono header of the coding's row at the given rate, sizes 0.
WaveHeader init_wave_header(const WaveCoding& coding, std::uint32_t rate);

// data_size = block_align * samples, riff_size = data_size + the header's
// bytes after the RIFF size field, and the fact chunk's count.
void set_wave_sizes(WaveHeader& header, std::uint32_t samples);

// The sizes of a stream whose length is unknown: the largest values the
// fields hold, which readers take as "up to the end".
void set_open_ended_sizes(WaveHeader& header);

// True when samples of this header's width fit its 32-bit size fields.
bool wave_sizes_fit(const WaveHeader& header, std::uint64_t samples);

// Writes the header's image at the stream's current position.
void write_wave_header(OutStream& out, const WaveHeader& header);

#endif
