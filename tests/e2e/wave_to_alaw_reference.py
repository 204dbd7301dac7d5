"""An independent model of the WAVE to A-law direction, for the end-to-end
tests to compare the program against.

It is written from the definitions the program follows (the level ladder and
the encode search, the value of a frame, the 11-frame box filter, the loop
and its end-of-input rule, and the low-pass decimator's stages as its tap
table defines them), plainly rather than quickly, and shares no code with
the program; the decimator's taps it reads from the data file that
tools/make_decimator_coefficients.py writes beside it. The ladder comes from
its closed form (orvane_e2e.level_table) and the encoder bisects it, where
the program fills the ladder run by run and searches it from the centre. `expected_run`
predicts what a whole run prints, its exit status and the bytes of the
A-law output for a WAVE file image.
"""

import bisect
import json
import math
import os
import struct

from orvane_e2e import level_table

# ---------------------------------------------------------------------------
# The code tables.


def level_ladder():
    """The 256 levels, centred on index 128, from the ladder's closed form:
    level 0x8000 +- ladder_value(m) for magnitude index m, the top and bottom
    entries end stops (orvane_e2e.level_table)."""
    return level_table()


def bit_reverse(byte):
    return int("{:08b}".format(byte)[::-1], 2)


def build_encode_table(levels):
    """Line code for each 8-bit unsigned value (128 is zero): the magnitude
    index is the number of upper levels at or below the value's distance
    from the centre, scaled to 16 bits (the lower values mirrored), found by
    bisection over the sorted upper half rather than by a search from the
    centre."""
    upper = levels[128:]
    assert upper == sorted(upper)
    table = []
    for v in range(256):
        lower = v < 128
        key = (255 - v if lower else v) * 256
        plain = bisect.bisect_right(upper, key) | (0x80 if lower else 0)
        table.append(bit_reverse(plain) ^ 0xAA)
    return table


LEVELS = level_ladder()
ENCODE = build_encode_table(LEVELS)


def encode(values):
    return bytes(ENCODE[v] for v in values)


# ---------------------------------------------------------------------------
# G.711 WAVE files: codes as they stand in the file (the G.711 octet).

# ITU-T G.711's table for carrying a mu-law code into an A-law network.
MULAW_TO_ALAW = [
    0x2A, 0x2B, 0x28, 0x29, 0x2E, 0x2F, 0x2C, 0x2D, 0x22, 0x23, 0x20, 0x21, 0x26, 0x27, 0x24, 0x25,
    0x3A, 0x3B, 0x38, 0x39, 0x3E, 0x3F, 0x3C, 0x3D, 0x32, 0x33, 0x30, 0x31, 0x36, 0x37, 0x34, 0x35,
    0x0A, 0x0B, 0x08, 0x09, 0x0E, 0x0F, 0x0C, 0x0D, 0x02, 0x03, 0x00, 0x01, 0x06, 0x07, 0x04, 0x05,
    0x1B, 0x18, 0x19, 0x1E, 0x1F, 0x1C, 0x1D, 0x12, 0x13, 0x10, 0x11, 0x16, 0x17, 0x14, 0x15, 0x6A,
    0x68, 0x69, 0x6E, 0x6F, 0x6C, 0x6D, 0x62, 0x63, 0x60, 0x61, 0x66, 0x67, 0x64, 0x65, 0x7A, 0x78,
    0x7E, 0x7F, 0x7C, 0x7D, 0x72, 0x73, 0x70, 0x71, 0x76, 0x77, 0x74, 0x75, 0x4B, 0x49, 0x4F, 0x4D,
    0x42, 0x43, 0x40, 0x41, 0x46, 0x47, 0x44, 0x45, 0x5A, 0x5B, 0x58, 0x59, 0x5E, 0x5F, 0x5C, 0x5D,
    0x52, 0x52, 0x53, 0x53, 0x50, 0x50, 0x51, 0x51, 0x56, 0x56, 0x57, 0x57, 0x54, 0x54, 0x55, 0x55,
    0xAA, 0xAB, 0xA8, 0xA9, 0xAE, 0xAF, 0xAC, 0xAD, 0xA2, 0xA3, 0xA0, 0xA1, 0xA6, 0xA7, 0xA4, 0xA5,
    0xBA, 0xBB, 0xB8, 0xB9, 0xBE, 0xBF, 0xBC, 0xBD, 0xB2, 0xB3, 0xB0, 0xB1, 0xB6, 0xB7, 0xB4, 0xB5,
    0x8A, 0x8B, 0x88, 0x89, 0x8E, 0x8F, 0x8C, 0x8D, 0x82, 0x83, 0x80, 0x81, 0x86, 0x87, 0x84, 0x85,
    0x9B, 0x98, 0x99, 0x9E, 0x9F, 0x9C, 0x9D, 0x92, 0x93, 0x90, 0x91, 0x96, 0x97, 0x94, 0x95, 0xEA,
    0xE8, 0xE9, 0xEE, 0xEF, 0xEC, 0xED, 0xE2, 0xE3, 0xE0, 0xE1, 0xE6, 0xE7, 0xE4, 0xE5, 0xFA, 0xF8,
    0xFE, 0xFF, 0xFC, 0xFD, 0xF2, 0xF3, 0xF0, 0xF1, 0xF6, 0xF7, 0xF4, 0xF5, 0xCB, 0xC9, 0xCF, 0xCD,
    0xC2, 0xC3, 0xC0, 0xC1, 0xC6, 0xC7, 0xC4, 0xC5, 0xDA, 0xDB, 0xD8, 0xD9, 0xDE, 0xDF, 0xDC, 0xDD,
    0xD2, 0xD2, 0xD3, 0xD3, 0xD0, 0xD0, 0xD1, 0xD1, 0xD6, 0xD6, 0xD7, 0xD7, 0xD4, 0xD4, 0xD5, 0xD5,
]


def alaw_linear(code):
    """G.711's A-law decoding, on a 16-bit scale (steps of 16 in 13-bit units
    times 8): the even bits are inverted, bit 7 set is positive."""
    a = code ^ 0x55
    segment, step = (a >> 4) & 7, a & 15
    magnitude = 2 * step + 1 if segment == 0 else (2 * step + 33) << (segment - 1)
    return magnitude * 8 if a & 0x80 else -magnitude * 8


def mulaw_linear(code):
    """G.711's mu-law decoding, on a 16-bit scale (14-bit units times 4):
    every bit is inverted, bit 7 set in the file is positive."""
    u = ~code & 0xFF
    segment, step = (u >> 4) & 7, u & 15
    magnitude = ((2 * step + 33) << segment) - 33
    return -magnitude * 4 if u & 0x80 else magnitude * 4


def carried_code(code, coding):
    """The line code an 8000 Hz mono G.711 code is carried over as."""
    return bit_reverse(code if coding == "alaw" else MULAW_TO_ALAW[code])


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
# The low-pass decimator: 12000 to 96000 Hz to 8000 Hz in integers.

STAGE_DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "decimator_stages.json")


def read_chains(path=STAGE_DATA):
    """Each rate's stages as (up, down, taps, first, steps, coefficients),
    and the taps' unit as a power of 2."""
    with open(path) as handle:
        data = json.load(handle)
    stages = {name: (s["up"], s["down"], s["taps"], s["first"], s["steps"], s["coefficients"])
              for name, s in data["stages"].items()}
    chains = {int(rate): [stages[name] for name in names] for rate, names in data["chains"].items()}
    return chains, data["coefficient_bits"]


CHAINS, COEFFICIENT_BITS = read_chains()


def stage_outputs(stage, low, high, value_at):
    """Outputs low..high of one stage whose input value i is value_at(i):
    output up * c + p sums the taps of phase p over the inputs from
    down * c + first + (the steps of the phases before p) on, rounded half
    up to whole units and clamped to 16 bits."""
    up, down, taps, first, steps, coefficients = stage
    outputs = []
    for i in range(low, high + 1):
        c, p = divmod(i, up)
        start = down * c + first + sum(steps[:p])
        total = sum(coefficients[p * taps + t] * value_at(start + t) for t in range(taps))
        outputs.append(max(-32768, min(32767, (total + (1 << (COEFFICIENT_BITS - 1))) >> COEFFICIENT_BITS)))
    return outputs


def window_span(stage, low, high):
    """The inputs that outputs low..high of a stage reach."""
    up, down, taps, first, steps, _ = stage

    def start(i):
        c, p = divmod(i, up)
        return down * c + first + sum(steps[:p])
    return start(low), start(high) + taps - 1


def decimate(values, rate):
    """floor(N * 8000 / rate) outputs for N values; silence before and after
    them, and every stage works on its predecessor's outputs there too."""
    chain = CHAINS[rate]
    count = len(values) * 8000 // rate
    if count == 0:
        return []
    spans = [(0, count - 1)]
    for stage in reversed(chain):
        spans.insert(0, window_span(stage, *spans[0]))
    low, _ = spans[0]
    current = {i: values[i] if 0 <= i < len(values) else 0 for i in range(spans[0][0], spans[0][1] + 1)}
    for stage, (out_low, out_high) in zip(chain, spans[1:]):
        outputs = stage_outputs(stage, out_low, out_high, current.__getitem__)
        current = dict(zip(range(out_low, out_high + 1), outputs))
    return [current[i] for i in range(count)]


# ---------------------------------------------------------------------------
# The value of one frame.


class Layout:
    """How the samples of an input are laid out."""

    def __init__(self, rate, bits, channels, floating=False, g711=None):
        self.rate = rate
        self.bits = bits
        self.channels = max(channels, 1)
        self.floating = floating
        self.g711 = g711  # None, "alaw" or "mulaw"
        # 8000 Hz mono G.711 codes are carried over rather than re-quantised.
        self.carried = g711 is not None and rate == 8000 and self.channels == 1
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
    if layout.g711 is not None:
        return [(alaw_linear if layout.g711 == "alaw" else mulaw_linear)(c) for c in whole]
    if layout.floating:
        return [float_sample16(x) for (x,) in struct.iter_unpack("<f" if size == 4 else "<d", whole)]
    if size == 1:
        return list(whole)
    shift = 8 * (size - 2)
    return [int.from_bytes(whole[i:i + size], "little", signed=True) >> shift for i in range(0, len(whole), size)]


def frame_values(data, layout):
    """The 8-bit value (128 is zero) of every whole frame in data: the mean of
    its channels rounded toward minus infinity, then its high byte."""
    if layout.carried:
        return [carried_code(c, layout.g711) for c in data]
    samples = sample_values(data, layout)
    n = layout.channels
    means = [sum(samples[i:i + n]) // n for i in range(0, len(samples) - n + 1, n)]
    if not layout.floating and layout.g711 is None and layout.container == 1:
        return means
    return [(mean + 32768) // 256 for mean in means]


def frame_means16(data, layout):
    """The signed 16-bit channel mean of every whole frame, rounded toward
    minus infinity; an 8-bit sample v counts as (v - 128) * 256."""
    samples = sample_values(data, layout)
    if not layout.floating and layout.g711 is None and layout.container == 1:
        samples = [(v - 128) * 256 for v in samples]
    n = layout.channels
    return [sum(samples[i:i + n]) // n for i in range(0, len(samples) - n + 1, n)]


# ---------------------------------------------------------------------------
# The conversion loop.


def convert_decimated(data, data_size, layout):
    """The decimator's rates: the whole frames of the data that the file
    holds, filtered, each value's high byte through the code table; the
    percentage after each frame, and at the end over every data byte read."""
    present = data[:min(data_size, len(data))]
    size = layout.frame_bytes
    frames = len(present) // size
    means = frame_means16(present[:frames * size], layout)
    output = bytes(ENCODE[(y + 32768) >> 8] for y in decimate(means, layout.rate))
    shown = [0]
    for consumed in [size * (k + 1) for k in range(frames)] + [len(present)]:
        percentage = consumed * 100 // data_size
        if percentage != shown[-1]:
            shown.append(percentage)
    return output, shown


def convert_samples(data, data_size, layout):
    """The A-law bytes and the percentages shown for the samples `data`
    (everything in the file from the first sample on) of which the header
    declares `data_size` bytes.

    Every frame read counts the frame's full size in the consumed bytes. A
    read that finds less than a whole frame ends the input for good, and it
    and every later read yield the value of the last whole frame (silence
    before the first)."""
    if layout.rate in CHAINS:
        return convert_decimated(data, data_size, layout)
    frames = frame_values(data, layout)
    size = layout.frame_bytes
    taken = 0  # whole frames read so far
    consumed = 0
    ended = False
    # Carried codes are line codes already; silence's before any frame.
    last = ENCODE[128] if layout.carried else 128
    code_of = (lambda value: value) if layout.carried else (lambda value: ENCODE[value])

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
        output.append(code_of(value))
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


def is_rf64(image):
    """RF64 or BW64 with "WAVE" and a ds64 chunk of at least 16 bytes at byte 12."""
    return image[0:4] in (b"RF64", b"BW64") and image[8:16] == b"WAVEds64" and _u32(image, 16) >= 16


def find_format(image):
    """The offset of the format chunk's body when the image is WAVE, or None:
    "RIFF" or an RF64 start, and "fmt " at byte 12, or else a "fmt " chunk
    met by walking the chunks from byte 12 before any "data" chunk, with its
    16 field bytes in the file. A 44-byte image is WAVE only as the canonical
    header alone: "RIFF", "WAVE", "fmt " and "data" at bytes 0, 8, 12, 36."""
    if len(image) == 44:
        return 20 if image[0:4] + image[8:16] + image[36:40] == b"RIFFWAVEfmt data" else None
    if len(image) < 44 or not (image[0:4] == b"RIFF" and image[8:12] == b"WAVE" or is_rf64(image)):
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
            if size == 0xFFFFFFFF and is_rf64(image):
                size = int.from_bytes(image[28:36], "little")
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


def info_line(bits, rate, channels, g711=None):
    width = {None: b"%d-Bit" % bits, "alaw": b"aLaw", "mulaw": b"uLaw"}[g711]
    return b"Input format:  WAVe %s %d Hz %s\nOutput format: aLaw 8000 Hz Mono\n\n" % (
        width, rate, b"Mono" if channels == 1 else b"Stereo")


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
    if coding not in (1, 3, 6, 7):
        return Expected(1, stderr=b"Cannot convert wave format %d.\n\n" % coding)
    floating = coding == 3
    g711 = {6: "alaw", 7: "mulaw"}.get(coding)
    if g711 is not None:
        width_ok = bits == 8
    else:
        width_ok = bits in (32, 64) if floating else 1 <= bits <= 32
    if not width_ok:
        return Expected(1, stderr=b"Cannot convert wave sample with %d bits.\n\n" % bits)
    if rate not in (8000, 11025, 22050, 44100) and rate not in CHAINS:
        signed_rate = rate - (1 << 32) if rate >= 1 << 31 else rate
        return Expected(1, stderr=b"Cannot convert wave sample with %d Hz.\n\n" % signed_rate)

    offset, data_size = found
    layout = Layout(rate, bits, channels, floating, g711)
    output, shown = convert_samples(image[offset:], data_size, layout)
    return Expected(0, info=info_line(bits, rate, channels, g711), percentages=shown, output=output)
