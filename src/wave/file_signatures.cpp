#include "wave/file_signatures.h"

#include "stream/byte_order.h"

#include <cstring>

namespace {

constexpr std::size_t adts_header_bytes = 7;
constexpr std::size_t pe_pointer_offset = 60;

struct Signature {
    const char* bytes;
    std::size_t length;
};

// Fixed bytes at byte 0; each one alone tells the format.
const Signature fixed_signatures[] = {
    {"\x89PNG\r\n\x1A\n", 8}, // PNG
    {"GIF87a", 6},
    {"GIF89a", 6},
    {"%PDF-", 5},
    {"PK\x03\x04", 4}, // ZIP: a local file header
    {"PK\x05\x06", 4}, // ZIP: an empty archive's end record
    {"\xFD"
     "7zXZ\x00",
     6},                       // xz
    {"\x28\xB5\x2F\xFD", 4},   // zstd
    {"7z\xBC\xAF\x27\x1C", 6}, // 7z
    {"\x7F"
     "ELF",
     4},                     // ELF programs and libraries
    {"\x1A\x45\xDF\xA3", 4}, // EBML: Matroska, WebM
};

bool starts_with(const unsigned char* bytes, std::size_t count, const char* signature, std::size_t length,
                 std::size_t offset = 0)
{
    return count >= offset + length && std::memcmp(bytes + offset, signature, length) == 0;
}

// The start of image and the marker that may follow it: a frame (C0-CF),
// tables (DB), a restart interval (DD), an application segment (E0-EF) or
// a comment (FE).
bool is_jpeg(const unsigned char* bytes, std::size_t count)
{
    if (count < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) {
        return false;
    }
    const unsigned char marker = bytes[3];
    return (marker >= 0xC0 && marker <= 0xCF) || marker == 0xDB || marker == 0xDD ||
           (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
}

bool is_gzip(const unsigned char* bytes, std::size_t count)
{
    return count >= 4 && bytes[0] == 0x1F && bytes[1] == 0x8B && bytes[2] == 0x08 && (bytes[3] & 0xE0) == 0;
}

// "BZh", the block size in hundreds of kB, and a compressed block's magic
// (the digits of pi) or the end of an empty stream (those of the square
// root of pi).
bool is_bzip2(const unsigned char* bytes, std::size_t count)
{
    return count >= 10 && starts_with(bytes, count, "BZh", 3) && bytes[3] >= '1' && bytes[3] <= '9' &&
           (starts_with(bytes, count, "\x31\x41\x59\x26\x53\x59", 6, 4) ||
            starts_with(bytes, count, "\x17\x72\x45\x38\x50\x90", 6, 4));
}

bool is_windows_program(const unsigned char* bytes, std::size_t count)
{
    if (count < pe_pointer_offset + 4 || !starts_with(bytes, count, "MZ", 2)) {
        return false;
    }
    const std::uint32_t pe = load_u32_le(bytes + pe_pointer_offset);
    return pe <= count - 4 && std::memcmp(bytes + pe, "PE\0\0", 4) == 0;
}

// Sync, version, layer, protection, profile, sampling rate and channels:
// what every frame of one stream shares.
bool same_adts_stream(const unsigned char* a, const unsigned char* b)
{
    return a[1] == b[1] && (a[2] & 0xFD) == (b[2] & 0xFD) && (a[3] & 0xC0) == (b[3] & 0xC0);
}

bool is_adts(const unsigned char* bytes, std::size_t count, std::uint64_t size)
{
    const std::size_t length = adts_frame_length(bytes, count);
    if (length == 0) {
        return false;
    }
    if (size == length) {
        return true;
    }
    return length <= count && adts_frame_length(bytes + length, count - length) != 0 &&
           same_adts_stream(bytes, bytes + length);
}

} // namespace

std::size_t adts_frame_length(const unsigned char* h, std::size_t count)
{
    if (count < adts_header_bytes || h[0] != 0xFF || (h[1] & 0xF6) != 0xF0 || ((h[2] >> 2) & 0x0F) >= 13) {
        return 0;
    }
    const std::size_t length = (static_cast<std::size_t>(h[3] & 3u) << 11) |
                               (static_cast<std::size_t>(h[4]) << 3) | (static_cast<std::size_t>(h[5]) >> 5);
    // Without the protection-absent bit a CRC of two bytes follows.
    const std::size_t header = (h[1] & 1u) != 0 ? adts_header_bytes : adts_header_bytes + 2;
    return length >= header ? length : 0;
}

bool starts_like_other_file(const unsigned char* bytes, std::size_t count, std::uint64_t size)
{
    for (const Signature& signature : fixed_signatures) {
        if (starts_with(bytes, count, signature.bytes, signature.length)) {
            return true;
        }
    }
    return is_jpeg(bytes, count) || is_gzip(bytes, count) || is_bzip2(bytes, count) ||
           is_windows_program(bytes, count) || is_adts(bytes, count, size);
}
