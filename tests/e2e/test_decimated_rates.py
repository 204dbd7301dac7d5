"""WAVE inputs at 12000 to 96000 Hz, end to end: every coding and shape of
data against the model of the low-pass decimator, what a tone and a click
come out as, and the bytes of one fixed input, which every host must give
alike."""

import hashlib
import math
import random
import struct

from orvane_e2e import BANNER, decode_table, wave_bytes
from test_wave_to_alaw import WaveToAlawCase, extensible_fmt
from orvane_e2e import chunk, riff

RATES = (12000, 16000, 24000, 32000, 48000, 96000)
TIMEOUT = 60


def tone_words(rate, frequency, amplitude, count, channels=1):
    samples = []
    for i in range(count):
        value = round(amplitude * math.sin(2 * math.pi * frequency * i / rate))
        samples += [value] * channels
    return struct.pack("<%dh" % len(samples), *samples)


def random_samples(coding, bits, count, seed):
    """count samples of the coding, over the whole range (floats a little
    past full scale, where they clamp)."""
    rng = random.Random(seed)
    if coding == 3:
        return struct.pack("<%d%s" % (count, "f" if bits == 32 else "d"),
                           *[rng.uniform(-1.1, 1.1) for _ in range(count)])
    return rng.randbytes(count * ((bits + 7) // 8))


def levels(output):
    """Each code's distance from silence on the 16-bit scale."""
    table = decode_table()
    return [table[code] - 0x8000 for code in output]


class DecimatedRates(WaveToAlawCase):
    def test_against_the_model(self):
        # (format tag, bits): integer PCM, float, A-law, mu-law.
        codings = [(1, 8), (1, 16), (1, 24), (1, 32), (3, 32), (3, 64), (6, 8), (7, 8)]
        # Whole data, data the file cuts short, data that other bytes
        # follow, and a data chunk that ends inside a frame.
        shapes = ["whole", "cut short", "more bytes behind", "ends inside a frame"]
        row = 0
        for rate in RATES:
            for format_tag, bits in codings:
                row += 1
                channels = 1 + row % 3
                shape = shapes[row % len(shapes)]
                frames = rate // 50 + 37 * (row % 5)
                samples = random_samples(format_tag, bits, frames * channels, row)
                frame_bytes = len(samples) // frames
                data_size = len(samples)
                if shape == "cut short":
                    samples = samples[: len(samples) // 2 + 1]
                elif shape == "more bytes behind":
                    samples += random.Random(row).randbytes(3 * frame_bytes + 1)
                elif shape == "ends inside a frame":
                    data_size -= frame_bytes - 1
                with self.subTest(rate=rate, format_tag=format_tag, bits=bits, channels=channels, shape=shape):
                    image = wave_bytes(samples, rate=rate, bits=bits, channels=channels, format_tag=format_tag,
                                       data_size=data_size)
                    expected = self.assert_like_reference(image)
                    self.assertGreater(len(set(expected.output)), 10, "a fixture too dull to show anything")
                    if shape != "cut short":
                        self.assertEqual(expected.percentages[-1], 100)

    def test_frames_across_refills(self):
        # More than the program reads at once, in frames of 9 and 3 bytes
        # that its reads and percentage steps cut.
        for rate, format_tag, bits, channels, frames in ((48000, 1, 24, 3, 9001), (16000, 7, 8, 3, 30001)):
            with self.subTest(rate=rate, format_tag=format_tag):
                image = wave_bytes(random_samples(format_tag, bits, frames * channels, rate), rate=rate, bits=bits,
                                   channels=channels, format_tag=format_tag)
                expected = self.assert_like_reference(image)
                self.assertEqual(len(expected.output), frames * 8000 // rate)
                self.assertEqual(expected.percentages, list(range(101)))

    def test_extensible_chunk_at_48000_hz(self):
        image = riff(chunk(b"fmt ", extensible_fmt(1, channels=2, rate=48000, bits=24)),
                     chunk(b"data", random_samples(1, 24, 2 * 4801, 5)))
        expected = self.assert_like_reference(image)
        self.assertEqual(len(expected.output), 4801 * 8000 // 48000)

    def test_tones_at_48000_hz(self):
        # One second of a full-scale tone. The edges, where the tone starts
        # and stops at once, are left out: a step has every frequency.
        # (frequency, least and most distance from silence of the loudest
        # code)
        cases = [
            (6000, 16, 16),  # rejected: nothing above the smallest A-law step
            (4700, 16, 16),
            (1000, 30000, 32767),  # passed whole
            (3300, 30000, 32767),
        ]
        for frequency, least, most in cases:
            with self.subTest(frequency=frequency):
                image = wave_bytes(tone_words(48000, frequency, 32767, 48000, channels=2), rate=48000,
                                   channels=2)
                result, output = self.convert(image, "-s")
                self.assert_status(result, 0)
                self.assertEqual(len(output), 8000)
                loudest = max(abs(level) for level in levels(output[20:-20]))
                self.assertGreaterEqual(loudest, least)
                self.assertLessEqual(loudest, most)

    def test_a_click_lands_on_its_code(self):
        # A click at input time 50 / 8000 s comes out loudest at code 50, and
        # N frames give floor(N * 8000 / rate) codes.
        for rate in RATES:
            with self.subTest(rate=rate):
                at = 50 * rate // 8000
                frames = 2 * at + 7
                samples = [0] * frames
                samples[at] = 32767
                result, output = self.convert(wave_bytes(struct.pack("<%dh" % frames, *samples), rate=rate),
                                              "-s")
                self.assert_status(result, 0)
                self.assertEqual(len(output), frames * 8000 // rate)
                heard = levels(output)
                self.assertEqual(max(range(len(heard)), key=lambda i: abs(heard[i])), 50, heard)
                self.assertGreater(abs(heard[50]), 1000)

    def test_every_host_gives_the_same_bytes(self):
        # A 48000 Hz stereo recording whose samples come from integers only;
        # the digest is what the native build gives, and the Windows, s390x
        # and ARM builds are held to it.
        samples = []
        for i in range(48000 // 4):
            samples += [(i * 7919 + (i * i) % 30011) % 65536 - 32768, ((i * 104729) >> 3) % 20000 - 10000]
        image = wave_bytes(struct.pack("<%dh" % len(samples), *samples), rate=48000, channels=2)
        result, output = self.convert(image)
        self.assert_status(result, 0)
        self.assertTrue(result.stdout.startswith(BANNER + b"Input format:  WAVe 16-Bit 48000 Hz Stereo\n"))
        self.assertEqual(len(output), 2000)
        self.assertEqual(hashlib.sha256(output).hexdigest(),
                         "7da44cfc18a3e5b73cd45b7c818a4c6510c7340146587c97522b0cca63653169")
