#include "wave/text_start.h"

namespace {

// The length of the valid UTF-8 sequence of two to four bytes at p (before
// end), 0 when there is none; a sequence that end cuts, but whose bytes so
// far are valid, gives the bytes left when cut_ok.
std::size_t utf8_sequence(const unsigned char* p, const unsigned char* end, bool cut_ok)
{
    const unsigned char lead = p[0];
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (p + i == end) {
            return cut_ok ? i : 0;
        }
        const unsigned char c = p[i];
        // Only the second byte has the narrower range.
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) {
            return 0;
        }
    }
    return length;
}

} // namespace

bool starts_like_text(const unsigned char* bytes, std::size_t count, std::uint64_t size)
{
    const bool longer = size > text_start_bytes;
    const std::size_t needed = longer ? text_start_bytes : static_cast<std::size_t>(size);
    if (needed < text_least_bytes || count < needed) {
        return false;
    }
    const unsigned char* p = bytes;
    const unsigned char* const end = bytes + needed;
    bool line_break = false;
    unsigned char first_printable = 0;
    bool two_printables = false;
    while (p != end) {
        const unsigned char c = *p;
        std::size_t length = 1;
        if (c == '\n' || c == '\r') {
            line_break = true;
        } else if (c != '\t' && c != ' ') {
            if (c <= ' ' || c >= 0x7F) {
                length = utf8_sequence(p, end, longer);
                if (length == 0) {
                    return false;
                }
            }
            // A character beyond ASCII counts by its lead byte.
            if (first_printable == 0) {
                first_printable = c;
            } else if (c != first_printable) {
                two_printables = true;
            }
        }
        p += length;
    }
    return line_break && two_printables;
}
