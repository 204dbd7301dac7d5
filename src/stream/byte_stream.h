// Binary file streams with a large buffer of their own and inline one-byte
// reads and writes, so that the per-code loops cost a compare and a copy
// rather than a library call.
#ifndef ORVANE_BYTE_STREAM_H
#define ORVANE_BYTE_STREAM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

// The input's buffer is small enough that it and what the platform copies
// through stay in the core's second-level cache (256 KiB measured a quarter
// slower than 64 KiB on a 512 KiB cache, 16-32 KiB a little slower).
//
// An output starts with a buffer as small and writes it itself: most files
// are recordings of seconds, and every fresh page of a buffer costs a page
// fault, which on a short run weighs more than the writes do. Once an
// output has taken out_grow_after bytes it is a long one, and it moves to
// two large buffers that take turns with the writer's thread on the other
// core, where larger blocks measured faster: 512 KiB a tenth faster than
// 256 KiB for 16-bit output, no gain beyond.
constexpr std::size_t in_buffer_size = 64 * 1024;
constexpr std::size_t out_first_buffer_size = 64 * 1024;
constexpr std::size_t out_buffer_size = 512 * 1024;
constexpr std::size_t out_grow_after = 1024 * 1024;

// Where a stream that reads no file of its own takes its bytes from (a
// decoder reading another stream): up to size bytes into buffer, their
// count returned; 0 at the end, and error set when a read failed.
using InMaker = std::size_t (*)(void* context, unsigned char* buffer, std::size_t size, bool& error);

struct InStream {
    std::FILE* file = nullptr;
    InMaker maker = nullptr; // in place of the file
    void* maker_context = nullptr;
    std::unique_ptr<unsigned char[]> buffer;
    std::size_t position = 0; // next byte to hand out
    std::size_t length = 0;   // bytes in the buffer
    bool eof = false;         // a read found fewer bytes than it asked for
    bool error = false;       // the platform reported a read failure
    bool at_start = false;    // the file stands at its first byte
    bool holds_start = false; // the buffer holds the file from its first byte
    bool borrowed = false;    // standard input: left open at the end
};

// Writes full buffers to the file on a thread of its own while the
// converter fills the next one (a conversion is otherwise as slow as its
// reads, its loop and its writes added up). Started when the output grows
// to its large buffers, so short outputs never start it.
struct OutWriter;
struct OutWriterStop {
    void operator()(OutWriter* writer) const; // waits for its last write
};

// Where a stream that writes no file of its own hands its bytes (an encoder
// writing another stream): length bytes, and last once at the close, after
// which it has nothing more to wait for. False when the bytes could not be
// taken or written.
using OutTaker = bool (*)(void* context, const unsigned char* data, std::size_t length, bool last);

struct OutStream {
    std::FILE* file = nullptr;
    OutTaker taker = nullptr; // in place of the file
    void* taker_context = nullptr;
    std::unique_ptr<unsigned char[]> buffer; // capacity bytes, and out_overrun behind
    std::size_t capacity = 0;                // first small, then large
    std::size_t length = 0;
    std::uint64_t flushed = 0; // bytes handed on from the small buffer
    bool error = false;        // a write, flush, seek or close failed (a write on
                               // the writer's thread shows at the next flush)
    std::unique_ptr<OutWriter, OutWriterStop> writer;
    bool borrowed = false; // standard output: flushed at the end, left open
    // Standard output that is a regular file not opened for appending: the
    // stream may go back to where it began writing, start.
    bool start_known = false;
    std::fpos_t start{};
};

bool in_open(InStream& in, const char* name);

// A stream whose bytes the maker makes, standing at its first byte.
void in_open_made(InStream& in, InMaker maker, void* context);
void in_close(InStream& in);

// The process's standard input, in binary mode where the platform has a
// text mode; the stream reads it but leaves it open.
bool in_open_standard(InStream& in);

// The size of an input that is a regular file, as it stands now; false for
// anything whose size cannot be known ahead (a pipe, a FIFO, a terminal, a
// device), which can be read only once, from where it stands.
bool in_regular_size(const InStream& in, std::uint64_t& size);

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

// The buffered bytes not used yet, which a loop may read in place; empty
// when the next byte needs a refill (in_fill).
struct InWindow {
    const unsigned char* bytes;
    std::size_t size;
};

inline InWindow in_window(const InStream& in)
{
    return {in.buffer.get() + in.position, in.length - in.position};
}

// The window, refilled first when it is empty; empty only at the end of the
// input (or on a read error).
inline InWindow in_window_filled(InStream& in)
{
    if (in.position == in.length && !in_fill(in)) {
        return {nullptr, 0};
    }
    return in_window(in);
}

// The first count bytes of the window have been used.
inline void in_consume(InStream& in, std::size_t count)
{
    in.position += count;
}

// Makes the next count bytes (a few, far fewer than the buffer holds) stand
// in a row in the buffer, to be looked at through in_window before they
// are read; what is left of the buffer moves to its front and the rest is
// read on. Returns how many stand there: fewer only at the end of the
// input.
std::size_t in_gather(InStream& in, std::size_t count);

// Reads up to count bytes; fewer means the end came and sets eof.
std::size_t in_read(InStream& in, unsigned char* data, std::size_t count);

// Skips up to count bytes by reading them; returns how many were skipped.
std::uint64_t in_skip(InStream& in, std::uint64_t count);

// Back to the first byte, clearing eof. A buffer that still holds the file
// from its first byte is simply read again, so looking at an input's first
// bytes costs no second read of them. False when the file cannot seek, and
// for a made stream that has moved on from its start.
bool in_rewind(InStream& in);

// To the given byte from the first: back to the start, then reading on, so
// that it serves inputs that seek only to their start. False when the file
// cannot seek or ends before.
bool in_seek(InStream& in, std::uint64_t offset);

bool out_open(OutStream& out, const char* name);

// A file opened for binary writing elsewhere, which the stream takes over
// and closes at the end.
void out_open_file(OutStream& out, std::FILE* file);

// A stream whose bytes the taker takes; it never goes back.
void out_open_taken(OutStream& out, OutTaker taker, void* context);

// The process's standard output, in binary mode where the platform has a
// text mode; closing the stream flushes it and leaves it open.
bool out_open_standard(OutStream& out);

// True when the output can go back to a byte it has written: a file it
// opened itself, or standard output that is a regular file not opened for
// appending; not a pipe, a terminal or a device.
bool out_can_seek(OutStream& out);

// Hands the buffer to the file, or to the writer's thread, which takes it
// while the stream goes on with a second one; false (and error set) when a
// write has failed so far.
bool out_flush(OutStream& out);

inline void out_put(OutStream& out, unsigned char byte)
{
    if (out.length == out.capacity) {
        out_flush(out);
    }
    out.buffer[out.length++] = byte;
}

void out_write(OutStream& out, const unsigned char* data, std::size_t count);

// Room at the end of the buffer for a loop to write into in place: at least
// the count asked for, which must not exceed out_first_buffer_size (the
// buffer is handed on first when it has less), and behind it out_overrun
// bytes more that may be written over. A loop that copies a fixed number of
// bytes per item is quicker than one that copies exactly; what lands past
// what it commits is overwritten by the next write or never handed on.
constexpr std::size_t out_overrun = 16;
struct OutRoom {
    unsigned char* bytes;
    std::size_t size;
};

inline OutRoom out_room(OutStream& out, std::size_t count)
{
    if (out.capacity - out.length < count) {
        out_flush(out);
    }
    return {out.buffer.get() + out.length, out.capacity - out.length};
}

// The first count bytes of the room hold output now.
inline void out_commit(OutStream& out, std::size_t count)
{
    out.length += count;
}

// Writes out everything and goes back to the first byte it wrote (on
// standard output, where it stood when opened); false when a write failed
// or the file cannot seek.
bool out_rewind(OutStream& out);

// Writes out everything and closes; false if anything written since opening
// failed.
bool out_close(OutStream& out);

#endif
