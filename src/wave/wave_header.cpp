/*
 * Builds a mono WAVE header in a WaveHeader and lays it out as little-endian bytes.
 * init_wave_header fills the fields that follow from the coding and rate but leaves the sizes
 * zero, so set_wave_sizes or set_open_ended_sizes must run before write_wave_header for the header
 * to describe its data.
 */
#include "wave/wave_header.h"

#include "stream/byte_order.h"

#include <cstring>

int wave_header_size(const WaveHeader& header)
{
    return header.fact ? most_wave_header_bytes : wave_header_bytes;
}

int format_wave_header(const WaveHeader& h, unsigned char (&image)[most_wave_header_bytes])
{
    std::memcpy(image + 0, h.riff_id, 4);
    store_u32_le(image + 4, h.riff_size);
    std::memcpy(image + 8, h.wave_id, 4);
    std::memcpy(image + 12, h.fmt_id, 4);
    store_u32_le(image + 16, h.fmt_size);
    store_u16_le(image + 20, h.format_tag);
    store_u16_le(image + 22, h.channels);
    store_u32_le(image + 24, h.sample_rate);
    store_u32_le(image + 28, h.byte_rate);
    store_u16_le(image + 32, h.block_align);
    store_u16_le(image + 34, h.bits_per_sample);
    unsigned char* p = image + 36;
    // The longer form puts 14 bytes here, which moves the data chunk's header from offset 36 to
    // 50.
    if (h.fact) {
        store_u16_le(p, 0); // no extension bytes
        std::memcpy(p + 2, "fact", 4);
        store_u32_le(p + 6, 4);
        store_u32_le(p + 10, h.fact_samples);
        p += 14;
    }
    std::memcpy(p, h.data_id, 4);
    store_u32_le(p + 4, h.data_size);
    return wave_header_size(h);
}

WaveHeader init_wave_header(const WaveCoding& coding, std::uint32_t rate)
{
    WaveHeader h{};
    std::memcpy(h.riff_id, "RIFF", 4);
    std::memcpy(h.wave_id, "WAVE", 4);
    std::memcpy(h.fmt_id, "fmt ", 4);
    std::memcpy(h.data_id, "data", 4);
    h.fmt_size = coding.fact ? 18 : 16;
    h.format_tag = coding.format_tag;
    h.channels = 1;
    h.sample_rate = rate;
    h.block_align = coding.block_align;
    h.bits_per_sample = coding.bits;
    h.byte_rate = rate * h.block_align;
    h.fact = coding.fact;
    return h;
}

void set_wave_sizes(WaveHeader& h, std::uint32_t samples)
{
    // These 32-bit sums wrap for too many samples, which wave_sizes_fit tells beforehand.
    h.data_size = h.block_align * samples;
    // The RIFF size leaves out its own id and size field, 8 bytes: 100 samples of 16 bits give 200
    // data bytes and 236 here.
    h.riff_size = h.data_size + static_cast<std::uint32_t>(wave_header_size(h) - 8);
    h.fact_samples = samples;
}

void set_open_ended_sizes(WaveHeader& h)
{
    h.data_size = 0xFFFFFFFFu;
    h.riff_size = 0xFFFFFFFFu;
    h.fact_samples = 0xFFFFFFFFu;
}

bool wave_sizes_fit(const WaveHeader& h, std::uint64_t samples)
{
    // For 16-bit PCM this leaves 4294967259 bytes, so at most 2147483629 samples.
    const std::uint64_t most = 0xFFFFFFFFu - static_cast<std::uint64_t>(wave_header_size(h) - 8);
    return samples <= most / h.block_align;
}

void write_wave_header(OutStream& out, const WaveHeader& header)
{
    unsigned char image[most_wave_header_bytes];
    out_write(out, image, static_cast<std::size_t>(format_wave_header(header, image)));
}
