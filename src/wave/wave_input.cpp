#include "wave/wave_input.h"

#include "codes/gsm_frames.h"
#include "stream/byte_order.h"
#include "wave/content_signatures.h"
#include "wave/file_signatures.h"
#include "wave/input_rates.h"
#include "wave/text_start.h"

#include <cstring>

namespace {

constexpr std::uint16_t format_pcm = 1;
constexpr std::uint16_t format_float = 3;
constexpr std::uint16_t format_alaw = 6;
constexpr std::uint16_t format_mulaw = 7;
constexpr std::uint16_t format_gsm = 0x31;
constexpr std::uint16_t format_extensible = 0xFFFE;

constexpr std::uint64_t riff_header_bytes = 12; // "RIFF", size, "WAVE"
constexpr std::uint64_t chunk_header_bytes = 8;
constexpr std::uint64_t fmt_field_bytes = 16;
constexpr std::uint64_t sub_format_offset = 24; // in the format chunk's body
constexpr std::uint64_t ds64_least_bytes = 16;  // the 64-bit RIFF and data sizes
constexpr std::uint32_t size_in_ds64 = 0xFFFFFFFF;

// The first bytes of a file, enough for the canonical 44-byte header (and
// the ds64 chunk that an RF64 file has in its place) and for every foreign
// signature.
constexpr std::size_t head_bytes = 44;

bool tag_is(const unsigned char* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

// The 64-bit data size of an RF64 or BW64 file, when it has one where it
// must: a "ds64" chunk of at least 16 bytes at byte 12, whose body begins
// with the RIFF size and the data size.
bool ds64_data_size(const unsigned char (&head)[head_bytes], std::uint64_t& data_size)
{
    if (!(tag_is(head, "RF64") || tag_is(head, "BW64")) || !tag_is(head + 8, "WAVE") ||
        !tag_is(head + 12, "ds64") || load_u32_le(head + 16) < ds64_least_bytes) {
        return false;
    }
    data_size = load_u64_le(head + 28);
    return true;
}

// One walk over the chunks from byte 12 finds the format chunk (before any
// "data", its 16 field bytes inside the file) and then the first data
// chunk. Some writers put a chunk before "fmt ": a JUNK chunk kept free for
// a 64-bit size, a bext or a LIST; others a fact or LIST chunk before the
// data. Each chunk's reach is checked against the measured size before its
// body is skipped, so one that claims more than the file holds ends the
// walk at once instead of being read through, and positions are 64 bits
// wide, so no size wraps them. In an RF64 file a data chunk whose size
// reads 0xFFFFFFFF takes its size from ds64.
void walk_chunks(InStream& in, std::uint64_t size, const unsigned char (&head)[head_bytes], bool rf64,
                 std::uint64_t rf64_data_size, WaveDetection& result)
{
    if (!in_seek(in, riff_header_bytes)) {
        return;
    }
    std::uint64_t position = riff_header_bytes;
    while (position + chunk_header_bytes <= size) {
        unsigned char chunk[chunk_header_bytes];
        if (in_read(in, chunk, chunk_header_bytes) != chunk_header_bytes) {
            return;
        }
        const std::uint64_t body = position + chunk_header_bytes;
        const std::uint32_t chunk_size = load_u32_le(chunk + 4);
        if (tag_is(chunk, "data")) {
            if (result.fmt_body != 0) {
                result.has_data = true;
                result.data_offset = body;
                result.data_size = rf64 && chunk_size == size_in_ds64 ? rf64_data_size : chunk_size;
            }
            return;
        }
        if (result.fmt_body == 0 && tag_is(chunk, "fmt ")) {
            if (body + fmt_field_bytes > size) {
                return;
            }
            result.fmt_body = body;
            // Writers of the canonical shape have put "data" at byte 36
            // behind format chunks whose size is not 16; there it is taken
            // as the data chunk, as it always has been.
            if (body == canonical_fmt_body && tag_is(head + 36, "data")) {
                result.has_data = true;
                result.data_offset = head_bytes;
                result.data_size = load_u32_le(head + 40);
                return;
            }
        }
        const std::uint64_t padded = static_cast<std::uint64_t>(chunk_size) + (chunk_size & 1u);
        if (body + padded + chunk_header_bytes > size) {
            return;
        }
        // A coding with blocks (GSM) counts its samples here, so that the
        // padding of the last block is not taken for sound.
        std::uint64_t rest = padded;
        if (tag_is(chunk, "fact") && chunk_size >= 4 && !result.has_fact) {
            unsigned char count[4];
            if (in_read(in, count, 4) != 4) {
                return;
            }
            result.has_fact = true;
            result.fact_samples = load_u32_le(count);
            rest -= 4;
        }
        if (in_skip(in, rest) != rest) {
            return;
        }
        position = body + padded;
    }
}

void load_format(const unsigned char* fields, WaveFormat& format)
{
    format.format_tag = load_u16_le(fields + 0);
    format.channels = load_u16_le(fields + 2);
    format.sample_rate = load_u32_le(fields + 4);
    format.byte_rate = load_u32_le(fields + 8);
    format.block_align = load_u16_le(fields + 12);
    format.bits_per_sample = load_u16_le(fields + 14);
}

// False when the input cannot go back to the format chunk. A byte past the
// end of the file reads as 0.
bool read_format(InStream& in, std::uint64_t fmt_body, WaveFormat& format)
{
    unsigned char fields[fmt_field_bytes] = {};
    if (!in_seek(in, fmt_body)) {
        return false;
    }
    in_read(in, fields, fmt_field_bytes);
    load_format(fields, format);
    if (format.format_tag == format_extensible) {
        unsigned char sub_format[2] = {0, 0};
        if (in_seek(in, fmt_body + sub_format_offset)) {
            in_read(in, sub_format, 2);
        }
        format.sub_format = load_u16_le(sub_format);
    }
    return true;
}

// The walk of walk_chunks over a stream, as it comes: the format's fields
// are taken as they pass, each body that is not needed is read through in
// the stream's own buffer, and the walk stops at the data's first byte.
void walk_stream_chunks(InStream& in, bool rf64, std::uint64_t rf64_data_size, WaveDetection& result)
{
    if (!in_rewind(in) || in_skip(in, riff_header_bytes) != riff_header_bytes) {
        return;
    }
    std::uint64_t position = riff_header_bytes;
    for (;;) {
        unsigned char chunk[chunk_header_bytes];
        if (in_read(in, chunk, chunk_header_bytes) != chunk_header_bytes) {
            return;
        }
        const std::uint64_t body = position + chunk_header_bytes;
        const std::uint32_t chunk_size = load_u32_le(chunk + 4);
        if (tag_is(chunk, "data")) {
            if (result.fmt_body != 0) {
                result.has_data = true;
                result.at_data = true;
                result.data_offset = body;
                result.data_size = rf64 && chunk_size == size_in_ds64 ? rf64_data_size : chunk_size;
            }
            return;
        }
        if (result.fmt_body == 0 && tag_is(chunk, "fmt ")) {
            // The fields are looked at where they stand in the buffer, so
            // that the walk goes on from the chunk's body whatever its size.
            const std::size_t held = in_gather(in, sub_format_offset + 2);
            if (held < fmt_field_bytes) {
                return;
            }
            unsigned char fields[sub_format_offset + 2] = {};
            std::memcpy(fields, in_window(in).bytes, held);
            result.fmt_body = body;
            load_format(fields, result.format);
            if (result.format.format_tag == format_extensible) {
                result.format.sub_format = load_u16_le(fields + sub_format_offset);
            }
        }
        const std::uint64_t padded = static_cast<std::uint64_t>(chunk_size) + (chunk_size & 1u);
        if (in_skip(in, padded) != padded) {
            return;
        }
        position = body + padded;
    }
}

bool coding_of(std::uint16_t format, SampleCoding& coding)
{
    switch (format) {
    case format_pcm:
        coding = SampleCoding::integer;
        return true;
    case format_float:
        coding = SampleCoding::floating;
        return true;
    case format_alaw:
        coding = SampleCoding::alaw;
        return true;
    case format_mulaw:
        coding = SampleCoding::mulaw;
        return true;
    case format_gsm:
        coding = SampleCoding::gsm;
        return gsm_in_build;
    default:
        return false;
    }
}

int container_bytes_for(SampleCoding coding, std::uint16_t bits)
{
    switch (coding) {
    case SampleCoding::floating:
        return bits == 32 ? 4 : bits == 64 ? 8 : 0;
    case SampleCoding::alaw:
    case SampleCoding::mulaw:
        return bits == 8 ? 1 : 0;
    case SampleCoding::gsm:
        return 2; // once decoded; the header's width does not count
    case SampleCoding::integer:
        break;
    }
    if (bits == 0 || bits > 32) {
        return 0;
    }
    return (bits + 7) / 8;
}

} // namespace

WaveDetection detect_input(InStream& in, std::uint64_t size)
{
    WaveDetection result;
    unsigned char head[head_bytes] = {};
    const std::size_t count =
        in_read(in, head, size < head_bytes ? static_cast<std::size_t>(size) : head_bytes);
    if (in.error) {
        return result;
    }
    // An input longer than a bare header can be WAVE; one of exactly 44
    // bytes only in the canonical shape, a recording whose samples never
    // came (a caller who hung up at once).
    const bool header_only = size == head_bytes && count == head_bytes && tag_is(head, "RIFF") &&
                             tag_is(head + 8, "WAVE") && tag_is(head + 12, "fmt ") &&
                             tag_is(head + 36, "data");
    if ((size > head_bytes && count == head_bytes) || header_only) {
        std::uint64_t rf64_data_size = 0;
        const bool rf64 = ds64_data_size(head, rf64_data_size);
        if (rf64 || (tag_is(head, "RIFF") && tag_is(head + 8, "WAVE"))) {
            walk_chunks(in, size, head, rf64, rf64_data_size, result);
            if (result.fmt_body != 0) {
                result.kind = InputKind::wave;
                result.size_unknown =
                    result.has_data && (result.data_size == 0xFFFFFFFFu || result.data_size == UINT64_MAX);
                return result;
            }
            result = WaveDetection{};
        }
    }
    if (has_foreign_signature(head, count)) {
        result.kind = InputKind::other_format;
        return result;
    }
    // The rules that look further than the fixed signatures read the first
    // buffer of the input in place, which holds everything read so far.
    const unsigned char* bytes = head;
    std::size_t held = count;
    if (in.holds_start) {
        bytes = in.buffer.get();
        held = in.length;
    }
    if (starts_like_mpeg_audio(bytes, held, size) || starts_like_markup(bytes, held) ||
        starts_like_other_file(bytes, held, size) || starts_like_text(bytes, held, size)) {
        result.kind = InputKind::other_format;
    }
    return result;
}

WaveDetection detect_stream_input(InStream& in)
{
    WaveDetection result;
    if (!in_fill(in)) {
        return result; // empty, or failed (in.error)
    }
    // The read-ahead stands for the whole input as long as every chunk that
    // detection or the format's fields need lies in it.
    const std::uint64_t read_ahead = in.length;
    result = detect_input(in, read_ahead);
    if (in.error) {
        return result;
    }
    unsigned char head[head_bytes] = {};
    std::uint64_t rf64_data_size = 0;
    const bool full = read_ahead == in_buffer_size;
    if (full) {
        std::memcpy(head, in.buffer.get(), head_bytes);
    }
    const bool rf64 = full && ds64_data_size(head, rf64_data_size);
    if (full && !(result.kind == InputKind::wave && result.has_data) &&
        (rf64 || (tag_is(head, "RIFF") && tag_is(head + 8, "WAVE")))) {
        WaveDetection walked;
        walk_stream_chunks(in, rf64, rf64_data_size, walked);
        if (in.error) {
            return result;
        }
        if (walked.has_data || !in.holds_start) {
            // Past the read-ahead there is no going back: without its data
            // the stream is a WAVE input without data.
            result = walked;
            result.kind = InputKind::wave;
            result.format_held = true;
        }
    }
    if (!result.format_held && !in_rewind(in)) {
        in.error = true;
        return result;
    }
    // A writer that cannot go back to its header leaves there a size it
    // could not know: 0, or the largest the field holds. Such a data chunk
    // runs to the end of the input, as does one that claims more than
    // arrives. A 0 with nothing at all behind the header is an empty
    // recording.
    const bool ended_at_data = read_ahead < in_buffer_size && read_ahead == result.data_offset;
    const std::uint64_t size = result.data_size;
    if (result.kind == InputKind::wave && result.has_data &&
        ((size == 0 && !ended_at_data) || size == 0xFFFFFFFFu || size == UINT64_MAX)) {
        result.data_size = UINT64_MAX;
        result.size_unknown = true;
    }
    return result;
}

WaveInspection inspect_wave_input(InStream& in, const WaveDetection& detection)
{
    WaveInspection result;
    WaveLayout& layout = result.layout;

    if (detection.format_held) {
        layout.format = detection.format;
    } else if (!read_format(in, detection.fmt_body, layout.format) || in.error) {
        result.check = WaveCheck::read_error;
        return result;
    }
    const WaveFormat& format = layout.format;
    if (!detection.has_data) {
        result.check = WaveCheck::no_data;
        return result;
    }
    layout.data_offset = detection.data_offset;
    layout.data_size = detection.data_size;
    layout.size_unknown = detection.size_unknown;
    layout.at_data = detection.at_data;
    layout.has_fact = detection.has_fact;
    layout.fact_samples = detection.fact_samples;

    const std::uint16_t coding =
        format.format_tag == format_extensible ? format.sub_format : format.format_tag;
    if (!coding_of(coding, layout.coding)) {
        result.check = WaveCheck::unknown_coding;
        result.format = coding;
        return result;
    }
    layout.container_bytes = container_bytes_for(layout.coding, format.bits_per_sample);
    if (layout.container_bytes == 0) {
        result.check = WaveCheck::unsupported_bits;
        return result;
    }
    layout.channels = format.channels == 0 ? 1 : format.channels;
    // GSM is read only as voicemail has it: mono 8000 Hz WAV49 blocks.
    // Anything else in format 0x31 is refused as it always was.
    if (layout.coding == SampleCoding::gsm &&
        (format.channels != 1 || format.sample_rate != 8000 || format.block_align != wav49_block_bytes)) {
        result.check = WaveCheck::unknown_coding;
        result.format = coding;
        return result;
    }

    if (find_input_rate(format.sample_rate) == nullptr) {
        result.check = WaveCheck::unsupported_rate;
        return result;
    }
    return result;
}
