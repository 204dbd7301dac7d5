// Made by tools/make_decimator_coefficients.py, which holds the design and its
// parameters; run it again rather than editing this file.
#include "rate/decimator_coefficients.h"
#include "rate/decimator.h"

// What the stages below were made for; the constants are the decimator's.
static_assert(coefficient_bits == 20, "taps in other units");
static_assert(decimator_split_bits == 10, "taps split otherwise");
static_assert(decimator_taps_at_once == 8, "windows padded otherwise");
static_assert(decimator_most_taps >= 96, "a stage's taps do not fit");
static_assert(decimator_history >= 207, "a window reaches further back than is kept");

namespace {

// One line of taps after another, as the generator wraps them.
// clang-format off
// 96000 Hz down 2: passband to 3400 Hz, stopband from 44600 Hz, 70 dB Kaiser.
constexpr std::int32_t half_band_96000[15] = {
    -355, 0, 10611, 0, -61130, 0, 313060, 524204, 313060, 0, -61130, 0, 10611, 0, -355,
};

// 48000 Hz down 3: passband to 3400 Hz, stopband from 11400 Hz, 70 dB Kaiser.
constexpr std::int32_t third_48000[27] = {
    5, -594, -1707, -956, 4362, 11245, 8597, -12542, -41038, -41284, 21951, 144637, 269987, 323250, 269987,
    144637, 21951, -41284, -41038, -12542, 8597, 11245, 4362, -956, -1707, -594, 5,
};

// 32000 Hz down 2: passband to 3400 Hz, stopband from 12600 Hz, 70 dB Kaiser.
constexpr std::int32_t half_band_32000[19] = {
    276, 0, -4962, 0, 23564, 0, -77984, 0, 321200, 524388, 321200, 0, -77984, 0, 23564, 0, -4962, 0, 276,
};

// 16000 Hz down 2: passband to 3400 Hz, stopband from 4600 Hz, 70 dB Kaiser.
constexpr std::int32_t half_band_16000[59] = {
    86, 0, -295, 0, 687, 0, -1347, 0, 2377, 0, -3904, 0, 6083, 0, -9118, 0, 13296, 0, -19075, 0, 27280, 0,
    -39665, 0, 60808, 0, -107597, 0, 332532, 524280, 332532, 0, -107597, 0, 60808, 0, -39665, 0, 27280, 0,
    -19075, 0, 13296, 0, -9118, 0, 6083, 0, -3904, 0, 2377, 0, -1347, 0, 687, 0, -295, 0, 86,
};

// 24000 Hz down 3: passband to 3400 Hz, stopband from 4600 Hz, 70 dB Kaiser.
constexpr std::int32_t third_24000[89] = {
    49, 79, 0, -166, -226, 0, 386, 489, 0, -753, -918, 0, 1325, 1572, 0, -2170, -2526, 0, 3373, 3872, 0,
    -5045, -5731, 0, 7340, 8280, 0, -10497, -11806, 0, 14945, 16843, 0, -21564, -24559, 0, 32568, 38143, 0,
    -55522, -70420, 0, 143594, 288579, 349508, 288579, 143594, 0, -70420, -55522, 0, 38143, 32568, 0, -24559,
    -21564, 0, 16843, 14945, 0, -11806, -10497, 0, 8280, 7340, 0, -5731, -5045, 0, 3872, 3373, 0, -2526,
    -2170, 0, 1572, 1325, 0, -918, -753, 0, 489, 386, 0, -226, -166, 0, 79, 49,
};

// 12000 Hz up 2, down 3: passband to 3400 Hz, stopband from 4600 Hz, 70 dB Kaiser.
constexpr std::int32_t two_thirds_12000[90] = {
    98, 0, -452, 771, 0, -1835, 2649, 0, -5052, 6746, 0, -11462, 14679, 0, -23613, 29890, 0, -49118, 65136,
    0, -140840, 287188, 699006, 287188, -140840, 0, 65136, -49118, 0, 29890, -23613, 0, 14679, -11462, 0,
    6746, -5052, 0, 2649, -1835, 0, 771, -452, 0, 98,
    158, -332, 0, 978, -1506, 0, 3144, -4339, 0, 7744, -10090, 0, 16561, -20994, 0, 33686, -43129, 0, 76285,
    -111044, 0, 577166, 577166, 0, -111044, 76285, 0, -43129, 33686, 0, -20994, 16561, 0, -10090, 7744, 0,
    -4339, 3144, 0, -1506, 978, 0, -332, 158, 0,
};

// clang-format on

} // namespace

const FirStage fir_half_band_96000 = {1, 2, 15, -7, {2, 0}, half_band_96000};
const FirStage fir_third_48000 = {1, 3, 27, -13, {3, 0}, third_48000};
const FirStage fir_half_band_32000 = {1, 2, 19, -9, {2, 0}, half_band_32000};
const FirStage fir_half_band_16000 = {1, 2, 59, -29, {2, 0}, half_band_16000};
const FirStage fir_third_24000 = {1, 3, 89, -44, {3, 0}, third_24000};
const FirStage fir_two_thirds_12000 = {2, 3, 45, -22, {2, 1}, two_thirds_12000};

const DecimatorChain decimator_chains[decimator_chain_count] = {
    {12000, 1, {&fir_two_thirds_12000}},
    {16000, 1, {&fir_half_band_16000}},
    {24000, 1, {&fir_third_24000}},
    {32000, 2, {&fir_half_band_32000, &fir_half_band_16000}},
    {48000, 2, {&fir_third_48000, &fir_half_band_16000}},
    {96000, 3, {&fir_half_band_96000, &fir_third_48000, &fir_half_band_16000}},
};
