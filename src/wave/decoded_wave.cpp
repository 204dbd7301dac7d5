/*
 * Sets up a GSM data chunk to be read as plain PCM: it moves the input to the coded bytes, bounds
 * them, describes the decoded result in wave.layout and opens the decoding stream with the same
 * bounds.
 */
#include "wave/decoded_wave.h"

#include <cstdint>

bool open_decoded_wave(DecodedWave& wave, InStream& in, const WaveLayout& gsm_layout,
                       std::uint64_t input_size)
{
    if (!in_seek(in, gsm_layout.data_offset) && in.error) {
        return false;
    }
    std::uint64_t coded = gsm_layout.data_size;
    if (input_size != UINT64_MAX) {
        // With data at offset 60, a chunk claiming 1000 bytes in a 385-byte file counts as 325; a
        // file ending before its data gives 0.
        const std::uint64_t held =
            input_size > gsm_layout.data_offset ? input_size - gsm_layout.data_offset : 0;
        coded = coded < held ? coded : held;
    }
    const std::uint64_t limit =
        coded != UINT64_MAX && gsm_layout.has_fact ? gsm_layout.fact_samples : UINT64_MAX;

    WaveLayout& layout = wave.layout;
    layout = WaveLayout{};
    layout.format.format_tag = 1;
    layout.format.channels = 1;
    layout.format.sample_rate = 8000;
    layout.format.byte_rate = 16000;
    layout.format.block_align = 2;
    layout.format.bits_per_sample = 16;
    layout.data_offset = 0;
    layout.data_size = gsm_decoded_bytes(GsmPacking::wav49, coded, limit);
    layout.coding = SampleCoding::integer;
    layout.container_bytes = 2;
    layout.channels = 1;
    return in_open_gsm(wave.pcm, wave.decoding, in, GsmPacking::wav49, coded, limit);
}
