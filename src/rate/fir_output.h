// How every FIR stage turns its exact 64-bit sum of taps times values into
// an output: rounded half up to whole units of the taps and clamped to 16
// bits, the same on every host.
#ifndef ORVANE_FIR_OUTPUT_H
#define ORVANE_FIR_OUTPUT_H

#include "rate/decimator_coefficients.h"

#include <cstdint>

inline std::int16_t fir_output(std::int64_t sum)
{
    // Adding half a unit and shifting floors negative sums too.
    const std::int64_t value = (sum + (std::int64_t{1} << (coefficient_bits - 1))) >> coefficient_bits;
    if (value > 32767) {
        return 32767;
    }
    if (value < -32768) {
        return -32768;
    }
    return static_cast<std::int16_t>(value);
}

#endif
