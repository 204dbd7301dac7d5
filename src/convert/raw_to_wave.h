// A raw input to a mono WAVE file of the plan's coding.
#ifndef ORVANE_RAW_TO_WAVE_H
#define ORVANE_RAW_TO_WAVE_H

#include "convert/convert_status.h"
#include "convert/raw_plan.h"
#include "stream/byte_stream.h"
#include "wave/wave_header.h"

#include <cstdint>

// The input_size of an input whose size cannot be known ahead (a pipe).
constexpr std::uint64_t unknown_input_size = UINT64_MAX;

// True when the finished file's sizes fit the header's 32-bit fields.
bool raw_input_fits_wave(std::uint64_t input_size, const RawPlan& plan);

// The header written before the samples: one sample per input unit.
WaveHeader provisional_wave_header(const RawPlan& plan, std::uint64_t input_size);

// The header for an output that cannot go back to it: the sizes that the
// input's units give, or for an input of unknown size the largest values
// the fields hold, which readers take as "up to the end".
WaveHeader stream_wave_header(const RawPlan& plan, std::uint64_t input_size);

// Converts every unit from the input's current position the way the plan
// says, then rewrites the header with the sizes of what was written and
// closes the output. An output that cannot seek gets stream_wave_header
// instead, which needs no rewriting unless the input turned out other than
// its size said. The caller has printed the information line and started
// the display.
ConvertStatus convert_raw_to_wave(InStream& in, OutStream& out, const RawPlan& plan, std::uint64_t input_size,
                                  const ProgressHook& progress);

#endif
