#include "rate/box_filter.h"

#include "wave/frame_decoder.h"

#include <algorithm>

namespace {

// The weights: value k of a window (there are P, the number of phases)
// covers slices 11k to 11k + 10 of the window's 11 x P time slices, frame i
// covers slices Pi to Pi + P - 1, and the weight of frame i in value k is
// the number of slices the two share.
struct BoxWeights {
    unsigned char of_phase[8][box_window_frames];
};

constexpr BoxWeights box_weights(int phases)
{
    BoxWeights box{};
    for (int phase = 0; phase < phases; ++phase) {
        for (int frame = 0; frame < box_window_frames; ++frame) {
            const int start = std::max(11 * phase, phases * frame);
            const int end = std::min(11 * phase + 11, phases * frame + phases);
            box.of_phase[phase][frame] = static_cast<unsigned char>(end > start ? end - start : 0);
        }
    }
    return box;
}

// Every value is a mean of 11 slices, which window_value divides by.
constexpr bool weighs_11_slices(const BoxWeights& box, int phases)
{
    for (int phase = 0; phase < phases; ++phase) {
        int slices = 0;
        for (int frame = 0; frame < box_window_frames; ++frame) {
            slices += box.of_phase[phase][frame];
        }
        if (slices != 11) {
            return false;
        }
    }
    return true;
}

constexpr BoxWeights weights_11025 = box_weights(8);
constexpr BoxWeights weights_22050 = box_weights(4);
constexpr BoxWeights weights_44100 = box_weights(2);
static_assert(weighs_11_slices(weights_11025, 8) && weighs_11_slices(weights_22050, 4) &&
                  weighs_11_slices(weights_44100, 2),
              "a box filter's weights must cover 11 slices in every phase");

std::int16_t as_16bit(unsigned value)
{
    return static_cast<std::int16_t>((static_cast<int>(value) - 128) * 256);
}

// The value of one phase: the weighted mean of the window, rounded down.
unsigned window_value(const unsigned char (&weights)[box_window_frames], const unsigned char* window)
{
    unsigned sum = 0;
    for (int i = 0; i < box_window_frames; ++i) {
        sum += static_cast<unsigned>(weights[i]) * window[i];
    }
    return sum / 11;
}

// One instance per weight table, so that the compiler can drop every zero
// weight and turn the others into shifts and adds.
template <const BoxWeights& box, int phases>
std::int16_t* reduce_windows(const unsigned char* window_values, std::size_t count, std::int16_t* values)
{
    for (std::size_t w = 0; w < count; ++w, window_values += box_window_frames) {
        for (int phase = 0; phase < phases; ++phase) {
            values[phase] = as_16bit(window_value(box.of_phase[phase], window_values));
        }
        values += phases;
    }
    return values;
}

} // namespace

BoxFilter init_box_filter(int phases)
{
    BoxFilter box;
    box.phases = phases;
    box.weights = phases == 8   ? weights_11025.of_phase
                  : phases == 4 ? weights_22050.of_phase
                                : weights_44100.of_phase;
    return box;
}

void box_filter_windows(BoxFilter& box, const std::int16_t* window_values, std::size_t count,
                        std::int16_t* values)
{
    // A few dozen windows at a time, so that their 8-bit values stay in a
    // small array of our own.
    constexpr std::size_t windows_at_once = 64;
    unsigned char bytes[box_window_frames * windows_at_once];
    std::size_t n = 0;
    for (std::size_t done = 0; done < count; done += n) {
        n = count - done < windows_at_once ? count - done : windows_at_once;
        const std::int16_t* in = window_values + done * box_window_frames;
        for (std::size_t i = 0; i < box_window_frames * n; ++i) {
            bytes[i] = value_of_16bit(in[i]);
        }
        switch (box.phases) {
        case 8:
            values = reduce_windows<weights_11025, 8>(bytes, n, values);
            break;
        case 4:
            values = reduce_windows<weights_22050, 4>(bytes, n, values);
            break;
        default:
            values = reduce_windows<weights_44100, 2>(bytes, n, values);
            break;
        }
        std::copy(bytes + box_window_frames * (n - 1), bytes + box_window_frames * n, box.window);
    }
}

std::int16_t box_filter_value(BoxFilter& box)
{
    const std::int16_t value = as_16bit(window_value(box.weights[box.phase], box.window));
    box.phase = box.phase + 1 == box.phases ? 0 : box.phase + 1;
    return value;
}
