// Raw A-law codes to a mono PCM WAVE file.
#ifndef ORVANE_ALAW_TO_WAV_H
#define ORVANE_ALAW_TO_WAV_H

#include "convert/alaw_plan.h"
#include "convert/byte_stream.h"
#include "convert/convert_status.h"
#include "convert/wave_header.h"

#include <cstdint>

// True when the finished file's sizes fit the header's 32-bit fields.
bool alaw_input_fits_wave(std::uint64_t input_size, const AlawPlan& plan);

// The header written before the samples: one sample per input code.
WaveHeader provisional_wave_header(const AlawPlan& plan, std::uint64_t input_size);

// Converts every code from the input's current position the way the plan
// says, then rewrites the header with the sizes of what was written and
// closes the output. The caller has printed the information line and
// started the display.
ConvertStatus convert_alaw_to_wav(InStream& in, OutStream& out, const AlawPlan& plan,
                                  std::uint64_t input_size, const ProgressHook& progress);

#endif
