// Files that are not sound at all, known by what their formats put at byte
// 0: images and documents, archives and compressed files, programs, and
// video or AAC audio. Each asks for enough exact bits that a recording
// meets it only by a chance too small to matter.
#ifndef ORVANE_FILE_SIGNATURES_H
#define ORVANE_FILE_SIGNATURES_H

#include <cstddef>
#include <cstdint>

// The length of the ADTS frame (AAC audio in its streaming form) whose
// header the first count bytes begin with, or 0 when they are no such
// header: the 12 sync bits, layer 0, a sampling rate from the table and a
// length that holds at least the header.
std::size_t adts_frame_length(const unsigned char* bytes, std::size_t count);

// True when the first count bytes of an input of size bytes begin like a
// file of one of these formats:
// - PNG, JPEG (FF D8 FF and a marker that may follow: C0-CF, DB, DD,
//   E0-EF or FE), GIF87a or GIF89a, PDF;
// - ZIP (a local header or an empty archive's end record), gzip (1F 8B 08
//   and no reserved flag), bzip2 ("BZh", a level 1-9 and the magic of a
//   block or of the stream's end), xz, zstd, 7z;
// - ELF, and a Windows program ("MZ", and "PE" and two zero bytes where
//   its header's pointer at byte 60 says, inside the bytes given);
// - Matroska or WebM (1A 45 DF A3), and ADTS AAC: a frame header and a
//   second one of the same stream exactly where the first frame ends, or
//   the input ending there.
bool starts_like_other_file(const unsigned char* bytes, std::size_t count, std::uint64_t size);

#endif
