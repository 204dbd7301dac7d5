/*
 * Pins the byte layout of the little-endian loads and stores by comparing them with literal bytes
 * and values, at even and odd offsets, so that a load and a store with the same mistake cannot
 * hide each other.
 */
#include "stream/byte_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

// Every byte of a value in its own place, so that a swapped or dropped
// byte shows, whatever the host's own order.
TEST(ByteOrder, LoadsReadTheLowByteFirst)
{
    const unsigned char bytes[9] = {0x01, 0x82, 0x03, 0x84, 0x05, 0x86, 0x07, 0x88, 0xFF};
    EXPECT_EQ(load_u16_le(bytes), 0x8201u);
    EXPECT_EQ(load_u16_le(bytes + 1), 0x0382u); // from any alignment
    EXPECT_EQ(load_u32_le(bytes), 0x84038201u);
    // Uses bytes 5 to 8; the ninth byte is there for this load and the shifted 64-bit one.
    EXPECT_EQ(load_u32_le(bytes + 5), 0xFF880786u);
    EXPECT_EQ(load_u64_le(bytes), 0x8807860584038201u);
    EXPECT_EQ(load_u64_le(bytes + 1), 0xFF88078605840382u);
}

TEST(ByteOrder, SignedLoadIsTwosComplement)
{
    // The last row is 0xEDCC, which is 0x10000 - 0x1234, hence -4660.
    const struct {
        unsigned char bytes[2];
        std::int32_t value;
    } rows[] = {{{0x00, 0x00}, 0}, {{0xFF, 0x7F}, 32767},  {{0x00, 0x80}, -32768}, {{0xFF, 0xFF}, -1},
                {{0x01, 0x00}, 1}, {{0x34, 0x12}, 0x1234}, {{0xCC, 0xED}, -4660}};
    for (const auto& row : rows) {
        EXPECT_EQ(load_i16_le(row.bytes), row.value) << int(row.bytes[0]) << " " << int(row.bytes[1]);
    }
}

TEST(ByteOrder, StoresWriteTheLowByteFirstAndNothingElse)
{
    unsigned char bytes[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    store_u16_le(bytes + 1, 0xA1B2);
    const unsigned char after_u16[8] = {0xEE, 0xB2, 0xA1, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(0, std::memcmp(bytes, after_u16, 8));

    // Starts right behind the 16-bit value, so a store reaching one byte too low would damage
    // 0xA1; bytes 0 and 7 must stay 0xEE.
    store_u32_le(bytes + 3, 0x01C2D3E4);
    const unsigned char after_u32[8] = {0xEE, 0xB2, 0xA1, 0xE4, 0xD3, 0xC2, 0x01, 0xEE};
    EXPECT_EQ(0, std::memcmp(bytes, after_u32, 8));

    EXPECT_EQ(load_u32_le(bytes + 3), 0x01C2D3E4u);
    EXPECT_EQ(load_u16_le(bytes + 1), 0xA1B2u);
}
