// A raw input read as G.711's 16-bit levels, a batch of units at a time: the
// loop that a raw input shares on its way to a WAVE file and to another raw
// kind.
#ifndef ORVANE_RAW_LEVELS_H
#define ORVANE_RAW_LEVELS_H

#include "codes/raw_kinds.h"
#include "convert/convert_status.h"
#include "stream/byte_stream.h"

#include <cstddef>
#include <cstdint>

struct RawLevels {
    const RawKind* kind = nullptr;
    std::uint64_t bytes_read = 0;
    PercentStep step; // against the input's size
};

RawLevels start_raw_levels(const RawKind& kind, std::uint64_t input_size);

// The levels of up to most units from the input's current position, no
// further than the next percentage step; 0 at the end of the input. A unit
// that the input cuts short is dropped, but its bytes count, so that a
// whole input shows 100.
std::size_t read_raw_levels(InStream& in, RawLevels& reader, std::int16_t* levels, std::size_t most);

// Shows the percentage once the bytes read reach its next step.
inline void report_raw_progress(RawLevels& reader, const ProgressHook& progress)
{
    if (reader.bytes_read >= reader.step.next) {
        report_progress(progress, percent_at(reader.step, reader.bytes_read));
    }
}

#endif
