// A WAVE input to raw A-law codes at 8000 Hz.
#ifndef ORVANE_WAV_TO_ALAW_H
#define ORVANE_WAV_TO_ALAW_H

#include "byte_stream.h"
#include "convert_status.h"
#include "wave_input.h"

// Converts the data that inspect_wave_input found: one line code for every
// value the sample source delivers while fewer than D bytes have been taken
// and the input has not ended. Flushes and closes the output. The caller
// has printed the information line and started the display.
ConvertStatus convert_wav_to_alaw(InStream& in, OutStream& out, const WaveLayout& layout,
                                  const ProgressHook& progress);

#endif
