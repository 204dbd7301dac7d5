// Files of text: a web server's error body (JSON, HTML, a plain "404 Not
// Found"), a script, a log, a listing. No recording starts with thousands
// of bytes that are all text.
#ifndef ORVANE_TEXT_START_H
#define ORVANE_TEXT_START_H

#include <cstddef>
#include <cstdint>

// The bytes looked at: a longer input is text when its first this many
// bytes are. Measured on G.711 and 16-bit recordings of speech, noise,
// tones and DTMF, no run of bytes that passes as text reached 100.
constexpr std::size_t text_start_bytes = 512;

// A shorter input is text only when it is all text and at least this long
// ("404 Not Found" and a line break is 14 bytes): a few codes, as tests and
// cut-outs hold, pass as text too often to be judged.
constexpr std::size_t text_least_bytes = 12;

// True when the opening bytes of an input of size bytes, of which bytes
// holds the first count, are text: its first text_start_bytes, or all of a
// shorter input of at least text_least_bytes, are printable ASCII, tabs,
// line breaks (LF, CR) or valid UTF-8 (a sequence that the bound cuts
// counts), with at least one line break and at least two different
// printable characters other than a space (a character beyond ASCII
// counts by its first byte).
bool starts_like_text(const unsigned char* bytes, std::size_t count, std::uint64_t size);

#endif
