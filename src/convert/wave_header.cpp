/*
 * Converts between the fixed WAVE header image and a WaveHeader, byte by byte in little-endian
 * order, so neither the host's byte order nor struct padding matters. Reading fills an image from
 * the stream and parses it; writing formats one and sends it out. A new header comes from
 * init_wave_header and needs set_wave_sizes before its sizes mean anything.
 */
#include "wave_header.h"

#include <cstring>

namespace {

std::uint16_t get_u16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t get_u32(const unsigned char* p)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 128 or more shifted by
    // 24 would not fit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void put_u16(unsigned char* p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void put_u32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
    }
}

} // namespace

WaveHeader parse_wave_header(const unsigned char (&image)[wave_header_bytes])
{
    WaveHeader h{};
    std::memcpy(h.riff_id, image + 0, 4);
    h.riff_size = get_u32(image + 4);
    std::memcpy(h.wave_id, image + 8, 4);
    std::memcpy(h.fmt_id, image + 12, 4);
    h.fmt_size = get_u32(image + 16);
    h.format_tag = get_u16(image + 20);
    h.channels = get_u16(image + 22);
    h.sample_rate = get_u32(image + 24);
    h.byte_rate = get_u32(image + 28);
    h.block_align = get_u16(image + 32);
    h.bits_per_sample = get_u16(image + 34);
    std::memcpy(h.data_id, image + 36, 4);
    h.data_size = get_u32(image + 40);
    return h;
}

void format_wave_header(const WaveHeader& h, unsigned char (&image)[wave_header_bytes])
{
    std::memcpy(image + 0, h.riff_id, 4);
    put_u32(image + 4, h.riff_size);
    std::memcpy(image + 8, h.wave_id, 4);
    std::memcpy(image + 12, h.fmt_id, 4);
    put_u32(image + 16, h.fmt_size);
    put_u16(image + 20, h.format_tag);
    put_u16(image + 22, h.channels);
    put_u32(image + 24, h.sample_rate);
    put_u32(image + 28, h.byte_rate);
    put_u16(image + 32, h.block_align);
    put_u16(image + 34, h.bits_per_sample);
    std::memcpy(image + 36, h.data_id, 4);
    put_u32(image + 40, h.data_size);
}

bool is_wave_header(const WaveHeader& h)
{
    // The data id is left unchecked, since another chunk may stand at byte 36; find_data_chunk
    // deals with that.
    return std::memcmp(h.riff_id, "RIFF", 4) == 0 && std::memcmp(h.wave_id, "WAVE", 4) == 0 &&
           std::memcmp(h.fmt_id, "fmt ", 4) == 0;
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
    // Any width other than 8 gets two bytes per sample; 16 bits at 8000 Hz gives a byte_rate of
    // 16000.
    h.block_align = bits == 8 ? 1 : 2;
    h.bits_per_sample = static_cast<std::uint16_t>(bits);
    h.byte_rate = rate * h.block_align;
    return h;
}

void set_wave_sizes(WaveHeader& h, std::uint32_t samples)
{
    // Relies on block_align being set already. With 2-byte frames, 8000 samples give a data_size
    // of 16000 and a riff_size of 16036.
    h.data_size = h.block_align * samples;
    // The RIFF size leaves out its own id and size field, 8 of the 44 header bytes.
    h.riff_size = h.data_size + 36;
}

bool read_wave_header(InStream& in, WaveHeader& header)
{
    // Zeroed so that after a short read the missing fields parse as 0; header is set even when
    // false is returned.
    unsigned char image[wave_header_bytes] = {};
    const bool whole = in_read(in, image, wave_header_bytes) == wave_header_bytes;
    header = parse_wave_header(image);
    return whole;
}

void write_wave_header(OutStream& out, const WaveHeader& header)
{
    unsigned char image[wave_header_bytes];
    format_wave_header(header, image);
    out_write(out, image, wave_header_bytes);
}
