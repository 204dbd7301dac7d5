// Files that are certainly not raw sound: those that carry the magic number
// of another sound or container format, MPEG audio without a tag, and web
// or markup pages. Each rule asks for enough exact bits that a recording
// meets it only by a chance too small to matter.
#ifndef ORVANE_CONTENT_SIGNATURES_H
#define ORVANE_CONTENT_SIGNATURES_H

#include <cstddef>
#include <cstdint>

// The length in bytes of the MPEG-1, 2 or 2.5 Layer I, II or III frame
// whose header is the four bytes given, or 0 when they are no such header:
// the 11 sync bits, no reserved version, layer, rate or emphasis, and a
// bit rate from the table (not "free" and not the invalid index 15).
std::size_t mpeg_frame_length(const unsigned char* header);

// True when the input starts with an MPEG audio frame header, and a second
// one of the same version, layer and sampling rate stands exactly where the
// first frame's length puts it, or the input (size bytes in all) ends
// there. bytes holds the input's first count bytes.
bool starts_like_mpeg_audio(const unsigned char* bytes, std::size_t count, std::uint64_t size);

// True when the first count bytes, after an optional UTF-8 byte-order mark
// and ASCII blanks, begin "<!DOCTYPE", "<html" or "<?xml" in any case,
// followed by a blank (or by ">" for the first two).
bool starts_like_markup(const unsigned char* bytes, std::size_t count);

// True when the first count bytes of a file (as many as it has, up to 16)
// carry the signature of another sound or container format. Every
// signature is four bytes or more, so that no real A-law recording is
// taken for one; a RIFF/WAVE, RF64 or BW64 file never is.
bool has_foreign_signature(const unsigned char* bytes, std::size_t count);

#endif
