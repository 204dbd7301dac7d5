#include "wave_input.h"

#include <cstring>

namespace {

constexpr std::uint16_t format_pcm = 1;
constexpr std::uint16_t format_float = 3;
constexpr std::uint16_t format_extensible = 0xFFFE;

std::uint32_t get_u32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The canonical shape has "data" at byte 36. Other writers put a LIST or
// fact chunk there, or a longer format chunk; then walk the chunks from
// byte 12 to the first "data". Every step moves forward by at least eight
// bytes and stops at the end of the file, whatever the sizes claim.
bool find_data_chunk(InStream& in, WaveLayout& layout)
{
    if (std::memcmp(layout.header.data_id, "data", 4) == 0) {
        layout.data_offset = wave_header_bytes;
        layout.data_size = layout.header.data_size;
        return true;
    }
    if (!in_rewind(in) || in_skip(in, 12) != 12) {
        return false;
    }
    std::uint64_t position = 12;
    for (;;) {
        unsigned char chunk[8];
        if (in_read(in, chunk, 8) != 8) {
            return false;
        }
        position += 8;
        const std::uint32_t size = get_u32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            layout.data_offset = position;
            layout.data_size = size;
            return true;
        }
        const std::uint64_t body = static_cast<std::uint64_t>(size) + (size & 1u);
        if (in_skip(in, body) != body) {
            return false;
        }
        position += body;
    }
}

// The extensible header's sub-format sits in file bytes 44 and 45; a byte
// past the end of the file counts as 0.
std::uint16_t read_sub_format(InStream& in)
{
    unsigned char bytes[2] = {0, 0};
    if (in_rewind(in) && in_skip(in, 44) == 44) {
        in_read(in, bytes, 2);
    }
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

int container_bytes_for(SampleCoding coding, std::uint16_t bits)
{
    if (coding == SampleCoding::floating) {
        return bits == 32 ? 4 : bits == 64 ? 8 : 0;
    }
    if (bits == 0 || bits > 32) {
        return 0;
    }
    return (bits + 7) / 8;
}

bool is_supported_rate(std::uint32_t rate)
{
    return rate == 8000 || rate == 11025 || rate == 22050 || rate == 44100;
}

} // namespace

WaveInspection inspect_wave_input(InStream& in)
{
    WaveInspection result;
    WaveLayout& layout = result.layout;

    if (!in_rewind(in)) {
        result.check = WaveCheck::read_error;
        return result;
    }
    read_wave_header(in, layout.header);
    const WaveHeader& header = layout.header;

    const bool found = find_data_chunk(in, layout);
    if (in.error) {
        result.check = WaveCheck::read_error;
        return result;
    }
    if (!found) {
        result.check = WaveCheck::no_data;
        return result;
    }

    std::uint16_t format = header.format_tag;
    if (format == format_extensible) {
        format = read_sub_format(in);
        if (in.error) {
            result.check = WaveCheck::read_error;
            return result;
        }
    }
    if (format != format_pcm && format != format_float) {
        result.check = WaveCheck::unknown_coding;
        result.format = format;
        return result;
    }
    layout.coding = format == format_float ? SampleCoding::floating : SampleCoding::integer;

    layout.container_bytes = container_bytes_for(layout.coding, header.bits_per_sample);
    if (layout.container_bytes == 0) {
        result.check = WaveCheck::unsupported_bits;
        return result;
    }
    layout.channels = header.channels == 0 ? 1 : header.channels;

    if (!is_supported_rate(header.sample_rate)) {
        result.check = WaveCheck::unsupported_rate;
        return result;
    }
    return result;
}
