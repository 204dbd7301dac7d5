// Writes a tone sweep as raw A-law line codes: the sample input that ships
// with the program, made with the program's own encode table.
#include "alaw/alaw_tables.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <output.711> [seconds]\n", argv[0]);
        return 1;
    }
    const double seconds = argc == 3 ? std::atof(argv[2]) : 3.0;
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    const std::uint8_t* encode = ladder_tables().ladder_code;

    // 300 Hz up to 3400 Hz, the telephone band, at half of full scale.
    const double rate = 8000.0;
    const double low = 300.0;
    const double high = 3400.0;
    const double pi = 3.14159265358979323846;
    const long count = static_cast<long>(seconds * rate);
    double phase = 0.0;
    for (long i = 0; i < count; ++i) {
        const double frequency = low + (high - low) * static_cast<double>(i) / static_cast<double>(count);
        phase += 2.0 * pi * frequency / rate;
        const double level = 0.5 * std::sin(phase);
        const long value = std::lround(128.0 + 127.0 * level);
        std::fputc(encode[value], out);
    }
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
