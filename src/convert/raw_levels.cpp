#include "convert/raw_levels.h"

namespace {

// Bytes of the largest unit that a refill can split.
constexpr std::size_t most_unit_bytes = 64;

} // namespace

RawLevels start_raw_levels(const RawKind& kind, std::uint64_t input_size)
{
    RawLevels reader;
    reader.kind = &kind;
    reader.step = percent_start(input_size);
    return reader;
}

std::size_t read_raw_levels(InStream& in, RawLevels& reader, std::int16_t* levels, std::size_t most)
{
    const RawKind& kind = *reader.kind;
    const std::size_t unit = kind.unit_bytes;
    const InWindow window = in_window_filled(in);
    if (window.size == 0) {
        return 0;
    }
    if (window.size < unit) {
        // A unit that a refill splits.
        unsigned char split[most_unit_bytes];
        const std::size_t got = unit <= most_unit_bytes ? in_read(in, split, unit) : 0;
        reader.bytes_read += got;
        if (got < unit) {
            return 0;
        }
        kind.to_levels(split, 1, levels);
        return 1;
    }
    std::size_t count = window.size / unit < most ? window.size / unit : most;
    // Rounded up without the overflow of adding to a step of UINT64_MAX (an
    // input of unknown size).
    const std::uint64_t left = reader.step.next - reader.bytes_read;
    const std::uint64_t to_step = left / unit + (left % unit != 0 ? 1 : 0);
    if (count > to_step) {
        count = static_cast<std::size_t>(to_step);
    }
    kind.to_levels(window.bytes, count, levels);
    in_consume(in, count * unit);
    reader.bytes_read += count * unit;
    return count;
}
