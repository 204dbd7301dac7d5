// Little-endian numbers in a byte buffer, read and written byte by byte, so
// that they come out the same on a host of either byte order and from any
// alignment. The compilers turn each into a single load or store where the
// host allows it.
#ifndef ORVANE_BYTE_ORDER_H
#define ORVANE_BYTE_ORDER_H

#include <cstdint>

inline std::uint16_t load_u16_le(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t load_u32_le(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint64_t load_u64_le(const unsigned char* p)
{
    return static_cast<std::uint64_t>(load_u32_le(p)) |
           (static_cast<std::uint64_t>(load_u32_le(p + 4)) << 32);
}

// A two's complement 16-bit number.
inline std::int32_t load_i16_le(const unsigned char* p)
{
    return static_cast<std::int16_t>(load_u16_le(p));
}

inline void store_u16_le(unsigned char* p, std::uint16_t value)
{
    p[0] = static_cast<unsigned char>(value & 0xFF);
    p[1] = static_cast<unsigned char>(value >> 8);
}

inline void store_u32_le(unsigned char* p, std::uint32_t value)
{
    store_u16_le(p, static_cast<std::uint16_t>(value & 0xFFFF));
    store_u16_le(p + 2, static_cast<std::uint16_t>(value >> 16));
}

#endif
