/*
 * Moves bytes between files and a 64 KiB buffer held in each stream. Reading drains the buffer
 * between position and length and calls in_fill once the two meet; writing appends at length and
 * calls out_flush once the buffer is full. Failures stay in the stream's error flag, so a writer
 * may run a whole loop and learn the outcome from out_close.
 */
#include "byte_stream.h"

#include <cstring>

namespace {

std::FILE* open_unbuffered(const char* name, const char* mode)
{
    std::FILE* file = std::fopen(name, mode);
    if (file != nullptr) {
        // Our own buffer stands in front; a second one in the library would
        // only add a copy.
        std::setvbuf(file, nullptr, _IONBF, 0);
    }
    return file;
}

} // namespace

bool in_open(InStream& in, const char* name)
{
    in = InStream{};
    in.file = open_unbuffered(name, "rb");
    if (in.file == nullptr) {
        return false;
    }
    in.buffer.reset(new unsigned char[stream_buffer_size]);
    return true;
}

void in_close(InStream& in)
{
    if (in.file != nullptr) {
        std::fclose(in.file);
        in.file = nullptr;
    }
}

// Overwrites the buffer, so call it only when position equals length. A read that fails after
// delivering some bytes still hands those out; error is set by a fill that gets none.
bool in_fill(InStream& in)
{
    in.position = 0;
    in.length = 0;
    if (in.file == nullptr || in.error) {
        return false;
    }
    in.length = std::fread(in.buffer.get(), 1, stream_buffer_size, in.file);
    if (in.length == 0 && std::ferror(in.file)) {
        in.error = true;
    }
    return in.length > 0;
}

std::size_t in_read(InStream& in, unsigned char* data, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        if (in.position == in.length && !in_fill(in)) {
            in.eof = true;
            break;
        }
        std::size_t step = in.length - in.position;
        if (step > count - done) {
            step = count - done;
        }
        std::memcpy(data + done, in.buffer.get() + in.position, step);
        in.position += step;
        done += step;
    }
    return done;
}

std::uint64_t in_skip(InStream& in, std::uint64_t count)
{
    std::uint64_t done = 0;
    while (done < count) {
        if (in.position == in.length && !in_fill(in)) {
            in.eof = true;
            break;
        }
        std::uint64_t step = in.length - in.position;
        if (step > count - done) {
            step = count - done;
        }
        // The cast loses nothing, since step is at most what the buffer holds.
        in.position += static_cast<std::size_t>(step);
        done += step;
    }
    return done;
}

bool in_rewind(InStream& in)
{
    // The buffered bytes are dropped before the seek is tried, so they are gone even when it
    // fails.
    in.position = 0;
    in.length = 0;
    in.eof = false;
    if (std::fseek(in.file, 0, SEEK_SET) != 0) {
        return false;
    }
    std::clearerr(in.file);
    return true;
}

bool out_open(OutStream& out, const char* name)
{
    out = OutStream{};
    out.file = open_unbuffered(name, "wb");
    if (out.file == nullptr) {
        return false;
    }
    out.buffer.reset(new unsigned char[stream_buffer_size]);
    return true;
}

bool out_flush(OutStream& out)
{
    if (out.length > 0) {
        if (!out.error && std::fwrite(out.buffer.get(), 1, out.length, out.file) != out.length) {
            out.error = true;
        }
        // Emptied even after a failure, so that out_put and out_write always find room; once error
        // is set, later bytes are discarded.
        out.length = 0;
    }
    if (!out.error && std::fflush(out.file) != 0) {
        out.error = true;
    }
    return !out.error;
}

void out_write(OutStream& out, const unsigned char* data, std::size_t count)
{
    // With 65530 bytes held and 10 to write, 6 fill the buffer, then a flush makes room for the
    // other 4.
    while (count > 0) {
        if (out.length == stream_buffer_size) {
            out_flush(out);
        }
        std::size_t step = stream_buffer_size - out.length;
        if (step > count) {
            step = count;
        }
        std::memcpy(out.buffer.get() + out.length, data, step);
        out.length += step;
        data += step;
        count -= step;
    }
}

bool out_rewind(OutStream& out)
{
    // Must come before the seek, or the pending bytes would land at the start of the file.
    if (!out_flush(out)) {
        return false;
    }
    if (std::fseek(out.file, 0, SEEK_SET) != 0) {
        out.error = true;
        return false;
    }
    return true;
}

bool out_close(OutStream& out)
{
    // A repeated close just reports the first one's result.
    if (out.file == nullptr) {
        return !out.error;
    }
    out_flush(out);
    if (std::fclose(out.file) != 0) {
        out.error = true;
    }
    out.file = nullptr;
    return !out.error;
}
