/*
 * Turns GSM 6.10 data into 16-bit PCM bytes and PCM bytes back into raw frames, through callbacks
 * handed to the byte streams. make_samples pulls whole blocks from the source and decodes them;
 * take_samples gathers samples in pending until put_frame can encode 160 of them into the target.
 * What lasts between calls, libgsm's state included, lives in GsmDecoding or GsmEncoding, so
 * blocks must pass in stream order.
 */
#include "codes/gsm_stream.h"

#include "stream/byte_order.h"

namespace {

struct Packing {
    std::size_t bytes;
    std::size_t samples;
};

Packing packing_of(GsmPacking packing)
{
    return packing == GsmPacking::wav49 ? Packing{wav49_block_bytes, wav49_block_samples}
                                        : Packing{gsm_frame_bytes, gsm_frame_samples};
}

// Decodes whole blocks while their samples fit the buffer: each block is
// read in place when the source's buffer holds it, else copied together
// across a refill.
std::size_t make_samples(void* context, unsigned char* buffer, std::size_t size, bool& error)
{
    GsmDecoding& d = *static_cast<GsmDecoding*>(context);
    InStream& source = *d.source;
    const Packing p = packing_of(d.packing);
    std::size_t made = 0;
    // size has to hold a whole block's samples, 320 bytes for a raw frame or 640 for a WAV49
    // block, or the call gives nothing.
    while (made + p.samples * 2 <= size && d.samples_left > 0 && d.coded_left >= p.bytes) {
        unsigned char copy[wav49_block_bytes];
        const unsigned char* block = copy;
        const InWindow window = in_window(source);
        if (window.size >= p.bytes) {
            block = window.bytes;
        } else if (in_read(source, copy, p.bytes) != p.bytes) {
            d.coded_left = 0; // a cut block is dropped
            break;
        }
        std::int16_t samples[wav49_block_samples];
        if (d.packing == GsmPacking::wav49) {
            gsm_decode_wav49_block(d.coder, block, samples);
        } else if (!gsm_decode_frame(d.coder, block, samples)) {
            ++d.refused;
        }
        if (block != copy) {
            in_consume(source, p.bytes);
        }
        // UINT64_MAX stands for "up to the end" and must not be counted down; a short read or the
        // sample limit then ends the decoding.
        d.coded_left -= d.coded_left == UINT64_MAX ? 0 : p.bytes;
        const std::size_t count =
            d.samples_left < p.samples ? static_cast<std::size_t>(d.samples_left) : p.samples;
        d.samples_left -= count;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint16_t value = static_cast<std::uint16_t>(samples[i]);
            buffer[made++] = static_cast<unsigned char>(value & 0xFF);
            buffer[made++] = static_cast<unsigned char>(value >> 8);
        }
    }
    if (source.error) {
        error = true;
    }
    return made;
}

void put_frame(GsmEncoding& e)
{
    const OutRoom room = out_room(*e.target, gsm_frame_bytes);
    gsm_encode_frame(e.coder, e.pending, room.bytes);
    out_commit(*e.target, gsm_frame_bytes);
    e.pending_count = 0;
}

void take_sample(GsmEncoding& e, std::uint16_t value)
{
    // The index stays in bounds because the 160th sample has its frame encoded at once, which sets
    // the count back to 0.
    e.pending[e.pending_count++] = static_cast<std::int16_t>(value);
    if (e.pending_count == gsm_frame_samples) {
        put_frame(e);
    }
}

bool take_samples(void* context, const unsigned char* data, std::size_t length, bool last)
{
    GsmEncoding& e = *static_cast<GsmEncoding*>(context);
    std::size_t i = 0;
    // A sample split between two calls: 0x34 kept from the last one and 0x12 first in this one
    // make 0x1234.
    if (e.has_low_byte && length > 0) {
        take_sample(e, static_cast<std::uint16_t>(e.low_byte | data[0] << 8));
        e.has_low_byte = false;
        i = 1;
    }
    for (; i + 2 <= length; i += 2) {
        take_sample(e, load_u16_le(data + i));
    }
    if (i < length) {
        e.has_low_byte = true;
        e.low_byte = data[i];
    }
    if (!last) {
        return !e.target->error;
    }
    // 200 samples give a full frame and one of 40 samples and 120 zeros; 320 give two frames and
    // no empty third.
    if (e.pending_count > 0) {
        for (std::size_t k = e.pending_count; k < gsm_frame_samples; ++k) {
            e.pending[k] = 0;
        }
        put_frame(e);
    }
    return out_close(*e.target);
}

} // namespace

std::uint64_t gsm_decoded_bytes(GsmPacking packing, std::uint64_t coded_bytes, std::uint64_t limit)
{
    if (coded_bytes == UINT64_MAX) {
        return UINT64_MAX;
    }
    const Packing p = packing_of(packing);
    // Dividing first drops a cut block: 100 bytes of raw frames are 3 frames, 480 samples and 960
    // bytes, or 800 bytes under a limit of 400 samples.
    std::uint64_t samples = coded_bytes / p.bytes * p.samples;
    if (samples > limit) {
        samples = limit;
    }
    return samples * 2;
}

bool in_open_gsm(InStream& pcm, GsmDecoding& decoding, InStream& source, GsmPacking packing,
                 std::uint64_t coded_bytes, std::uint64_t limit)
{
    decoding.source = &source;
    decoding.packing = packing;
    decoding.coder = packing == GsmPacking::wav49 ? gsm_wav49_decoder() : gsm_frame_coder();
    decoding.coded_left = coded_bytes;
    decoding.samples_left = limit;
    decoding.refused = 0;
    in_open_made(pcm, make_samples, &decoding);
    // pcm has been opened even when this is false, so the caller must check the result before
    // reading.
    return decoding.coder.state != nullptr;
}

bool out_open_gsm(OutStream& pcm, GsmEncoding& encoding, OutStream& target)
{
    encoding.target = &target;
    encoding.coder = gsm_frame_coder();
    encoding.pending_count = 0;
    encoding.has_low_byte = false;
    out_open_taken(pcm, take_samples, &encoding);
    return encoding.coder.state != nullptr;
}
