#include "convert/wave_input.h"

#include "convert/byte_order.h"

#include <cstring>

namespace {

constexpr std::uint16_t format_pcm = 1;
constexpr std::uint16_t format_float = 3;
constexpr std::uint16_t format_extensible = 0xFFFE;

constexpr std::uint64_t riff_header_bytes = 12; // "RIFF", size, "WAVE"
constexpr std::uint64_t chunk_header_bytes = 8;
constexpr std::uint64_t fmt_field_bytes = 16;
constexpr std::uint64_t sub_format_offset = 24; // in the format chunk's body

// Some writers put a chunk before "fmt ": a JUNK chunk kept free for a
// 64-bit size, a bext or a LIST. Each chunk's reach is checked against the
// measured size before its body is skipped, so one that claims more than
// the file holds ends the walk at once instead of being read through, and
// positions are 64 bits wide, so no size wraps them.
WaveDetection walk_to_format_chunk(InStream& in, std::uint64_t size)
{
    WaveDetection result;
    if (!in_seek(in, riff_header_bytes)) {
        return result;
    }
    std::uint64_t position = riff_header_bytes;
    while (position + chunk_header_bytes <= size) {
        unsigned char chunk[chunk_header_bytes];
        if (in_read(in, chunk, chunk_header_bytes) != chunk_header_bytes) {
            return result;
        }
        const std::uint64_t body = position + chunk_header_bytes;
        if (std::memcmp(chunk, "data", 4) == 0) {
            return result;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (body + fmt_field_bytes <= size) {
                result.wave = true;
                result.fmt_body = body;
            }
            return result;
        }
        const std::uint32_t chunk_size = load_u32_le(chunk + 4);
        const std::uint64_t padded = static_cast<std::uint64_t>(chunk_size) + (chunk_size & 1u);
        if (body + padded + chunk_header_bytes > size || in_skip(in, padded) != padded) {
            return result;
        }
        position = body + padded;
    }
    return result;
}

// The header record: bytes 0-11, then the format chunk's header, its field
// bytes and the 8 bytes behind them. A byte past the end reads as 0.
void read_layout_header(InStream& in, std::uint64_t fmt_body, WaveHeader& header)
{
    unsigned char image[wave_header_bytes] = {};
    const std::uint64_t gap = fmt_body - chunk_header_bytes - riff_header_bytes;
    if (in_read(in, image, riff_header_bytes) == riff_header_bytes && in_skip(in, gap) == gap) {
        in_read(in, image + riff_header_bytes, wave_header_bytes - riff_header_bytes);
    }
    header = parse_wave_header(image);
}

// The canonical shape has "data" at byte 36. Other writers put a LIST or
// fact chunk there, or a longer format chunk; then walk the chunks from the
// format chunk to the first "data". The shortcut holds only with the format
// chunk at byte 12: anywhere else bytes 36-43 are no data chunk header.
// Every step moves forward by at least eight bytes and stops at the end of
// the file, whatever the sizes claim.
bool find_data_chunk(InStream& in, std::uint64_t fmt_body, WaveLayout& layout)
{
    if (fmt_body == canonical_fmt_body && std::memcmp(layout.header.data_id, "data", 4) == 0) {
        layout.data_offset = wave_header_bytes;
        layout.data_size = layout.header.data_size;
        return true;
    }
    std::uint64_t position = fmt_body - chunk_header_bytes;
    if (!in_seek(in, position)) {
        return false;
    }
    for (;;) {
        unsigned char chunk[chunk_header_bytes];
        if (in_read(in, chunk, chunk_header_bytes) != chunk_header_bytes) {
            return false;
        }
        position += chunk_header_bytes;
        const std::uint32_t size = load_u32_le(chunk + 4);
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

// The extensible header's sub-format sits at offset 24 of the format
// chunk's body (file bytes 44 and 45 in the canonical shape), whatever the
// chunk's size says; a byte past the end of the file counts as 0.
std::uint16_t read_sub_format(InStream& in, std::uint64_t fmt_body)
{
    unsigned char bytes[2] = {0, 0};
    if (in_seek(in, fmt_body + sub_format_offset)) {
        in_read(in, bytes, 2);
    }
    return load_u16_le(bytes);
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

WaveDetection detect_wave_input(InStream& in, std::uint64_t size)
{
    WaveDetection result;
    if (size <= static_cast<std::uint64_t>(wave_header_bytes)) {
        return result;
    }
    WaveHeader header;
    if (!read_wave_header(in, header)) {
        return result;
    }
    if (is_wave_header(header)) {
        result.wave = true;
        result.fmt_body = canonical_fmt_body;
        return result;
    }
    if (std::memcmp(header.riff_id, "RIFF", 4) != 0 || std::memcmp(header.wave_id, "WAVE", 4) != 0) {
        return result;
    }
    return walk_to_format_chunk(in, size);
}

WaveInspection inspect_wave_input(InStream& in, std::uint64_t fmt_body)
{
    WaveInspection result;
    WaveLayout& layout = result.layout;

    if (!in_rewind(in)) {
        result.check = WaveCheck::read_error;
        return result;
    }
    read_layout_header(in, fmt_body, layout.header);
    const WaveHeader& header = layout.header;

    const bool found = find_data_chunk(in, fmt_body, layout);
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
        format = read_sub_format(in, fmt_body);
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
