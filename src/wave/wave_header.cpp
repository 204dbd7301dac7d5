#include "wave/wave_header.h"

#include "stream/byte_order.h"

#include <cstring>

void format_wave_header(const WaveHeader& h, unsigned char (&image)[wave_header_bytes])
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
    std::memcpy(image + 36, h.data_id, 4);
    store_u32_le(image + 40, h.data_size);
}

WaveHeader init_wave_header(int bits, std::uint32_t rate)
{
    WaveHeader h{};
    std::memcpy(h.riff_id, "RIFF", 4);
    std::memcpy(h.wave_id, "WAVE", 4);
    std::memcpy(h.fmt_id, "fmt ", 4);
    std::memcpy(h.data_id, "data", 4);
    h.fmt_size = 16;
    h.format_tag = 1;
    h.channels = 1;
    h.sample_rate = rate;
    h.block_align = bits == 8 ? 1 : 2;
    h.bits_per_sample = static_cast<std::uint16_t>(bits);
    h.byte_rate = rate * h.block_align;
    return h;
}

void set_wave_sizes(WaveHeader& h, std::uint32_t samples)
{
    h.data_size = h.block_align * samples;
    h.riff_size = h.data_size + 36;
}

void write_wave_header(OutStream& out, const WaveHeader& header)
{
    unsigned char image[wave_header_bytes];
    format_wave_header(header, image);
    out_write(out, image, wave_header_bytes);
}
