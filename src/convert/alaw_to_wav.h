// Raw A-law codes to a mono PCM WAVE file.
#ifndef ORVANE_ALAW_TO_WAV_H
#define ORVANE_ALAW_TO_WAV_H

#include "byte_stream.h"
#include "convert_options.h"
#include "convert_status.h"
#include "wave_header.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Samples written for the given number of codes at an output rate: each
// code is written once at 8000 Hz and in a fixed repeat pattern of 11
// samples per 8, 4 or 2 codes at the higher rates.
std::uint64_t wave_samples_for_codes(std::uint64_t codes, std::int32_t rate);

// True when the finished file's sizes fit the header's 32-bit fields.
bool alaw_input_fits_wave(std::uint64_t input_size, std::int32_t bits, std::int32_t rate);

// The header written before the samples: one sample per input code.
WaveHeader provisional_wave_header(const ConvertOptions& options, std::uint64_t input_size);

// What every code becomes at one width and rate: its sample bytes, the same
// repeated to fill a fixed run, and how far the output moves on at each
// phase of the repeat pattern. The 8000 Hz loops read the small table: one
// byte per code from the 4 KiB one measured slower. At 8 bits and 8000 Hz
// they read two codes' bytes at once from the pair table (128 KiB, only made
// for that case), a third less time than one lookup per code; but making it
// costs as much as converting a few million codes one by one, so a shorter
// input goes without it.
constexpr std::size_t expansion_slack = 16; // bytes one code may write
struct CodeExpansion {
    std::size_t width = 2; // bytes per sample
    int phases = 1;        // 1 at 8000 Hz: one copy of every code
    unsigned char advance[8] = {};
    unsigned char sample[256][2] = {};
    unsigned char repeated[256][expansion_slack] = {};
    // Indexed by the two codes read as one host-order 16-bit number: the
    // two output bytes in order.
    std::vector<unsigned char> pairs;
};

constexpr std::uint64_t pair_table_min_codes = 4 * 1024 * 1024;

// For an input of the given number of codes.
CodeExpansion init_code_expansion(std::int32_t bits, std::int32_t rate, std::uint64_t codes);

// Writes the samples of count codes at out, starting at the given phase, and
// returns the end of what belongs to them; phase is left for the next code.
// Up to expansion_slack bytes past that end may be written over.
unsigned char* expand_codes(const CodeExpansion& expansion, const unsigned char* codes, std::size_t count,
                            int& phase, unsigned char* out);

// Converts every code from the input's current position, then rewrites the
// header with the sizes of what was written and closes the output. The
// caller has printed the information line and started the display.
ConvertStatus convert_alaw_to_wav(InStream& in, OutStream& out, const ConvertOptions& options,
                                  std::uint64_t input_size, const ProgressHook& progress);

#endif
