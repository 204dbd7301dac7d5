// Binary file streams with a large buffer of their own and inline one-byte
// reads and writes, so that the per-code loops cost a compare and a copy
// rather than a library call.
#ifndef ORVANE_BYTE_STREAM_H
#define ORVANE_BYTE_STREAM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

// Small enough that both streams' buffers and what the platform copies
// through stay in a core's second-level cache; 256 KiB measured a quarter
// slower than 64 KiB on a 512 KiB cache, and 16-32 KiB a little slower.
constexpr std::size_t stream_buffer_size = 64 * 1024;

struct InStream {
    std::FILE* file = nullptr;
    std::unique_ptr<unsigned char[]> buffer;
    std::size_t position = 0; // next byte to hand out
    std::size_t length = 0;   // bytes in the buffer
    bool eof = false;         // a read found fewer bytes than it asked for
    bool error = false;       // the platform reported a read failure
};

struct OutStream {
    std::FILE* file = nullptr;
    std::unique_ptr<unsigned char[]> buffer;
    std::size_t length = 0;
    bool error = false; // a write, flush, seek or close failed
};

bool in_open(InStream& in, const char* name);
void in_close(InStream& in);

// Refills the buffer; returns false when nothing more could be read.
bool in_fill(InStream& in);

// The next byte, or -1 at the end of the input (which sets eof).
inline int in_get(InStream& in)
{
    if (in.position == in.length && !in_fill(in)) {
        in.eof = true;
        return -1;
    }
    return in.buffer[in.position++];
}

// Bytes that can be taken without touching the file.
inline std::size_t in_buffered(const InStream& in)
{
    return in.length - in.position;
}

// Reads up to count bytes; fewer means the end came and sets eof.
std::size_t in_read(InStream& in, unsigned char* data, std::size_t count);

// Skips up to count bytes by reading them; returns how many were skipped.
std::uint64_t in_skip(InStream& in, std::uint64_t count);

// Back to the first byte, clearing eof. False when the file cannot seek.
bool in_rewind(InStream& in);

bool out_open(OutStream& out, const char* name);

// Hands the buffer to the file; false (and error set) when that fails.
bool out_flush(OutStream& out);

inline void out_put(OutStream& out, unsigned char byte)
{
    if (out.length == stream_buffer_size) {
        out_flush(out);
    }
    out.buffer[out.length++] = byte;
}

void out_write(OutStream& out, const unsigned char* data, std::size_t count);

// Flushes and goes back to the first byte; false when the file cannot seek.
bool out_rewind(OutStream& out);

// Flushes and closes; false if anything written since opening failed.
bool out_close(OutStream& out);

#endif
