// A raw input to a raw output of another kind, both 8000 Hz mono.
#ifndef ORVANE_RAW_TO_RAW_H
#define ORVANE_RAW_TO_RAW_H

#include "codes/code_carrier.h"
#include "codes/raw_kinds.h"
#include "convert/convert_status.h"
#include "stream/byte_stream.h"

#include <cstdint>

// Converts every unit from the input's current position: codes carried
// where both kinds hold codes (a copy, a bit reversal or G.711's table
// between the laws), and otherwise through G.711's levels. A unit that the
// input cuts short is dropped. input_size counts the percentage (0: it
// stays at 0). Closes the output. The caller has printed the information
// line and started the display.
ConvertStatus convert_raw_to_raw(InStream& in, OutStream& out, const RawKind& from, const RawKind& to,
                                 std::uint64_t input_size, const ProgressHook& progress);

// The carrying loop on its own: every code from the input's current
// position carried to the output, the percentage counted against
// input_size. Returns the codes carried; closes nothing.
std::uint64_t carry_raw_codes(InStream& in, OutStream& out, const CodeCarrier& carrier,
                              std::uint64_t input_size, const ProgressHook& progress);

#endif
