#include "byte_stream.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>

namespace {

Bytes pattern(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<unsigned char>(i * 31 + i / 257);
    }
    return bytes;
}

// Writes the bytes the ways the converters do: single bytes, runs of
// several sizes, and flushes of part-filled buffers in between.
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
        out_write(out, bytes.data() + i, n);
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
    const std::size_t sizes[] = {0, 10, out_buffer_size / 2 - 1, out_buffer_size,
                                 3 * out_buffer_size + 12345};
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

// A failed write shows as an error whether the stream wrote itself (a short
// output, at closing) or the writer's thread did (at a later flush), and
// the stream closes without waiting on anything.
TEST(OutStream, FailedWritesAreReported)
{
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    for (std::size_t size : {std::size_t{10}, 4 * out_buffer_size}) {
        OutStream out;
        ASSERT_TRUE(out_open(out, "/dev/full"));
        write_mixed(out, pattern(size));
        if (size > out_buffer_size) {
            EXPECT_TRUE(out.error) << size;
        }
        EXPECT_FALSE(out_close(out)) << size;
        EXPECT_TRUE(out.error) << size;
    }
}
