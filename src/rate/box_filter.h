// The fixed box filter that brings 11025, 22050 and 44100 Hz to 8000 Hz:
// each window of 11 frames gives 8, 4 or 2 values (its phases), each the
// weighted mean of the window's 8-bit values, rounded down.
#ifndef ORVANE_BOX_FILTER_H
#define ORVANE_BOX_FILTER_H

#include <cstddef>
#include <cstdint>

constexpr int box_window_frames = 11;

struct BoxFilter {
    int phases = 2;
    const unsigned char (*weights)[box_window_frames] = nullptr;
    unsigned char window[box_window_frames] = {}; // the 8-bit values of the window held
    int phase = 0;                                // the next value's phase; 0: a new window is due
};

// For 8, 4 or 2 phases.
BoxFilter init_box_filter(int phases);

// The values of count whole windows of 16-bit values at phase 0, as 16-bit
// values again ((value - 128) * 256); keeps the last window.
void box_filter_windows(BoxFilter& box, const std::int16_t* window_values, std::size_t count,
                        std::int16_t* values);

// The value of the window held at the next phase, which moves on.
std::int16_t box_filter_value(BoxFilter& box);

#endif
