#include "codes/gsm_frames.h"

#include <gsm.h>

#include <cstring>
#include <type_traits>

// The samples go to libgsm and back in place.
static_assert(std::is_same<gsm_signal, std::int16_t>::value, "libgsm's samples are not 16-bit integers");

void GsmStateFree::operator()(gsm_state* state) const
{
    gsm_destroy(state);
}

GsmCoder gsm_frame_coder()
{
    return GsmCoder{std::unique_ptr<gsm_state, GsmStateFree>(gsm_create())};
}

GsmCoder gsm_wav49_decoder()
{
    GsmCoder coder = gsm_frame_coder();
    if (coder.state) {
        int wav49 = 1;
        gsm_option(coder.state.get(), GSM_OPT_WAV49, &wav49);
    }
    return coder;
}

// libgsm reads the bytes it is given and leaves them as they are; its
// interface only lacks the const.
bool gsm_decode_frame(GsmCoder& coder, const unsigned char* frame, std::int16_t* samples)
{
    if (gsm_decode(coder.state.get(), const_cast<unsigned char*>(frame), samples) == 0) {
        return true;
    }
    std::memset(samples, 0, gsm_frame_samples * sizeof *samples);
    return false;
}

// In WAV49 mode libgsm takes the first 33 bytes as the first frame and the
// next 32 as the second, keeping the half byte that they share in its state.
void gsm_decode_wav49_block(GsmCoder& coder, const unsigned char* block, std::int16_t* samples)
{
    unsigned char* bytes = const_cast<unsigned char*>(block);
    gsm_decode(coder.state.get(), bytes, samples);
    gsm_decode(coder.state.get(), bytes + gsm_frame_bytes, samples + gsm_frame_samples);
}

void gsm_encode_frame(GsmCoder& coder, const std::int16_t* samples, unsigned char* frame)
{
    gsm_encode(coder.state.get(), const_cast<std::int16_t*>(samples), frame);
}
