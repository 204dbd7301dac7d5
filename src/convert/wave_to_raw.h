// A WAVE input to a raw kind at 8000 Hz.
#ifndef ORVANE_WAVE_TO_RAW_H
#define ORVANE_WAVE_TO_RAW_H

#include "convert/convert_status.h"
#include "convert/wave_plan.h"
#include "stream/byte_stream.h"
#include "wave/wave_input.h"

// Converts the data that inspect_wave_input found, the way the plan says:
// at 8000 Hz and the box filter's rates one unit for every value
// delivered while fewer bytes than the data chunk's size have been taken and
// the input has not ended; at the decimator's rates one for every value it
// gives from the whole frames of the data. Flushes and closes the output.
// The caller has printed the information line and started the display.
ConvertStatus convert_wave_to_raw(InStream& in, OutStream& out, const WaveLayout& layout,
                                  const WavePlan& plan, const ProgressHook& progress);

#endif
