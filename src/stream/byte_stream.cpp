#include "stream/byte_stream.h"

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

// On a 32-bit POSIX host the C library opens a file of 2 GiB or more, and
// writes past 2 GiB, only when its file offset type is 64 bits wide (the
// build asks for that with _FILE_OFFSET_BITS=64). A build that would lose
// large files fails here rather than with "Error opening" at run time.
// Windows is left out: its C runtime opens and writes large files whatever
// width its off_t has, and the streams never seek but to the first byte.
#if defined(__has_include) && !defined(_WIN32)
#if __has_include(<unistd.h>)
#include <sys/types.h>
#include <unistd.h>
#if defined(_POSIX_VERSION)
static_assert(sizeof(off_t) * CHAR_BIT >= 64,
              "file offsets are narrower than 64 bits: build with _FILE_OFFSET_BITS=64");
#endif
#endif
#endif

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

struct OutWriter {
    std::FILE* file = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    std::unique_ptr<unsigned char[]> held; // the buffer it writes, free when idle
    std::size_t length = 0;                // bytes of held to write; 0 = idle
    bool failed = false;
    bool stop = false;
    std::thread thread;
};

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

bool write_block(std::FILE* file, const unsigned char* data, std::size_t length)
{
    return std::fwrite(data, 1, length, file) == length && std::fflush(file) == 0;
}

void writer_loop(OutWriter& writer)
{
    std::unique_lock<std::mutex> lock(writer.mutex);
    for (;;) {
        writer.changed.wait(lock, [&writer] { return writer.length > 0 || writer.stop; });
        if (writer.length == 0) {
            return;
        }
        // After a failure nothing more goes to the file, as when the stream
        // writes for itself.
        if (!writer.failed) {
            const unsigned char* data = writer.held.get();
            const std::size_t length = writer.length;
            lock.unlock();
            const bool written = write_block(writer.file, data, length);
            lock.lock();
            writer.failed = !written;
        }
        writer.length = 0;
        writer.changed.notify_all();
    }
}

// The large buffers and the thread that writes them; called with the
// buffer empty.
bool start_writer(OutStream& out)
{
    try {
        std::unique_ptr<unsigned char[]> buffer(new unsigned char[out_buffer_size + out_overrun]);
        std::unique_ptr<OutWriter, OutWriterStop> writer(new OutWriter);
        writer->file = out.file;
        writer->held.reset(new unsigned char[out_buffer_size + out_overrun]);
        writer->thread = std::thread(writer_loop, std::ref(*writer));
        out.writer = std::move(writer);
        out.buffer = std::move(buffer);
        out.capacity = out_buffer_size;
        return true;
    } catch (const std::exception&) {
        return false; // no memory or thread to be had: the stream writes for itself
    }
}

// Waits until the writer has written what it holds and takes over its
// failure, if any.
void wait_for_writer(OutStream& out)
{
    if (!out.writer) {
        return;
    }
    OutWriter& writer = *out.writer;
    std::unique_lock<std::mutex> lock(writer.mutex);
    writer.changed.wait(lock, [&writer] { return writer.length == 0; });
    if (writer.failed) {
        out.error = true;
    }
}

// Writes the buffer on this thread, after whatever the writer holds.
bool write_here(OutStream& out, bool last = false)
{
    wait_for_writer(out);
    if (!out.error) {
        const bool written = out.taker != nullptr
                                 ? out.taker(out.taker_context, out.buffer.get(), out.length, last)
                                 : write_block(out.file, out.buffer.get(), out.length);
        out.error = !written;
    }
    out.length = 0;
    return !out.error;
}

} // namespace

void OutWriterStop::operator()(OutWriter* writer) const
{
    {
        std::lock_guard<std::mutex> lock(writer->mutex);
        writer->stop = true;
    }
    writer->changed.notify_all();
    if (writer->thread.joinable()) {
        writer->thread.join();
    }
    delete writer;
}

bool in_open(InStream& in, const char* name)
{
    in = InStream{};
    in.file = open_unbuffered(name, "rb");
    if (in.file == nullptr) {
        return false;
    }
    in.buffer.reset(new unsigned char[in_buffer_size]);
    in.at_start = true;
    return true;
}

void in_open_made(InStream& in, InMaker maker, void* context)
{
    in = InStream{};
    in.maker = maker;
    in.maker_context = context;
    in.buffer.reset(new unsigned char[in_buffer_size]);
    in.at_start = true;
}

bool in_open_standard(InStream& in)
{
    in = InStream{};
#ifdef _WIN32
    // Text mode would end the input at the first 0x1A and drop every CR.
    if (_setmode(_fileno(stdin), _O_BINARY) == -1) {
        return false;
    }
#endif
    in.file = stdin;
    in.borrowed = true;
    in.buffer.reset(new unsigned char[in_buffer_size]);
    in.at_start = true;
    return true;
}

void in_close(InStream& in)
{
    if (in.file != nullptr) {
        if (!in.borrowed) {
            std::fclose(in.file);
        }
        in.file = nullptr;
    }
}

bool in_regular_size(const InStream& in, std::uint64_t& size)
{
#ifdef _WIN32
    struct _stat64 status;
    if (_fstat64(_fileno(in.file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
        return false;
    }
#else
    struct stat status;
    if (fstat(fileno(in.file), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
#endif
    size = static_cast<std::uint64_t>(status.st_size);
    return true;
}

namespace {

// fread that reads on after a signal cut a read short: a signal we act on
// ends the process, but under an emulator such as qemu's user mode even an
// ignored one can interrupt a read from a pipe.
std::size_t read_file(std::FILE* file, unsigned char* buffer, std::size_t size)
{
    std::size_t done = 0;
    for (;;) {
        errno = 0;
        done += std::fread(buffer + done, 1, size - done, file);
        if (done == size || !std::ferror(file) || errno != EINTR) {
            return done;
        }
        std::clearerr(file);
    }
}

} // namespace

bool in_fill(InStream& in)
{
    in.position = 0;
    in.length = 0;
    in.holds_start = false;
    if (in.error) {
        return false;
    }
    if (in.maker != nullptr) {
        in.length = in.maker(in.maker_context, in.buffer.get(), in_buffer_size, in.error);
    } else if (in.file != nullptr) {
        in.length = read_file(in.file, in.buffer.get(), in_buffer_size);
        if (in.length == 0 && std::ferror(in.file)) {
            in.error = true;
        }
    } else {
        return false;
    }
    in.holds_start = in.at_start && in.length > 0;
    in.at_start = false;
    return in.length > 0;
}

std::size_t in_gather(InStream& in, std::size_t count)
{
    std::size_t left = in.length - in.position;
    if (left >= count) {
        return count;
    }
    std::memmove(in.buffer.get(), in.buffer.get() + in.position, left);
    in.position = 0;
    in.length = left;
    in.holds_start = false;
    in.at_start = false;
    while (in.length < count && in.file != nullptr && !in.error) {
        const std::size_t got = read_file(in.file, in.buffer.get() + in.length, in_buffer_size - in.length);
        if (got == 0) {
            in.error = std::ferror(in.file) != 0;
            break;
        }
        in.length += got;
    }
    left = in.length;
    return left < count ? left : count;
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
        in.position += static_cast<std::size_t>(step);
        done += step;
    }
    return done;
}

bool in_rewind(InStream& in)
{
    in.position = 0;
    in.eof = false;
    if (in.holds_start) {
        return true;
    }
    if (in.maker != nullptr) {
        return in.at_start;
    }
    in.length = 0;
    if (in.file == nullptr || std::fseek(in.file, 0, SEEK_SET) != 0) {
        return false;
    }
    std::clearerr(in.file);
    in.at_start = true;
    return true;
}

bool in_seek(InStream& in, std::uint64_t offset)
{
    return in_rewind(in) && in_skip(in, offset) == offset;
}

bool out_open(OutStream& out, const char* name)
{
    std::FILE* file = open_unbuffered(name, "wb");
    if (file == nullptr) {
        out = OutStream{};
        return false;
    }
    out_open_file(out, file);
    return true;
}

void out_open_file(OutStream& out, std::FILE* file)
{
    out = OutStream{};
    // Our own buffer stands in front, as for a file opened here.
    std::setvbuf(file, nullptr, _IONBF, 0);
    out.file = file;
    out.buffer.reset(new unsigned char[out_first_buffer_size + out_overrun]);
    out.capacity = out_first_buffer_size;
}

void out_open_taken(OutStream& out, OutTaker taker, void* context)
{
    out = OutStream{};
    out.taker = taker;
    out.taker_context = context;
    out.buffer.reset(new unsigned char[out_first_buffer_size + out_overrun]);
    out.capacity = out_first_buffer_size;
}

bool out_open_standard(OutStream& out)
{
    out = OutStream{};
#ifdef _WIN32
    // Text mode would write every 0x0A of the audio as CR LF.
    std::fflush(stdout);
    if (_setmode(_fileno(stdout), _O_BINARY) == -1) {
        return false;
    }
#endif
    out.file = stdout;
    out.borrowed = true;
#ifndef _WIN32
    // A regular file that is not appended to can have its header written
    // again where it began, after whatever was written into it before us.
    struct stat status;
    const int flags = fcntl(fileno(stdout), F_GETFL);
    out.start_known = fstat(fileno(stdout), &status) == 0 && S_ISREG(status.st_mode) && flags != -1 &&
                      (flags & O_APPEND) == 0 && std::fgetpos(stdout, &out.start) == 0;
#endif
    out.buffer.reset(new unsigned char[out_first_buffer_size + out_overrun]);
    out.capacity = out_first_buffer_size;
    return true;
}

bool out_can_seek(OutStream& out)
{
    // Standard output may be a file that is appended to, or that something
    // before us wrote into: going back to its start would write over that.
    return out.file != nullptr && (!out.borrowed || out.start_known) &&
           std::fseek(out.file, 0, SEEK_CUR) == 0;
}

bool out_flush(OutStream& out)
{
    if (!out.writer) {
        const std::uint64_t before = out.flushed;
        out.flushed += out.length;
        if (!write_here(out)) {
            return false;
        }
        // Once, as the output becomes a long one; without the large buffers
        // or the thread the stream goes on writing for itself. A taker
        // does its own writing.
        if (before < out_grow_after && out.flushed >= out_grow_after && out.taker == nullptr) {
            start_writer(out);
        }
        return true;
    }
    wait_for_writer(out);
    if (!out.error && out.length > 0) {
        OutWriter& writer = *out.writer;
        {
            std::lock_guard<std::mutex> lock(writer.mutex);
            std::swap(out.buffer, writer.held);
            writer.length = out.length;
        }
        writer.changed.notify_all();
    }
    out.length = 0;
    return !out.error;
}

void out_write(OutStream& out, const unsigned char* data, std::size_t count)
{
    while (count > 0) {
        if (out.length == out.capacity) {
            out_flush(out);
        }
        std::size_t step = out.capacity - out.length;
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
    if (!write_here(out)) {
        return false;
    }
    if (out.file == nullptr || (out.borrowed ? !out.start_known || std::fsetpos(out.file, &out.start) != 0
                                             : std::fseek(out.file, 0, SEEK_SET) != 0)) {
        out.error = true;
        return false;
    }
    return true;
}

bool out_close(OutStream& out)
{
    if (out.taker != nullptr) {
        write_here(out, true);
        out.taker = nullptr;
        return !out.error;
    }
    if (out.file == nullptr) {
        return !out.error;
    }
    write_here(out);
    out.writer.reset();
    if (out.borrowed ? std::fflush(out.file) != 0 || std::ferror(out.file) != 0
                     : std::fclose(out.file) != 0) {
        out.error = true;
    }
    out.file = nullptr;
    return !out.error;
}
