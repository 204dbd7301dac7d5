// The settings of one run, as read from the command line.
#ifndef ORVANE_CONVERT_OPTIONS_H
#define ORVANE_CONVERT_OPTIONS_H

#include <cstdint>
#include <string>

struct ConvertOptions {
    bool has_input_name = false;
    std::string input_name;
    bool has_output_name = false; // an empty given name is still a name
    std::string output_name;
    std::int32_t wave_bits = 16;   // WAVE output width: 8 or 16
    std::int32_t wave_rate = 8000; // WAVE output rate: 8000, 11025, 22050, 44100
    bool silent = false;
};

#endif
