// Carried mu-law codes sixteen at a time, where the host's vector unit can
// map them without a table.
#ifndef ORVANE_MULAW_BLOCKS_H
#define ORVANE_MULAW_BLOCKS_H

#include <cstddef>
#include <cstdint>

// Writes the line code of each of the first codes of in (its A-law code
// bit-reversed) to out, for as many whole blocks of 16 as count holds, and
// returns how many it wrote: 0 on a host without the vector unit, whose
// callers map every code through a table.
std::size_t mulaw_line_codes_in_blocks(const std::uint8_t* in, std::size_t count, std::uint8_t* out);

#endif
