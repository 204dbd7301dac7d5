/*
 * Builds a map of all 256 codes once, picks the cheapest way to apply it, then runs whole buffers
 * through that choice.
 */
#include "codes/code_carrier.h"

#include "alaw/alaw_tables.h"

#include <cstring>

CodeCarrier init_code_carrier(CodeLaw from, bool from_line_order, CodeLaw to, bool to_line_order)
{
    CodeCarrier carrier;
    for (int code = 0; code < 256; ++code) {
        std::uint8_t c = static_cast<std::uint8_t>(code);
        // The law tables are indexed by codes in plain bit order, so a reversal comes off before
        // the law changes and goes on after.
        c = from_line_order ? bit_reverse(c) : c;
        if (from == CodeLaw::mulaw && to == CodeLaw::alaw) {
            c = mulaw_to_alaw(c);
        } else if (from == CodeLaw::alaw && to == CodeLaw::mulaw) {
            c = alaw_to_mulaw(c);
        }
        carrier.table[code] = to_line_order ? bit_reverse(c) : c;
    }
    if (from == to) {
        // Between equal laws two reversals cancel out, while a single one is the same work on
        // either side.
        carrier.way = from_line_order == to_line_order ? CarryWay::copy : CarryWay::reverse;
    } else if (from == CodeLaw::mulaw && !from_line_order && to_line_order) {
        carrier.way = CarryWay::mulaw_to_line;
    } else {
        carrier.way = CarryWay::table;
    }
    return carrier;
}

void carry_codes(const CodeCarrier& carrier, const std::uint8_t* in, std::size_t count, std::uint8_t* out)
{
    switch (carrier.way) {
    case CarryWay::copy:
        if (in != out) {
            std::memmove(out, in, count);
        }
        break;
    case CarryWay::reverse:
        // Despite its name this only reverses bits, so it serves mu-law to mu-law too.
        carry_alaw_codes(in, count, out);
        break;
    case CarryWay::mulaw_to_line:
        carry_mulaw_codes(in, count, out);
        break;
    case CarryWay::table:
        translate_bytes(in, count, carrier.table, out);
        break;
    }
}
