"""An independent model of the WAVE to A-law direction, for the end-to-end
tests to compare the program against.

It is written from the definitions the program follows (the level ladder and
the encode search, the value of a frame, the 11-frame box filter, the loop
and its end-of-input rule), plainly rather than quickly, and shares no code
with the program. `expected_run` predicts what a whole run prints, its
exit status and the bytes of the A-law output for a WAVE file image.
"""

import math
import struct

# ---------------------------------------------------------------------------
# The code tables.


def level_ladder():
    """The 256 levels, centred on index 128, filled run by run."""
    levels = [None] * 256
    spacing = 16
    a = 16
    for r in range(17):
        levels[128 - r] = 0x8000 - a
        levels[128 + r] = 0x8000 + a
        a += spacing
    for s in range(1, 8):
        for t in range(16):
            levels[128 - 16 * s - t] = 0x8000 - a
            levels[128 + 16 * s + t] = 0x8000 + a
            a += spacing
        spacing *= 2
    levels[0] = 0
    levels[255] = 0xFFFF
    return levels


def bit_reverse(byte):
    return int("{:08b}".format(byte)[::-1], 2)


def build_encode_table(levels):
    """Line code for each 8-bit unsigned value (128 is zero)."""
    table = []
    for v in range(256):
        lower = v < 128
        w = 255 - v if lower else v
        key = w * 256
        j = 128
        while levels[j] <= key:
            j += 1
        plain = j - 128
        if lower:
            plain |= 0x80
        table.append(bit_reverse(plain) ^ 0xAA)
    return table


LEVELS = level_ladder()
ENCODE = build_encode_table(LEVELS)


def encode(values):
    return bytes(ENCODE[v] for v in values)


# ---------------------------------------------------------------------------
# The box filter: 11 frames give P values at 8000 Hz.

PHASES = {11025: 8, 22050: 4, 44100: 2}


def window_weights(phases):
    """Weight of window position j in phase k: the slices both cover when the
    window's span is cut into 11 x P slices, P per frame and 11 per value."""
    weights = []
    for k in range(phases):
        value_slices = set(range(11 * k, 11 * k + 11))
        weights.append([len(value_slices & set(range(phases * j, phases * j + phases))) for j in range(11)])
    return weights


WEIGHTS = {rate: window_weights(p) for rate, p in PHASES.items()}


def reduce_window(window, rate):
    """The P values of one full window of 11 frame values."""
    return [sum(w * x for w, x in zip(weights, window)) // 11 for weights in WEIGHTS[rate]]


# ---------------------------------------------------------------------------
# The value of one frame.


class Layout:
    """How the samples of an input are laid out."""

    def __init__(self, rate, bits, channels, floating=False):
        self.rate = rate
        self.bits = bits
        self.channels = max(channels, 1)
        self.floating = floating
        if floating:
            self.container = bits // 8
        else:
            self.container = (bits + 7) // 8

    @property
    def frame_bytes(self):
        return self.container * self.channels


def float_sample16(x):
    if math.isnan(x):
        return 0
    scaled = x * 32768.0
    if scaled >= 32767:
        return 32767
    if scaled <= -32768:
        return -32768
    return math.floor(scaled)


def sample_values(data, layout):
    """Every whole sample in data, in file order, as the number a frame's
    mean is formed from: the unsigned byte for up to 8 bits, the signed
    16-bit sample otherwise (the container's top 16 bits, or a float scaled)."""
    size = layout.container
    whole = data[:len(data) - len(data) % size]
    if layout.floating:
        return [float_sample16(x) for (x,) in struct.iter_unpack("<f" if size == 4 else "<d", whole)]
    if size == 1:
        return list(whole)
    shift = 8 * (size - 2)
    return [int.from_bytes(whole[i:i + size], "little", signed=True) >> shift for i in range(0, len(whole), size)]


def frame_values(data, layout):
    """The 8-bit value (128 is zero) of every whole frame in data: the mean of
    its channels rounded toward minus infinity, then its high byte."""
    samples = sample_values(data, layout)
    n = layout.channels
    means = [sum(samples[i:i + n]) // n for i in range(0, len(samples) - n + 1, n)]
    if not layout.floating and layout.container == 1:
        return means
    return [(mean + 32768) // 256 for mean in means]


# ---------------------------------------------------------------------------
# The conversion loop.


def convert_samples(data, data_size, layout):
    """The A-law bytes and the percentages shown for the samples `data`
    (everything in the file from the first sample on) of which the header
    declares `data_size` bytes.

    Every frame read counts the frame's full size in the consumed bytes. A
    read that finds less than a whole frame ends the input for good, and it
    and every later read yield the value of the last whole frame (silence
    before the first)."""
    frames = frame_values(data, layout)
    size = layout.frame_bytes
    taken = 0  # whole frames read so far
    consumed = 0
    ended = False
    last = 128

    output = bytearray()
    shown = [0]
    phase = 0
    values = []
    while consumed < data_size and not ended:
        if layout.rate == 8000:
            consumed += size
            if taken < len(frames):
                last = frames[taken]
                taken += 1
            else:
                ended = True
            value = last
        else:
            if phase == 0:
                window = frames[taken:taken + 11]
                taken += len(window)
                if window:
                    last = window[-1]
                if len(window) == 11:
                    consumed += 11 * size
                else:
                    # The first read that comes up short still counts;
                    # the reads after it find the input ended.
                    consumed += (len(window) + 1) * size
                    ended = True
                    window += [last] * (11 - len(window))
                values = reduce_window(window, layout.rate)
            value = values[phase]
            phase = (phase + 1) % PHASES[layout.rate]
        output.append(ENCODE[value])
        percentage = consumed * 100 // data_size
        if percentage != shown[-1]:
            shown.append(percentage)
    return bytes(output), shown


# ---------------------------------------------------------------------------
# The header, and a whole run.


def _u16(image, offset):
    return int.from_bytes(image[offset:offset + 2].ljust(2, b"\0"), "little")


def _u32(image, offset):
    return int.from_bytes(image[offset:offset + 4].ljust(4, b"\0"), "little")


def find_format(image):
    """The offset of the format chunk's body when the image is WAVE, or None:
    "fmt " at byte 12, or else a "fmt " chunk met by walking the chunks from
    byte 12 before any "data" chunk, with its 16 field bytes in the file."""
    if len(image) <= 44 or image[0:4] != b"RIFF" or image[8:12] != b"WAVE":
        return None
    if image[12:16] == b"fmt ":
        return 20
    position = 12
    while position + 8 <= len(image):
        tag = image[position:position + 4]
        body = position + 8
        if tag == b"data":
            return None
        if tag == b"fmt ":
            return body if body + 16 <= len(image) else None
        size = _u32(image, position + 4)
        position = body + size + (size & 1)
    return None


def find_data(image, fmt_body):
    """(offset of the first sample, declared data size), or None."""
    if fmt_body == 20 and image[36:40] == b"data":
        return 44, _u32(image, 40)
    position = fmt_body - 8
    while position + 8 <= len(image):
        tag = image[position:position + 4]
        size = _u32(image, position + 4)
        position += 8
        if tag == b"data":
            return position, size
        position += size + (size & 1)
    return None


class Expected:
    def __init__(self, status, info=b"", percentages=None, stderr=b"", output=None):
        self.status = status
        self.info = info
        self.percentages = percentages
        self.stderr = stderr
        self.output = output

    @property
    def refused(self):
        return self.status != 0


def info_line(bits, rate, channels):
    return b"Input format:  WAVe %d-Bit %d Hz %s\nOutput format: aLaw 8000 Hz Mono\n\n" % (
        bits, rate, b"Mono" if channels == 1 else b"Stereo")


def expected_run(image, input_name):
    """What converting the WAVE file `image` (named `input_name` on the
    command line) should give."""
    fmt = find_format(image)
    assert fmt is not None, "not a WAVE file"
    format_tag = _u16(image, fmt)
    channels = _u16(image, fmt + 2)
    rate = _u32(image, fmt + 4)
    bits = _u16(image, fmt + 14)

    found = find_data(image, fmt)
    if found is None:
        return Expected(1, stderr=b"Cannot find wave data in %s\n" % input_name.encode())
    coding = _u16(image, fmt + 24) if format_tag == 0xFFFE else format_tag
    if coding not in (1, 3):
        return Expected(1, stderr=b"Cannot convert wave format %d.\n\n" % coding)
    floating = coding == 3
    if (floating and bits not in (32, 64)) or (not floating and not 1 <= bits <= 32):
        return Expected(1, stderr=b"Cannot convert wave sample with %d bits.\n\n" % bits)
    if rate not in (8000, 11025, 22050, 44100):
        signed_rate = rate - (1 << 32) if rate >= 1 << 31 else rate
        return Expected(1, stderr=b"Cannot convert wave sample with %d Hz.\n\n" % signed_rate)

    offset, data_size = found
    layout = Layout(rate, bits, channels, floating)
    output, shown = convert_samples(image[offset:], data_size, layout)
    return Expected(0, info=info_line(bits, rate, channels), percentages=shown, output=output)
