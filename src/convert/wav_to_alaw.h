// A WAVE input to raw A-law codes at 8000 Hz.
#ifndef ORVANE_WAV_TO_ALAW_H
#define ORVANE_WAV_TO_ALAW_H

#include "convert/byte_stream.h"
#include "convert/convert_status.h"
#include "convert/sample_source.h"
#include "convert/wave_input.h"

#include <cstddef>

// Converts the data that inspect_wave_input found: at 8000, 11025, 22050
// and 44100 Hz one line code for every value the sample source delivers
// while it has taken fewer bytes than the data chunk's size and the input
// has not ended; at the decimator's rates one for every value it gives from
// the whole frames of the data. Flushes and closes the
// output. The caller has printed the information line and started the
// display.
ConvertStatus convert_wav_to_alaw(InStream& in, OutStream& out, const WaveLayout& layout,
                                  const ProgressHook& progress);

// The line codes of count whole blocks of frames held in memory (see
// block_frames), as the conversion writes them; returns how many.
std::size_t encode_blocks(SampleSource& source, const unsigned char* frames, std::size_t count,
                          unsigned char* codes);

#endif
