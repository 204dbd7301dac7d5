// The 44-byte canonical RIFF/WAVE header that the A-law converter writes,
// as a record of its fixed fields. Inputs are read by wave/wave_input.h.
#ifndef ORVANE_WAVE_HEADER_H
#define ORVANE_WAVE_HEADER_H

#include "stream/byte_stream.h"

#include <cstdint>

struct WaveHeader {
    char riff_id[4];
    std::uint32_t riff_size;
    char wave_id[4];
    char fmt_id[4];
    std::uint32_t fmt_size;
    std::uint16_t format_tag;
    std::uint16_t channels;
    std::uint32_t sample_rate;
    std::uint32_t byte_rate;
    std::uint16_t block_align;
    std::uint16_t bits_per_sample;
    char data_id[4];
    std::uint32_t data_size;
};

constexpr int wave_header_bytes = 44;

// Field by field, little-endian, whatever the host's byte order.
void format_wave_header(const WaveHeader& header, unsigned char (&image)[wave_header_bytes]);

// A mono integer PCM header for the given width (8 or 16) and rate, sizes 0.
WaveHeader init_wave_header(int bits, std::uint32_t rate);

// data_size = block_align * samples, riff_size = data_size + 36.
void set_wave_sizes(WaveHeader& header, std::uint32_t samples);

// Writes the 44-byte image at the stream's current position.
void write_wave_header(OutStream& out, const WaveHeader& header);

#endif
