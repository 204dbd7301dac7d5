#include "convert/raw_to_raw.h"

#include "codes/code_carrier.h"

namespace {

// Units converted at once through levels.
constexpr std::size_t units_at_once = 1024;
// Bytes of the largest unit that a refill can split.
constexpr std::size_t most_unit_bytes = 64;

} // namespace

std::uint64_t carry_raw_codes(InStream& in, OutStream& out, const CodeCarrier& carrier,
                              std::uint64_t input_size, const ProgressHook& progress)
{
    std::uint64_t read = 0;
    PercentStep step = percent_start(input_size);
    while (!out.error) {
        InWindow window = in_window(in);
        if (window.size == 0) {
            if (!in_fill(in)) {
                break;
            }
            window = in_window(in);
        }
        std::size_t count = window.size;
        if (count > step.next - read) {
            count = static_cast<std::size_t>(step.next - read);
        }
        const OutRoom room = out_room(out, 1);
        count = count < room.size ? count : room.size;
        carry_codes(carrier, window.bytes, count, room.bytes);
        out_commit(out, count);
        in_consume(in, count);
        read += count;
        if (read >= step.next) {
            report_progress(progress, percent_at(step, read));
        }
    }
    return read;
}

namespace {

void through_levels(InStream& in, OutStream& out, const RawKind& from, const RawKind& to,
                    std::uint64_t input_size, const ProgressHook& progress)
{
    const std::size_t unit = from.unit_bytes;
    std::int16_t levels[units_at_once];
    std::uint64_t read = 0;
    PercentStep step = percent_start(input_size);
    while (!out.error) {
        InWindow window = in_window(in);
        if (window.size == 0) {
            if (!in_fill(in)) {
                break;
            }
            window = in_window(in);
        }
        std::size_t count = 0;
        if (window.size < unit) {
            // A unit that a refill splits.
            unsigned char split[most_unit_bytes];
            const std::size_t got = unit <= most_unit_bytes ? in_read(in, split, unit) : 0;
            read += got;
            if (got < unit) {
                // The dropped bytes still count, so that a whole input shows 100.
                if (read >= step.next) {
                    report_progress(progress, percent_at(step, read));
                }
                break;
            }
            from.to_levels(split, 1, levels);
            count = 1;
        } else {
            count = window.size / unit < units_at_once ? window.size / unit : units_at_once;
            // Rounded up without the overflow of adding to a step of
            // UINT64_MAX (an input of unknown size).
            const std::uint64_t left = step.next - read;
            const std::uint64_t to_step = left / unit + (left % unit != 0 ? 1 : 0);
            if (count > to_step) {
                count = static_cast<std::size_t>(to_step);
            }
            from.to_levels(window.bytes, count, levels);
            in_consume(in, count * unit);
            read += count * unit;
        }
        const std::size_t bytes = count * to.unit_bytes;
        const OutRoom room = out_room(out, bytes);
        to.from_levels(levels, count, room.bytes);
        out_commit(out, bytes);
        if (read >= step.next) {
            report_progress(progress, percent_at(step, read));
        }
    }
}

} // namespace

ConvertStatus convert_raw_to_raw(InStream& in, OutStream& out, const RawKind& from, const RawKind& to,
                                 std::uint64_t input_size, const ProgressHook& progress)
{
    if (from.law != CodeLaw::linear && to.law != CodeLaw::linear && from.unit_bytes == 1 &&
        to.unit_bytes == 1) {
        carry_raw_codes(in, out, init_code_carrier(from.law, from.line_order, to.law, to.line_order),
                        input_size, progress);
    } else {
        through_levels(in, out, from, to, input_size, progress);
    }
    const bool written = out_close(out);
    if (in.error) {
        return ConvertStatus::read_error;
    }
    return written ? ConvertStatus::ok : ConvertStatus::write_error;
}
