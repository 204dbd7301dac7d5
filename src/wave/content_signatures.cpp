#include "wave/content_signatures.h"

#include <cstring>

namespace {

// Bit rates in kbit/s by index 1-14, for MPEG-1 and for MPEG-2 and 2.5.
const std::uint16_t mpeg1_rates[3][14] = {
    {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // Layer I
    {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // Layer II
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // Layer III
};
const std::uint16_t mpeg2_rates[3][14] = {
    {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256}, // Layer I
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},      // Layer II
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},      // Layer III
};
const std::uint32_t mpeg1_sampling_rates[3] = {44100, 48000, 32000};

// The version, layer and sampling rate bits, which every frame of a stream
// shares.
bool same_stream(const unsigned char* a, const unsigned char* b)
{
    return (a[1] & 0x1E) == (b[1] & 0x1E) && (a[2] & 0x0C) == (b[2] & 0x0C);
}

bool is_blank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The word at p in any case (word in lower case), then a blank or, where
// allowed, a ">".
bool word_at(const unsigned char* p, const unsigned char* end, const char* word, bool closes)
{
    for (; *word != '\0'; ++p, ++word) {
        if (p == end) {
            return false;
        }
        const unsigned char c = *p >= 'A' && *p <= 'Z' ? static_cast<unsigned char>(*p - 'A' + 'a') : *p;
        if (c != static_cast<unsigned char>(*word)) {
            return false;
        }
    }
    return p != end && (is_blank(*p) || (closes && *p == '>'));
}

} // namespace

std::size_t mpeg_frame_length(const unsigned char* h)
{
    const unsigned version = (h[1] >> 3) & 3u;    // 0: 2.5, 1: reserved, 2: MPEG-2, 3: MPEG-1
    const unsigned layer_bits = (h[1] >> 1) & 3u; // 0: reserved, 1: III, 2: II, 3: I
    const unsigned rate_index = h[2] >> 4;
    const unsigned sampling_index = (h[2] >> 2) & 3u;
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0 || version == 1 || layer_bits == 0 || rate_index == 0 ||
        rate_index == 15 || sampling_index == 3 || (h[3] & 3u) == 2) {
        return 0;
    }
    const unsigned layer = 4 - layer_bits; // 1, 2 or 3
    const std::uint32_t kbits = (version == 3 ? mpeg1_rates : mpeg2_rates)[layer - 1][rate_index - 1];
    const std::uint32_t sampling_rate = mpeg1_sampling_rates[sampling_index] >> (version == 3   ? 0
                                                                                 : version == 2 ? 1
                                                                                                : 2);
    const std::uint32_t padding = (h[2] >> 1) & 1u;
    const std::uint32_t bits_per_second = kbits * 1000;
    if (layer == 1) {
        return (12 * bits_per_second / sampling_rate + padding) * 4;
    }
    // A Layer III frame of MPEG-2 and 2.5 holds half the samples of MPEG-1's.
    const std::uint32_t factor = layer == 3 && version != 3 ? 72 : 144;
    return factor * bits_per_second / sampling_rate + padding;
}

bool starts_like_mpeg_audio(const unsigned char* bytes, std::size_t count, std::uint64_t size)
{
    if (count < 4) {
        return false;
    }
    const std::size_t length = mpeg_frame_length(bytes);
    if (length == 0) {
        return false;
    }
    if (size == length) {
        return true;
    }
    return length + 4 <= count && mpeg_frame_length(bytes + length) != 0 &&
           same_stream(bytes, bytes + length);
}

bool starts_like_markup(const unsigned char* bytes, std::size_t count)
{
    const unsigned char* p = bytes;
    const unsigned char* const end = bytes + count;
    if (count >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        p += 3;
    }
    while (p != end && is_blank(*p)) {
        ++p;
    }
    if (p == end || *p != '<') {
        return false;
    }
    ++p;
    return word_at(p, end, "!doctype", true) || word_at(p, end, "html", true) ||
           word_at(p, end, "?xml", false);
}

bool has_foreign_signature(const unsigned char* bytes, std::size_t count)
{
    const auto at = [&](std::size_t offset, const char* signature, std::size_t length) {
        return count >= offset + length && std::memcmp(bytes + offset, signature, length) == 0;
    };
    // The header object of ASF (WMA, WMV) is known by its GUID.
    static const unsigned char asf_guid[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                               0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    return at(0, "fLaC", 4) || at(0, "OggS", 4) || at(0, ".snd", 4) || at(0, "#!AMR", 5) ||
           at(0, "caff", 4) || at(4, "ftyp", 4) ||
           (at(0, "ID3", 3) && count >= 4 && bytes[3] >= 2 && bytes[3] <= 4) ||
           (at(0, "FORM", 4) && (at(8, "AIFF", 4) || at(8, "AIFC", 4))) ||
           (at(0, "RIFF", 4) && count >= 12 && !at(8, "WAVE", 4)) ||
           (count >= 16 && std::memcmp(bytes, asf_guid, 16) == 0);
}
