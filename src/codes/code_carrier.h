// G.711 codes carried from one kind to another without a level changing:
// a copy, a bit reversal, or G.711's table between the laws (Tables 3 and
// 4), each with the bit orders on either side.
#ifndef ORVANE_CODE_CARRIER_H
#define ORVANE_CODE_CARRIER_H

#include "codes/g711.h"

#include <cstddef>
#include <cstdint>

enum class CarryWay {
    copy,          // the same law and bit order
    reverse,       // the same law, the other bit order
    mulaw_to_line, // mu-law as a WAVE file holds it to A-law line codes, sixteen at a time where it can
    table,         // anything else, by the table
};

struct CodeCarrier {
    CarryWay way = CarryWay::copy;
    std::uint8_t table[256] = {}; // each code's carried code
};

// From codes of one law and bit order (line_order: bit-reversed) to
// another; neither law may be linear.
CodeCarrier init_code_carrier(CodeLaw from, bool from_line_order, CodeLaw to, bool to_line_order);

// The carried codes of count codes; out may be in.
void carry_codes(const CodeCarrier& carrier, const std::uint8_t* in, std::size_t count, std::uint8_t* out);

#endif
