// The two lookup tables every converted sample passes through.
#ifndef ORVANE_ALAW_TABLES_H
#define ORVANE_ALAW_TABLES_H

#include <cstdint>

// Line code -> 16-bit level (0x8000 is zero) and 8-bit linear value
// (128 is zero) -> line code. Line codes are stored bit-reversed, as an
// ISDN line carries them.
struct ALawTables {
    std::uint16_t decode_table[256];
    std::uint8_t encode_table[256];
};

// Bit k of the argument becomes bit 7 - k of the result.
std::uint8_t bit_reverse(std::uint8_t byte);

// Fills the process-wide tables from a copy that the compiler computed, so
// that a run pays nothing to build them. The storage is static, so this cannot fail
// and a conversion can never run without both tables; it always returns
// true. Calling it again rebuilds the same values.
bool build_alaw_tables();

// The tables built by build_alaw_tables.
const ALawTables& alaw_tables();

#endif
