"""WAVE to A-law, end to end: the A-law bytes, the information line and the
progress display for the WAVE files people have, compared with an
independent model of the conversion (wave_to_alaw_reference), and the
refusals of malformed inputs, which must never touch an earlier output."""

import math
import os
import random
import struct
import unittest

from orvane_e2e import (BANNER, TempDirTestCase, alaw_info, alaw_progress, alaw_to_wave_expected, chunk,
                        fmt_body, on_windows_program, progress, riff, u16, u32, wave_bytes)
from wave_to_alaw_reference import ENCODE, encode, expected_run

TIMEOUT = 20  # seconds; every run here takes a few milliseconds
EARLIER_OUTPUT = b"an A-law file made earlier"


def words(*samples):
    return b"".join(struct.pack("<h", s) for s in samples)


def floats(*values, double=False):
    return b"".join(struct.pack("<d" if double else "<f", v) for v in values)


def extensible_fmt(sub_format, channels=1, rate=8000, bits=16, valid_bits=None):
    """A 40-byte extensible format chunk body; its sub-format GUID lands at
    file byte 44 when the chunk starts at byte 12."""
    guid = u32(sub_format) + bytes.fromhex("000010008000 00aa00389b71".replace(" ", ""))
    extra = struct.pack("<HHI", 22, valid_bits or bits, (1 << channels) - 1 if channels < 32 else 0) + guid
    return fmt_body(0xFFFE, channels, rate, bits, extra=extra)


def noise(count, seed):
    return random.Random(seed).randbytes(count)


class WaveToAlawCase(TempDirTestCase):
    input_name = "in.wav"
    output_name = "in.711"

    def convert(self, image, *options):
        self.write(self.input_name, image)
        result = self.run_program(self.input_name, *options, timeout=TIMEOUT)
        output = self.read(self.output_name) if os.path.exists(self.path(self.output_name)) else None
        return result, output

    def assert_like_reference(self, image, *options):
        """Runs the program on image and checks everything it does against
        the model; returns the model's prediction."""
        expected = expected_run(image, self.input_name)
        result, output = self.convert(image, *options)
        self.assert_status(result, expected.status)
        if expected.refused:
            self.assertEqual(result.stderr, expected.stderr)
            self.assertEqual(result.stdout, BANNER)
            self.assertIsNone(output, "a refused input must not create an output")
        else:
            info = b"" if "-s" in options else expected.info
            self.assertEqual(result.stdout, BANNER + info + progress(expected.percentages))
            self.assertEqual(result.stderr, b"")
            self.assertEqual(output, expected.output)
        return expected

    def assert_written_out(self, cases):
        """Each (label, image, output) row: the model and the program both
        give exactly the output written in the row."""
        for label, image, want in cases:
            with self.subTest(label):
                self.assertEqual(expected_run(image, self.input_name).output, want, "the model disagrees")
                result, output = self.convert(image)
                self.assert_status(result, 0)
                self.assertEqual(output, want)


class PublishedValues(WaveToAlawCase):
    """Worked examples with their results written out, so that the program and
    the model are both held to the same numbers."""

    def test_frame_values_at_8000_hz(self):
        cases = [
            ("8-bit mono passes through", wave_bytes(bytes([0, 6, 7, 126, 127, 128, 129, 130, 248, 249, 255]), bits=8),
             bytes.fromhex("55 55 d5 a3 ab aa a2 52 d4 54 54")),
            ("16-bit mono high byte", wave_bytes(words(0, -1, 255, 256, 32767, -32768)),
             encode([128, 127, 128, 129, 255, 0])),
            ("16-bit stereo mean rounds down", wave_bytes(words(-1, 0, 1, 0, -32768, -32768, 32767, 32767), channels=2),
             encode([127, 128, 0, 255])),
            ("8-bit stereo mean rounds down", wave_bytes(bytes([255, 0, 1, 2]), bits=8, channels=2),
             encode([127, 1])),
            ("3 channels, all of them averaged", wave_bytes(words(-1, -1, 1, 3, 0, 0, -257, -256, -256, 0, 0, 768),
                                                           channels=3),
             encode([127, 128, 126, 129])),
            ("8-bit, 4 channels", wave_bytes(bytes([0, 0, 0, 3, 255, 255, 255, 254]), bits=8, channels=4),
             encode([0, 254])),
            ("24-bit takes the top 16 bits", wave_bytes(bytes.fromhex("ffff7f ffffff ff0001 000080 ff0000"), bits=24),
             encode([255, 127, 129, 0, 128])),
            ("32-bit integer", wave_bytes(bytes.fromhex("ffffff00 00000001 ffffffff 0000ff7f"), bits=32),
             encode([128, 129, 127, 255])),
            ("float 32", wave_bytes(floats(1.0, -1.0, 0.0, math.nan, -1e-9, 0.5, math.inf, -math.inf, 7.5,
                                           255.5 / 32768, -256.5 / 32768), bits=32, format_tag=3),
             encode([255, 0, 128, 128, 127, 192, 255, 0, 255, 128, 126])),
            ("float 64", wave_bytes(floats(1.0, -1.0, -0.0, math.nan, -1e-300, -0.25, 1e300, double=True),
                                    bits=64, format_tag=3),
             encode([255, 0, 128, 128, 127, 96, 255])),
        ]
        self.assert_written_out(cases)

    def test_window_values(self):
        ramp = bytes(range(10, 111, 10))
        cases = [
            (11025, ramp, [12, 25, 39, 53, 66, 80, 94, 107]),
            (22050, ramp, [19, 46, 73, 100]),
            (44100, ramp, [32, 87]),
            (11025, b"\xff" * 11, [255] * 8),
            (44100, b"\xff" * 11, [255] * 2),
        ]
        for rate, window, values in cases:
            with self.subTest(rate=rate, window=window):
                # A second window lets every value of the first one out.
                image = wave_bytes(window + b"\x80" * 11, rate=rate, bits=8)
                want = encode(values + [128])
                self.assertEqual(expected_run(image, self.input_name).output, want, "the model disagrees")
                result, output = self.convert(image)
                self.assert_status(result, 0)
                self.assertEqual(output, want)

    def test_output_lengths_and_percentages(self):
        # (label, rate, bits, data size, bytes in the file behind the header,
        #  output length, percentages shown)
        cases = [
            ("one second at 11025 Hz", 11025, 16, 22050, 22050, 8017, None),
            ("11025 Hz, 22 frames", 11025, 16, 44, 44, 9, [0, 50, 100]),
            ("44100 Hz, exactly 11 frames", 44100, 16, 22, 22, 1, [0, 100]),
            ("22050 Hz, 11 frames and a byte", 22050, 16, 23, 23, 5, [0, 95, 104]),
            ("11025 Hz, exactly 11 8-bit frames", 11025, 8, 11, 11, 1, [0, 100]),
            ("44100 Hz, data size 100, file ends with the data", 44100, 16, 100, 100, 9, [0, 22, 44, 66, 88, 102]),
            ("44100 Hz, data size 100, 1 byte behind the data", 44100, 16, 100, 101, 9, [0, 22, 44, 66, 88, 102]),
            ("44100 Hz, data size 100, 10 bytes behind the data", 44100, 16, 100, 110, 9, [0, 22, 44, 66, 88, 110]),
            ("44100 Hz, data size 100, 30 bytes behind the data", 44100, 16, 100, 130, 9, [0, 22, 44, 66, 88, 110]),
            ("44100 Hz, data size 1, a window read behind it", 44100, 16, 1, 30, 1, [0, 2200]),
            ("8000 Hz, two words", 8000, 16, 4, 4, 2, [0, 50, 100]),
            ("8000 Hz, 3 bytes of 16-bit data", 8000, 16, 3, 3, 2, [0, 66, 133]),
            ("8000 Hz, file shorter than its data size", 8000, 8, 10, 4, 5, [0, 10, 20, 30, 40, 50]),
            ("11025 Hz, file shorter than its data size", 11025, 8, 1000, 30, 17, [0, 1, 2, 3]),
            ("data size 0 with samples present", 8000, 16, 0, 20, 0, [0]),
            ("data size 0 at 11025 Hz", 11025, 16, 0, 100, 0, [0]),
        ]
        for label, rate, bits, data_size, present, length, percentages in cases:
            with self.subTest(label):
                image = wave_bytes(noise(present, present), rate=rate, bits=bits, data_size=data_size)
                expected = self.assert_like_reference(image)
                self.assertEqual(len(expected.output), length, "the model disagrees")
                if percentages is not None:
                    self.assertEqual(expected.percentages, percentages, "the model disagrees")

    def test_values_after_the_input_ends(self):
        # A frame cut short repeats the last whole frame; before any whole
        # frame that is silence.
        cases = [
            ("8000 Hz: one extra copy of the last value", wave_bytes(words(32767, -32768) + b"\x01", data_size=100),
             encode([255, 0, 0])),
            ("the very first frame is short", wave_bytes(b"\x00", data_size=2), encode([128])),
            ("11025 Hz: the window is completed with the last value",
             wave_bytes(bytes([110, 220]), rate=44100, bits=8, data_size=50),
             encode([(2 * 110 + 2 * 220 * 4 + 220) // 11])),
        ]
        self.assert_written_out(cases)


class HeaderOnly(WaveToAlawCase):
    """A 44-byte canonical header with no samples, what a recorder leaves
    when the caller hangs up at once: a WAVE file whose data ran out."""

    def test_checked_and_converted_as_wave(self):
        header = wave_bytes(b"", data_size=16000)
        cases = [
            ("8000 Hz PCM declaring samples", header),
            ("declaring none", wave_bytes(b"")),
            ("8-bit at 44100 Hz", wave_bytes(b"", rate=44100, bits=8, data_size=100)),
            ("48000 Hz", wave_bytes(b"", rate=48000, data_size=960)),
            ("a refused rate", wave_bytes(b"", rate=9600, data_size=100)),
            ("a refused format", wave_bytes(b"", format_tag=2, data_size=100)),
            ("a refused width", wave_bytes(b"", bits=40, block_align=5, data_size=100)),
        ]
        for label, image in cases:
            with self.subTest(label):
                self.assertEqual(len(image), 44)
                self.assert_like_reference(image)
                if os.path.exists(self.path(self.output_name)):
                    os.remove(self.path(self.output_name))

    def test_written_out(self):
        self.assert_written_out([
            ("samples declared: silence after the end, as for any data cut short",
             wave_bytes(b"", data_size=16000), encode([128])),
            ("no samples declared: an empty output", wave_bytes(b""), b""),
        ])
        result, _ = self.convert(wave_bytes(b"", rate=9600, data_size=100))
        self.assert_result(result, 1, BANNER, b"Cannot convert wave sample with 9600 Hz.\n\n")
        result, _ = self.convert(wave_bytes(b"", format_tag=2, data_size=100))
        self.assert_result(result, 1, BANNER, b"Cannot convert wave format 2.\n\n")


class CanonicalInputs(WaveToAlawCase):
    """8 and 16 bits, one and two channels, the four rates; data that ends with
    the file, that the file cuts short, and that other bytes follow."""

    def test_against_the_model(self):
        for rate in (8000, 11025, 22050, 44100):
            for bits in (8, 16):
                for channels in (1, 2):
                    frame = channels * bits // 8
                    data_size = 331 * frame
                    samples = noise(data_size, rate + bits + channels)
                    shapes = [
                        ("whole", samples),
                        ("cut short", samples[: data_size // 2 + 1]),
                        ("followed by more bytes", samples + noise(3 * frame + 1, 7)),
                    ]
                    for shape, present in shapes:
                        with self.subTest(rate=rate, bits=bits, channels=channels, data=shape):
                            image = wave_bytes(present, rate=rate, bits=bits, channels=channels,
                                               data_size=data_size)
                            self.assert_like_reference(image)

    def test_extreme_samples_at_every_rate(self):
        # Full scale in both directions and silence, where a sum or a shift of
        # the wrong width shows.
        pattern = words(32767, 32767, -32768, -32768, 0, -1, -32768, 32767) * 40
        for rate in (8000, 11025, 22050, 44100):
            with self.subTest(rate=rate):
                self.assert_like_reference(wave_bytes(pattern, rate=rate, channels=2))


class InformationLine(WaveToAlawCase):
    def test_line_shows_the_header_as_it_stands(self):
        cases = [
            (8, 2, 22050, 1, b"8-Bit 22050 Hz Stereo"),
            (16, 2, 44100, 1, b"16-Bit 44100 Hz Stereo"),
            (8, 2, 11025, 1, b"8-Bit 11025 Hz Stereo"),
            (16, 1, 8000, 1, b"16-Bit 8000 Hz Mono"),
            (8, 1, 8000, 1, b"8-Bit 8000 Hz Mono"),
            (24, 1, 11025, 1, b"24-Bit 11025 Hz Mono"),
            (32, 2, 8000, 1, b"32-Bit 8000 Hz Stereo"),
            (12, 1, 8000, 1, b"12-Bit 8000 Hz Mono"),
            (20, 1, 8000, 1, b"20-Bit 8000 Hz Mono"),
            (4, 1, 8000, 1, b"4-Bit 8000 Hz Mono"),
            (32, 1, 44100, 3, b"32-Bit 44100 Hz Mono"),
            (64, 1, 22050, 3, b"64-Bit 22050 Hz Mono"),
            (16, 3, 8000, 1, b"16-Bit 8000 Hz Stereo"),
            (16, 0, 8000, 1, b"16-Bit 8000 Hz Stereo"),
        ]
        for bits, channels, rate, format_tag, shown in cases:
            with self.subTest(bits=bits, channels=channels, format_tag=format_tag):
                width = max(channels, 1) * ((bits + 7) // 8)
                image = wave_bytes(noise(width * 30, bits), rate=rate, bits=bits, channels=channels,
                                   format_tag=format_tag)
                result, _ = self.convert(image)
                self.assert_status(result, 0)
                line = b"Input format:  WAVe " + shown + b"\nOutput format: aLaw 8000 Hz Mono\n\n"
                self.assertTrue(result.stdout.startswith(BANNER + line + b"  0% converted.\r"), result)

    def test_silent_mode_keeps_the_line_back_but_not_the_display(self):
        image = wave_bytes(noise(400, 1), rate=22050, channels=2)
        expected = self.assert_like_reference(image, "-s")
        self.assertGreater(len(expected.percentages), 5)


class Progress(WaveToAlawCase):
    def test_percentage_stays_exact_past_42949672_bytes(self):
        # consumed x 100 does not fit 32 bits from here on. The data are
        # zeros of a sparse file, so the run stays quick.
        data_size = 48000000
        header = wave_bytes(b"", channels=2, data_size=data_size)
        with open(self.path(self.input_name), "wb") as handle:
            handle.write(header)
            handle.truncate(len(header) + data_size)
        result = self.run_program(self.input_name, timeout=TIMEOUT)
        self.assert_status(result, 0)
        self.assertEqual(result.stdout, BANNER + b"Input format:  WAVe 16-Bit 8000 Hz Stereo\n"
                         b"Output format: aLaw 8000 Hz Mono\n\n" + progress(list(range(101))))
        output = self.read(self.output_name)
        self.assertEqual(len(output), data_size // 4)
        self.assertEqual(output.count(bytes([ENCODE[128]])), data_size // 4)


class WidthAndRateOptions(WaveToAlawCase):
    image = wave_bytes(noise(600, 3), rate=11025, channels=2)

    def test_valid_options_change_nothing(self):
        plain, plain_output = self.convert(self.image)
        self.assert_status(plain, 0)
        # "/" starts an option only in the Windows program; elsewhere "/Q8"
        # would be a second input name.
        upper = "/Q8" if on_windows_program() else "-Q8"
        for options in (["-f44", "-q8"], ["-q16", "-f8"], ["-F22050", upper], ["-f11", "-q16", "-f44100"]):
            with self.subTest(options=options):
                os.remove(self.path(self.output_name))
                result, output = self.convert(self.image, *options)
                self.assert_result(result, 0, plain.stdout)
                self.assertEqual(output, plain_output)

    def test_invalid_options_are_refused_all_the_same(self):
        for option, message in (("-q12", b"Wrong quantisize value 12\n\n"),
                                ("-f16", b"Wrong sample frequency value 16\n\n"),
                                ("-q", b"Wrong quantisize value 0\n\n")):
            with self.subTest(option=option):
                result, output = self.convert(self.image, option)
                self.assert_result(result, 1, BANNER, message)
                self.assertIsNone(output)


class OtherWriters(WaveToAlawCase):
    """Files whose samples do not start at byte 44."""

    def test_chunks_before_the_data(self):
        samples = words(32767, -32768, 0, 256) * 30
        list_chunk = chunk(b"LIST", b"INFOISFT" + u32(14) + b"Lavf58.76.100\0")
        cases = [
            ("LIST chunk", riff(chunk(b"fmt ", fmt_body()), list_chunk, chunk(b"data", samples))),
            ("odd-sized chunk with its fill byte",
             riff(chunk(b"fmt ", fmt_body()), chunk(b"junk", b"abc"), chunk(b"data", samples))),
            ("fact chunk", riff(chunk(b"fmt ", fmt_body()), chunk(b"fact", u32(120)), chunk(b"data", samples))),
            ("format chunk of 18 bytes", riff(chunk(b"fmt ", fmt_body(extra=u16(0))), chunk(b"data", samples))),
            ("extensible PCM", riff(chunk(b"fmt ", extensible_fmt(1)), chunk(b"data", samples))),
            ("several chunks, data not last",
             riff(chunk(b"fmt ", extensible_fmt(1)), chunk(b"fact", u32(120)), list_chunk,
                  chunk(b"data", samples), list_chunk)),
        ]
        want = encode([255, 0, 128, 129] * 30)
        for label, image in cases:
            with self.subTest(label):
                expected = self.assert_like_reference(image)
                self.assertEqual(expected.output, want, "the model disagrees")

    def test_wider_and_float_samples(self):
        def ramp(count, step):
            return [((i * step) % 65536) - 32768 for i in range(count)]

        int24 = b"".join(struct.pack("<i", s * 256 + 0x5A)[:3] for s in ramp(500, 977))
        int32 = b"".join(struct.pack("<i", s * 65536 + 0x1234) for s in ramp(500, 1237))
        float_values = [s / 32768.0 for s in ramp(500, 613)] + [1.5, -7.0, math.nan, -1e-30]
        cases = [
            ("24-bit extensible", riff(chunk(b"fmt ", extensible_fmt(1, bits=24, channels=2, rate=22050)),
                                       chunk(b"data", int24))),
            ("24-bit plain", riff(chunk(b"fmt ", fmt_body(bits=24, rate=44100)), chunk(b"data", int24))),
            ("20 bits in 24", riff(chunk(b"fmt ", fmt_body(bits=20, rate=8000)), chunk(b"data", int24))),
            ("32-bit integer", riff(chunk(b"fmt ", fmt_body(bits=32, rate=11025, channels=2)),
                                    chunk(b"data", int32))),
            ("float 32", riff(chunk(b"fmt ", fmt_body(3, bits=32, rate=8000)), chunk(b"fact", u32(504)),
                              chunk(b"data", floats(*float_values)))),
            ("float 32 extensible, 3 channels",
             riff(chunk(b"fmt ", extensible_fmt(3, bits=32, channels=3, rate=44100)),
                  chunk(b"data", floats(*float_values[:501])))),
            ("float 64", riff(chunk(b"fmt ", fmt_body(3, bits=64, rate=22050)),
                              chunk(b"data", floats(*float_values, double=True)))),
            ("12-bit", wave_bytes(words(*ramp(300, 4321)), bits=12, rate=11025)),
        ]
        for label, image in cases:
            with self.subTest(label):
                expected = self.assert_like_reference(image)
                self.assertGreater(len(set(expected.output)), 10, "a fixture too dull to show anything")


class FormatChunkNotFirst(WaveToAlawCase):
    """A chunk before "fmt " (JUNK kept free for a 64-bit size, bext, LIST):
    WAVE when the walk from byte 12 meets "fmt " before any "data" and its
    16 field bytes lie in the file, A-law otherwise."""

    input_name = "rec.x"
    output_name = "rec.711"

    def test_wave_or_alaw(self):
        samples = noise(330 * 4, 10)
        fmt = chunk(b"fmt ", fmt_body(channels=2, rate=22050))
        data = chunk(b"data", samples)
        junk = chunk(b"JUNK", bytes(28))
        list_chunk = chunk(b"LIST", b"INFOISFT" + u32(6) + b"orv 1\0")
        past_end = riff(b"JUNK" + u32(28 + 8 + 16 + 8 + len(samples) + 1) + bytes(28), fmt, data)
        # (label, file image, "wave", "alaw" or the refusal's message)
        cases = [
            ("bext first", riff(chunk(b"bext", b"orvane test" * 9), fmt, data), "wave"),
            ("JUNK then LIST first, a LIST before the data too", riff(junk, list_chunk, fmt, list_chunk, data),
             "wave"),
            ("odd-sized first chunk with its fill byte", riff(chunk(b"junk", b"abc"), fmt, data), "wave"),
            ("unsupported rate behind JUNK",
             riff(junk, chunk(b"fmt ", fmt_body(channels=2, rate=9600)), data), bad_rate(9600)),
            ("data before the format chunk", riff(junk, data, fmt), "alaw"),
            ("first chunk whose size runs past the end", past_end, "alaw"),
            ("format chunk cut inside its 16 field bytes", riff(junk, b"fmt " + u32(16) + fmt_body()[:15]), "alaw"),
        ]
        canonical_output = expected_run(riff(fmt, data), self.input_name).output
        for label, image, outcome in cases:
            with self.subTest(label):
                for name in os.listdir(self.dir):  # each row from an empty folder
                    os.remove(self.path(name))
                if outcome == "wave":
                    # The model reads the header from the format chunk; the
                    # samples must give what the canonical file of them gives.
                    expected = self.assert_like_reference(image)
                    self.assertEqual(expected.info, b"Input format:  WAVe 16-Bit 22050 Hz Stereo\n"
                                                    b"Output format: aLaw 8000 Hz Mono\n\n")
                    self.assertEqual(expected.output, canonical_output, "the model disagrees")
                elif outcome == "alaw":
                    result, _ = self.convert(image)
                    self.assert_result(result, 0, BANNER + alaw_info(16, 8000) + alaw_progress(len(image)))
                    self.assertEqual(self.read("rec.WAV"), alaw_to_wave_expected(image))
                    self.assertEqual(self.listing(), ["rec.WAV", "rec.x"])
                else:
                    self.write(self.output_name, EARLIER_OUTPUT)
                    result, output = self.convert(image)
                    self.assert_result(result, 1, BANNER, outcome)
                    self.assertEqual(self.listing(), [self.output_name, "rec.x"])
                    self.assertEqual(output, EARLIER_OUTPUT)


class LongInputs(WaveToAlawCase):
    """Some hundred kilobytes behind an odd-sized chunk, in frames of 3, 6 or
    8 bytes: frames and windows fall across every power-of-two boundary a
    reader might buffer by."""

    def test_against_the_model(self):
        def sine(count, scale):
            return [math.sin(i * 0.013) * scale for i in range(count)]

        cases = [
            (8000, 24, 2, False),
            (11025, 24, 1, False),
            (44100, 16, 3, False),
            (22050, 32, 2, True),
            (8000, 8, 3, False),
        ]
        for rate, bits, channels, floating in cases:
            with self.subTest(rate=rate, bits=bits, channels=channels, floating=floating):
                if floating:
                    data = floats(*sine(70001, 1.1))
                else:
                    data = noise(280001 - 280001 % (bits // 8), rate)
                image = riff(chunk(b"fmt ", fmt_body(3 if floating else 1, channels, rate, bits)),
                             chunk(b"LIST", b"INFOx"), chunk(b"data", data), chunk(b"LIST", b"INFO"))
                expected = self.assert_like_reference(image)
                self.assertGreater(len(expected.output), 5000)


def canonical(rate=8000, bits=16, channels=1, format_tag=1, samples=b"\x00\x10" * 20, **fields):
    return wave_bytes(samples, rate=rate, bits=bits, channels=channels, format_tag=format_tag, **fields)


def no_data(fmt_bits=16, rate=8000, format_tag=1):
    return riff(chunk(b"fmt ", fmt_body(format_tag, bits=fmt_bits, rate=rate)), chunk(b"LIST", b"INFO"))


def bad_rate(rate):
    return b"Cannot convert wave sample with %d Hz.\n\n" % rate


def bad_format(tag):
    return b"Cannot convert wave format %d.\n\n" % tag


def bad_bits(bits):
    return b"Cannot convert wave sample with %d bits.\n\n" % bits


NO_DATA = b"Cannot find wave data in in.wav\n"

# Malformed and odd inputs: (label, file image, the message, or None when the
# input converts).
MALFORMED = [
    ("header and 1 byte, no data chunk", canonical()[:36] + b"\0" * 9, NO_DATA),
    ("format chunk cut short", riff(chunk(b"fmt ", extensible_fmt(1)))[:50], NO_DATA),
    ("data chunk header cut short", riff(chunk(b"fmt ", fmt_body()), chunk(b"LIST", b"INFO"), b"da"), NO_DATA),
    ("data chunk header at the very end", riff(chunk(b"fmt ", fmt_body()), chunk(b"LIST", b"INFO"),
                                               b"data" + u32(100)), None),
    ("chunk of size 0xFFFFFFFF", riff(chunk(b"fmt ", fmt_body()), b"LIST" + u32(0xFFFFFFFF) + b"\0" * 40), NO_DATA),
    ("chunk whose size wraps to itself", riff(chunk(b"fmt ", fmt_body()), b"LIST" + u32(0xFFFFFFF8) + b"\0" * 40),
     NO_DATA),
    ("format chunk whose size wraps to itself", riff(b"fmt " + u32(0xFFFFFFF8) + fmt_body() + b"\0" * 16), NO_DATA),
    ("chunk of size 0x7FFFFFFF", riff(chunk(b"fmt ", fmt_body()), b"LIST" + u32(0x7FFFFFFF) + b"data" + u32(2)),
     NO_DATA),
    ("odd chunk without its fill byte",
     riff(chunk(b"fmt ", fmt_body()), chunk(b"junk", b"abc", pad=False), chunk(b"data", b"\0\1" * 20)), NO_DATA),
    ("data shorter than declared", canonical(data_size=1000), None),
    ("data size 0xFFFFFFFF", canonical(rate=22050, data_size=0xFFFFFFFF), None),
    ("data size 0xFFFFFFFF, walked", riff(chunk(b"fmt ", fmt_body()), chunk(b"LIST", b"INFO"),
                                          b"data" + u32(0xFFFFFFFF) + b"\1\2" * 9), None),
    ("channels 0", canonical(channels=0, block_align=2), None),
    ("channels 65535, two frames", canonical(channels=65535, block_align=0, samples=noise(4 * 65535, 9)), None),
    ("channels 65535, 8-bit, less than a frame", canonical(bits=8, channels=65535, block_align=0,
                                                           samples=noise(1000, 10)), None),
    ("block_align and byte_rate nonsense", canonical(block_align=65535), None),
    ("rate 0", canonical(rate=0), bad_rate(0)),
    ("rate 9600", canonical(rate=9600), bad_rate(9600)),
    ("rate 8001", canonical(rate=8001), bad_rate(8001)),
    ("rate 0xFFFFFFFF", canonical(rate=0xFFFFFFFF, block_align=1), bad_rate(-1)),
    ("rate 0x80000000", canonical(rate=0x80000000, block_align=1), bad_rate(-2147483648)),
    ("format tag 0", canonical(format_tag=0), bad_format(0)),
    ("format tag 2 (ADPCM)", canonical(format_tag=2), bad_format(2)),
    ("format tag 6 (A-law)", canonical(format_tag=6, bits=8), None),
    ("format tag 7 (mu-law)", canonical(format_tag=7, bits=8), None),
    ("format tag 6 of 16 bits", canonical(format_tag=6, bits=16), bad_bits(16)),
    ("format tag 7 of 4 bits", canonical(format_tag=7, bits=4), bad_bits(4)),
    ("format tag 8", canonical(format_tag=8, bits=8), bad_format(8)),
    ("format tag 0x55 (MP3)", canonical(format_tag=0x55), bad_format(0x55)),
    ("format tag 0xFFFF", canonical(format_tag=0xFFFF), bad_format(0xFFFF)),
    ("extensible, sub-format 0", riff(chunk(b"fmt ", extensible_fmt(0)), chunk(b"data", b"\0" * 10)), bad_format(0)),
    ("extensible, sub-format 6", riff(chunk(b"fmt ", extensible_fmt(6, bits=8)), chunk(b"data", b"\0" * 10)),
     None),
    ("extensible, sub-format 7 of 16 bits",
     riff(chunk(b"fmt ", extensible_fmt(7, bits=16)), chunk(b"data", b"\0" * 10)), bad_bits(16)),
    ("extensible, sub-format 0xFFFE", riff(chunk(b"fmt ", extensible_fmt(0xFFFE)), chunk(b"data", b"\0" * 10)),
     bad_format(0xFFFE)),
    ("extensible, sub-format 0x0155", riff(chunk(b"fmt ", extensible_fmt(0x155)), chunk(b"data", b"\0" * 10)),
     bad_format(0x155)),
    ("extensible float of 16 bits", riff(chunk(b"fmt ", extensible_fmt(3, bits=16)), chunk(b"data", b"\0" * 10)),
     bad_bits(16)),
    ("extensible tag on a 44-byte header, file of 45 bytes", canonical(format_tag=0xFFFE, samples=b"\x01",
                                                                       data_size=1), None),
    ("extensible tag on a 44-byte header, sub-format 3 from the data",
     canonical(format_tag=0xFFFE, samples=b"\x03", data_size=1), bad_bits(16)),
    ("integer, 0 bits", canonical(bits=0, block_align=2), bad_bits(0)),
    ("integer, 33 bits", canonical(bits=33), bad_bits(33)),
    ("integer, 65535 bits", canonical(bits=65535, block_align=2), bad_bits(65535)),
    ("integer, 1 bit", canonical(bits=1), None),
    ("float, 16 bits", canonical(format_tag=3, bits=16), bad_bits(16)),
    ("float, 48 bits", canonical(format_tag=3, bits=48), bad_bits(48)),
    ("float, 8 bits", canonical(format_tag=3, bits=8), bad_bits(8)),
    ("no data and a bad format: the data comes first", no_data(format_tag=2), NO_DATA),
    ("bad format, width and rate: the format comes first", canonical(format_tag=2, bits=0, rate=5), bad_format(2)),
    ("bad width and rate: the width comes first", canonical(bits=40, rate=5), bad_bits(40)),
    ("float of 64 bits at a bad rate", canonical(format_tag=3, bits=64, rate=47999), bad_rate(47999)),
]


class MalformedInputs(WaveToAlawCase):
    def test_each_converts_or_is_refused_cleanly(self):
        for index, (label, image, message) in enumerate(MALFORMED):
            with self.subTest(label):
                expected = expected_run(image, self.input_name)
                self.assertEqual(expected.stderr if expected.refused else None, message, "the model disagrees")
                # A refusal comes before any output is created ...
                self.assert_like_reference(image)
                if message is None:
                    os.remove(self.path(self.output_name))
                    continue
                # ... so an output made earlier survives it, named or not,
                # and in silent mode too.
                self.write(self.output_name, EARLIER_OUTPUT)
                options = ["-s", "-o" + self.output_name] if index % 2 else []
                result, output = self.convert(image, *options)
                self.assert_status(result, 1)
                self.assertEqual(result.stderr, b"" if options else message)
                self.assertEqual(result.stdout, BANNER)
                self.assertEqual(output, EARLIER_OUTPUT)
                os.remove(self.path(self.output_name))

if __name__ == "__main__":
    unittest.main()
