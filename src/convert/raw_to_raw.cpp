/*
 * Converts between raw kinds by one of two loops: one-byte codes go straight across, and all else
 * passes in batches through 16-bit levels. Both loops end when the input gives nothing more or the
 * output fails, and leave closing and the final status to convert_raw_to_raw.
 */
#include "convert/raw_to_raw.h"

#include "codes/code_carrier.h"
#include "convert/raw_levels.h"

namespace {

// Units converted at once through levels.
constexpr std::size_t units_at_once = 1024;

} // namespace

std::uint64_t carry_raw_codes(InStream& in, OutStream& out, const CodeCarrier& carrier,
                              std::uint64_t input_size, const ProgressHook& progress)
{
    std::uint64_t read = 0;
    PercentStep step = percent_start(input_size);
    while (!out.error) {
        const InWindow window = in_window_filled(in);
        if (window.size == 0) {
            break;
        }
        std::size_t count = window.size;
        // Stops the batch exactly on the next percentage step: with 900 read and the step at 1000,
        // a window of 4096 gives 100. The unsigned difference needs read to stay at or below
        // step.next.
        if (count > step.next - read) {
            count = static_cast<std::size_t>(step.next - read);
        }
        const OutRoom room = out_room(out, 1);
        // One byte of room is enough to go on, so the batch shrinks to whatever the buffer offers.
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
    std::int16_t levels[units_at_once];
    RawLevels reader = start_raw_levels(from, input_size);
    while (!out.error) {
        const std::size_t count = read_raw_levels(in, reader, levels, units_at_once);
        // Also 0 for a unit cut short, whose bytes the reader has already counted.
        if (count == 0) {
            break;
        }
        const std::size_t bytes = count * to.unit_bytes;
        // Room for the whole batch is requested, since from_levels writes it in one call.
        const OutRoom room = out_room(out, bytes);
        to.from_levels(levels, count, room.bytes);
        out_commit(out, bytes);
        report_raw_progress(reader, progress);
    }
    // The bytes of a unit cut short reach the end of a whole input.
    report_raw_progress(reader, progress);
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
    // Checked after closing, so the output is closed on failure too; a read error takes precedence
    // over a write error.
    if (in.error) {
        return ConvertStatus::read_error;
    }
    return written ? ConvertStatus::ok : ConvertStatus::write_error;
}
