#include "stream/byte_stream.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#if defined(__unix__)
#include <sys/resource.h>
#endif

namespace {

Bytes pattern(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<unsigned char>(i * 31 + i / 257);
    }
    return bytes;
}

// As the converters' loops write: in place into the room, asking for a few
// bytes and taking up to what it holds, then writing over the overrun
// behind what is committed, which must never reach the file.
void write_in_rooms(OutStream& out, const unsigned char* data, std::size_t count)
{
    const std::size_t piece = 5003;
    while (count > 0) {
        const OutRoom room = out_room(out, count < 11 ? count : 11);
        std::size_t n = room.size < count ? room.size : count;
        if (n > piece) {
            n = piece;
        }
        std::memcpy(room.bytes, data, n);
        std::memset(room.bytes + n, 0xEE, out_overrun);
        out_commit(out, n);
        data += n;
        count -= n;
    }
}

// Writes the bytes the ways the converters do: single bytes, runs of
// several sizes, in place or copied, and flushes of part-filled buffers in
// between.
void write_mixed(OutStream& out, const Bytes& bytes)
{
    std::size_t i = 0;
    for (; i < 1000 && i < bytes.size(); ++i) {
        out_put(out, bytes[i]);
    }
    const std::size_t runs[] = {7777, out_buffer_size - 3, 1, out_buffer_size / 2 + 1, 65536};
    for (std::size_t r = 0; i < bytes.size(); ++r) {
        std::size_t n = runs[r % std::size(runs)];
        if (n > bytes.size() - i) {
            n = bytes.size() - i;
        }
        if (r % 4 == 1) {
            write_in_rooms(out, bytes.data() + i, n);
        } else {
            out_write(out, bytes.data() + i, n);
        }
        i += n;
        if (r % 3 == 2) {
            out_flush(out);
        }
    }
}

} // namespace

// Sizes on both sides of the point where the writer's thread takes over,
// each finished by going back to the start and writing over the first
// bytes, as the converters do with a header: every byte must land in order,
// and the rewrite must come after everything the thread still held.
TEST(OutStream, EveryByteInOrderAndRewrittenStart)
{
    const std::size_t sizes[] = {0,
                                 10,
                                 out_first_buffer_size,
                                 out_grow_after - 1,
                                 out_grow_after + out_first_buffer_size,
                                 out_grow_after + 3 * out_buffer_size + 12345};
    const Bytes head = {'H', 'E', 'A', 'D', 'E', 'R', '!', '!'};
    for (std::size_t size : sizes) {
        TempDir dir;
        const std::string name = dir.file("out.bin");
        Bytes expected = pattern(size);
        OutStream out;
        ASSERT_TRUE(out_open(out, name.c_str()));
        write_mixed(out, expected);
        ASSERT_TRUE(out_rewind(out)) << size;
        out_write(out, head.data(), head.size());
        ASSERT_TRUE(out_close(out)) << size;

        for (std::size_t i = 0; i < head.size(); ++i) {
            if (i < expected.size()) {
                expected[i] = head[i];
            } else {
                expected.push_back(head[i]);
            }
        }
        const Bytes written = read_file(name);
        ASSERT_EQ(written.size(), expected.size()) << size;
        EXPECT_TRUE(written == expected) << size;
    }
}

// A failed write shows as an error whether it came at closing (a short
// output) or at a flush, and the stream closes without waiting on anything.
TEST(OutStream, FailedWritesAreReported)
{
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    for (std::size_t size : {std::size_t{10}, out_grow_after + 4 * out_buffer_size}) {
        OutStream out;
        ASSERT_TRUE(out_open(out, "/dev/full"));
        write_mixed(out, pattern(size));
        if (size > out_grow_after) {
            EXPECT_TRUE(out.error) << size;
        }
        EXPECT_FALSE(out_close(out)) << size;
        EXPECT_TRUE(out.error) << size;
    }
}

#if defined(__unix__)
// A long output whose writes start failing only once the writer's thread
// has taken over (the file may not grow past a limit): the failure must
// still reach the stream, at a later flush or at closing.
TEST(OutStream, FailedWriteOnTheWritersThreadIsReported)
{
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = static_cast<rlim_t>(out_grow_after + out_buffer_size);
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < limited.rlim_cur) {
        GTEST_SKIP() << "the file size limit is lower already";
    }
    TempDir dir;
    const std::string name = dir.file("out.bin");
    // A write past the limit then fails with EFBIG instead of ending the
    // process.
    void (*const old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    OutStream out;
    const bool opened = out_open(out, name.c_str());
    if (opened) {
        write_mixed(out, pattern(out_grow_after + 4 * out_buffer_size));
    }
    const bool threaded = static_cast<bool>(out.writer);
    const bool flush_failed = out.error;
    const bool closed = opened && out_close(out);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    ASSERT_TRUE(opened);
    EXPECT_TRUE(threaded);
    EXPECT_TRUE(flush_failed);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(out.error);
    EXPECT_EQ(std::filesystem::file_size(name), out_grow_after + out_buffer_size);
}
#endif

// The input read the ways the converters do: windows used in parts of
// several sizes, a refill when one is empty, and single bytes and copies
// in between; every byte must come once and in order, and the window must
// come up empty only at the end.
TEST(InStream, WindowsAndReadsTakeEveryByteInOrder)
{
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, in_buffer_size, 3 * in_buffer_size + 77}) {
        TempDir dir;
        const std::string name = dir.file("in.bin");
        const Bytes expected = pattern(size);
        write_file(name, expected);
        InStream in;
        ASSERT_TRUE(in_open(in, name.c_str()));
        Bytes taken;
        const std::size_t parts[] = {1, 4093, 17, 70000, 2};
        for (std::size_t r = 0;; ++r) {
            InWindow window = in_window(in);
            if (window.size == 0) {
                if (!in_fill(in)) {
                    break;
                }
                window = in_window(in);
                ASSERT_GT(window.size, 0u);
            }
            if (r % 5 == 3) {
                const int byte = in_get(in);
                ASSERT_GE(byte, 0);
                taken.push_back(static_cast<unsigned char>(byte));
                continue;
            }
            if (r % 5 == 4) {
                unsigned char copy[300];
                taken.insert(taken.end(), copy, copy + in_read(in, copy, sizeof copy));
                continue;
            }
            const std::size_t n =
                parts[r % std::size(parts)] < window.size ? parts[r % std::size(parts)] : window.size;
            taken.insert(taken.end(), window.bytes, window.bytes + n);
            in_consume(in, n);
        }
        EXPECT_FALSE(in.error);
        in_close(in);
        ASSERT_EQ(taken.size(), expected.size()) << size;
        EXPECT_TRUE(taken == expected) << size;
    }
}

namespace {

// Gathers a few bytes in a row at every offset around a refill, then reads
// on: the bytes looked at and the bytes read afterwards are the file's.
TEST(InStream, GatheredBytesStandInARowAndAreReadAgain)
{
    const std::size_t size = 2 * in_buffer_size + 30;
    TempDir dir;
    const std::string name = dir.file("in.bin");
    const Bytes expected = pattern(size);
    write_file(name, expected);
    for (std::size_t offset :
         {std::size_t{0}, in_buffer_size - 26, in_buffer_size - 1, in_buffer_size, 2 * in_buffer_size + 20}) {
        InStream in;
        ASSERT_TRUE(in_open(in, name.c_str()));
        ASSERT_EQ(in_skip(in, offset), offset);
        const std::size_t held = in_gather(in, 26);
        const std::size_t left = size - offset;
        ASSERT_EQ(held, left < 26 ? left : 26) << offset;
        ASSERT_GE(in_window(in).size, held);
        EXPECT_TRUE(std::equal(expected.begin() + static_cast<std::ptrdiff_t>(offset),
                               expected.begin() + static_cast<std::ptrdiff_t>(offset + held),
                               in_window(in).bytes))
            << offset;
        Bytes rest(left);
        EXPECT_EQ(in_read(in, rest.data(), left), left);
        EXPECT_TRUE(
            std::equal(rest.begin(), rest.end(), expected.begin() + static_cast<std::ptrdiff_t>(offset)));
        EXPECT_FALSE(in.error);
        in_close(in);
    }
}

} // namespace

namespace {

// A maker that hands out a pattern in pieces of odd sizes.
struct Pieces {
    Bytes bytes;
    std::size_t given = 0;
};

std::size_t make_pieces(void* context, unsigned char* buffer, std::size_t size, bool&)
{
    Pieces& p = *static_cast<Pieces*>(context);
    std::size_t n = p.bytes.size() - p.given;
    n = n < 7777 ? n : 7777;
    n = n < size ? n : size;
    std::memcpy(buffer, p.bytes.data() + p.given, n);
    p.given += n;
    return n;
}

struct Taken {
    Bytes bytes;
    int lasts = 0;
    bool fail = false;
};

bool take(void* context, const unsigned char* data, std::size_t length, bool last)
{
    Taken& t = *static_cast<Taken*>(context);
    t.bytes.insert(t.bytes.end(), data, data + length);
    t.lasts += last ? 1 : 0;
    return !t.fail;
}

} // namespace

// A stream made by a decoder reads as a file does, and goes back to its
// start only while it still stands there or holds it.
TEST(InStream, MadeStreamsReadLikeFiles)
{
    Pieces pieces{pattern(100000)};
    InStream in;
    in_open_made(in, make_pieces, &pieces);
    EXPECT_TRUE(in_rewind(in));
    Bytes got(100001);
    EXPECT_EQ(in_read(in, got.data(), 3), 3u);
    EXPECT_TRUE(in_rewind(in)); // the first piece is still in the buffer
    EXPECT_EQ(in_read(in, got.data(), got.size()), 100000u);
    EXPECT_TRUE(in.eof);
    got.resize(100000);
    EXPECT_EQ(got, pieces.bytes);
    EXPECT_FALSE(in_rewind(in));
}

// A stream whose bytes a taker takes hands on every byte in order, says the
// last once at the close, and reports a taker's failure.
TEST(OutStream, TakenStreamsHandOnEveryByte)
{
    const Bytes data = pattern(3 * out_grow_after + 12345);
    Taken taken;
    OutStream out;
    out_open_taken(out, take, &taken);
    EXPECT_FALSE(out_can_seek(out));
    write_in_rooms(out, data.data(), data.size());
    EXPECT_EQ(taken.lasts, 0);
    EXPECT_TRUE(out_close(out));
    EXPECT_EQ(taken.lasts, 1);
    EXPECT_EQ(taken.bytes, data);

    Taken failing;
    failing.fail = true;
    out_open_taken(out, take, &failing);
    write_in_rooms(out, data.data(), data.size());
    EXPECT_FALSE(out_close(out));
    EXPECT_EQ(failing.lasts, 0); // nothing more after a failure
}
