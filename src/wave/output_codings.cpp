#include "wave/output_codings.h"

#include "stream/byte_order.h"

namespace {

void eight_bit_samples(const std::int16_t* levels, std::size_t count, std::uint8_t* bytes)
{
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = nearest_eight_bit(levels[i]);
    }
}

void sixteen_bit_samples(const std::int16_t* levels, std::size_t count, std::uint8_t* bytes)
{
    for (std::size_t i = 0; i < count; ++i) {
        store_u16_le(bytes + 2 * i, static_cast<std::uint16_t>(levels[i]));
    }
}

constexpr WaveCoding codings[] = {
    {nullptr, 1, 8, 1, false, CodeLaw::linear, eight_bit_samples},
    {nullptr, 1, 16, 2, false, CodeLaw::linear, sixteen_bit_samples},
};

} // namespace

const WaveCoding& pcm_coding(int bits)
{
    return bits == 8 ? codings[0] : codings[1];
}
