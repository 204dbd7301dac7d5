// Raw A-law codes to a mono PCM WAVE file.
#ifndef ORVANE_ALAW_TO_WAV_H
#define ORVANE_ALAW_TO_WAV_H

#include "convert/alaw_plan.h"
#include "convert/convert_status.h"
#include "stream/byte_stream.h"
#include "wave/wave_header.h"

#include <cstdint>

// The input_size of an input whose size cannot be known ahead (a pipe).
constexpr std::uint64_t unknown_input_size = UINT64_MAX;

// True when the finished file's sizes fit the header's 32-bit fields.
bool alaw_input_fits_wave(std::uint64_t input_size, const AlawPlan& plan);

// The header written before the samples: one sample per input code.
WaveHeader provisional_wave_header(const AlawPlan& plan, std::uint64_t input_size);

// The header for an output that cannot go back to it: the sizes that the
// input's codes give, or for an input of unknown size the largest values
// the fields hold, which readers take as "up to the end".
WaveHeader stream_wave_header(const AlawPlan& plan, std::uint64_t input_size);

// Converts every code from the input's current position the way the plan
// says, then rewrites the header with the sizes of what was written and
// closes the output. An output that cannot seek gets stream_wave_header
// instead, which needs no rewriting unless the input turned out other than
// its size said. The caller has printed the information line and started
// the display.
ConvertStatus convert_alaw_to_wav(InStream& in, OutStream& out, const AlawPlan& plan,
                                  std::uint64_t input_size, const ProgressHook& progress);

#endif
