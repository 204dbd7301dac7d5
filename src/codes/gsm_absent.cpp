// The GSM functions of a build without libgsm. The program refuses GSM
// there before it would call them; should one be called all the same, it
// gives silence rather than noise.
#include "codes/gsm_frames.h"

#include <cstring>

void GsmStateFree::operator()(gsm_state*) const
{
}

GsmCoder gsm_frame_coder()
{
    return GsmCoder{};
}

GsmCoder gsm_wav49_decoder()
{
    return GsmCoder{};
}

bool gsm_decode_frame(GsmCoder&, const unsigned char*, std::int16_t* samples)
{
    std::memset(samples, 0, gsm_frame_samples * sizeof *samples);
    return false;
}

void gsm_decode_wav49_block(GsmCoder&, const unsigned char*, std::int16_t* samples)
{
    std::memset(samples, 0, wav49_block_samples * sizeof *samples);
}

void gsm_encode_frame(GsmCoder&, const std::int16_t*, unsigned char* frame)
{
    std::memset(frame, 0, gsm_frame_bytes);
}
