"""The high-fidelity mode, -g, end to end: G.711's own levels both ways,
byte for byte against sox where sox makes the same conversion, a lossless
round trip, band-limited rate changes and their sample counts.

The models here are written from G.711's definition, not from the program:
a 16-bit value m goes to the code of the nearest 13-bit value
p = (m + 4) >> 3 (halves up, at most 4095; a negative p by its magnitude
-p - 1), and a code decodes to the middle of its interval."""

import hashlib
import math
import shutil
import struct
import subprocess
import unittest

from orvane_e2e import TempDirTestCase, bit_reverse, wave_bytes

SOX = shutil.which("sox")
ESPEAK = shutil.which("espeak-ng")
NEEDS_SOX = unittest.skipUnless(SOX, "sox is not on PATH (Debian's package sox; scripts/install-deps installs it)")
NEEDS_SPEECH = unittest.skipUnless(
    SOX and ESPEAK, "sox and espeak-ng are not both on PATH (Debian's packages; scripts/install-deps installs them)")


def g711_octet(m):
    """The G.711 A-law octet (even bits inverted) of a 16-bit value."""
    p = min((m + 4) >> 3, 4095)
    sign, magnitude = (0x80, p) if p >= 0 else (0x00, min(-p - 1, 4095))
    if magnitude < 32:
        code = magnitude >> 1
    else:
        segment = magnitude.bit_length() - 5
        code = (segment << 4) | ((magnitude >> segment) & 0x0F)
    return (sign | code) ^ 0x55


def line_code(m):
    return bit_reverse(g711_octet(m))


def g711_level(octet):
    value = octet ^ 0x55
    step = (value & 0x0F) << 4
    segment = (value >> 4) & 0x07
    magnitude = step + 8 if segment == 0 else (step + 0x108) << (segment - 1)
    return magnitude if value & 0x80 else -magnitude


def level_of_line_code(code):
    return g711_level(bit_reverse(code))


def words(samples):
    return struct.pack("<%dh" % len(samples), *samples)


def samples_of(wave):
    """The 16-bit samples of a canonical WAVE file's data chunk."""
    assert wave[36:40] == b"data", wave[:44]
    size = struct.unpack("<I", wave[40:44])[0]
    return list(struct.unpack("<%dh" % (size // 2), wave[44:44 + size]))


def tone(rate, frequency, amplitude, count):
    return [round(amplitude * math.sin(2 * math.pi * frequency * i / rate)) for i in range(count)]


class HighFidelityCase(TempDirTestCase):
    def convert(self, name, image, *options, output="out"):
        self.write(name, image)
        result = self.run_program(name, "-g", "-s", "-o" + output, *options)
        self.assert_status(result, 0)
        return self.read(output)


class Encoding(HighFidelityCase):
    def test_every_16bit_value(self):
        values = list(range(-32768, 32768))
        output = self.convert("all.wav", wave_bytes(words(values)))
        self.assertEqual(output, bytes(line_code(m) for m in values))

    def test_every_level_encodes_back_to_its_code(self):
        octets = list(range(256))
        output = self.convert("levels.wav", wave_bytes(words([g711_level(c) for c in octets])))
        self.assertEqual(output, bytes(bit_reverse(c) for c in octets))

    def test_channels_are_averaged_first(self):
        # The mean of each frame, rounded down, then G.711.
        frames = [(100, 101), (-100, -101), (32767, 32767), (-32768, 32767)]
        image = wave_bytes(words([s for frame in frames for s in frame]), channels=2)
        output = self.convert("stereo.wav", image)
        self.assertEqual(output, bytes(line_code((a + b) >> 1) for a, b in frames))

    def test_carried_codes_stay_carried(self):
        codes = bytes(range(256))
        output = self.convert("alaw.wav", wave_bytes(codes, bits=8, format_tag=6))
        self.assertEqual(output, bytes(bit_reverse(c) for c in codes))


class Decoding(HighFidelityCase):
    def test_every_code_at_both_widths(self):
        codes = bytes(range(256))
        wide = self.convert("codes.711", codes, output="wide.wav")
        self.assertEqual(samples_of(wide), [level_of_line_code(c) for c in codes])
        narrow = self.convert("codes.711", codes, "-q8", output="narrow.wav")
        expected = bytes(max(-128, min(127, (level_of_line_code(c) + 128) >> 8)) + 128 for c in codes)
        self.assertEqual(narrow[44:], expected)

    def test_round_trip_is_lossless(self):
        codes = bytes(range(256)) * 3 + bytes(range(255, -1, -1))
        wave = self.convert("rec.711", codes, output="rec.wav")
        back = self.convert("rec.wav", wave, output="back.711")
        self.assertEqual(back, codes)

    def test_sample_counts_at_every_rate(self):
        # N codes give floor(N * rate / 8000) samples, and the header says so.
        for rate, option in ((11025, "-f11"), (22050, "-f22"), (44100, "-f44"), (8000, "-f8")):
            for width, option_q in ((2, "-q16"), (1, "-q8")):
                with self.subTest(rate=rate, width=width):
                    wave = self.convert("thousand.711", bytes(range(200)) * 5, option, option_q)
                    samples = 1000 * rate // 8000
                    self.assertEqual(len(wave), 44 + samples * width)
                    self.assertEqual(struct.unpack("<I", wave[40:44])[0], samples * width)
                    self.assertEqual(struct.unpack("<I", wave[24:28])[0], rate)


class RateChanges(HighFidelityCase):
    def test_tone_above_the_band_leaves_nothing(self):
        # A tone at 0.9 of full scale from 4000 Hz up: nothing of it may fold
        # into the telephone band above A-law's smallest step (the edges,
        # where the tone starts and stops at once, left out). 4100 Hz would
        # come back at 3900 Hz.
        for rate in (44100, 22050, 11025, 12000, 16000, 48000):
            for frequency in (4100, 4300, 5000):
                with self.subTest(rate=rate, frequency=frequency):
                    image = wave_bytes(words(tone(rate, frequency, 29490, rate)), rate=rate)
                    output = self.convert("tone.wav", image)
                    self.assertEqual(len(output), 8000)
                    loudest = max(abs(level_of_line_code(c)) for c in output[60:-60])
                    self.assertLessEqual(loudest, 8)

    def test_tone_in_the_band_passes_and_lands_in_time(self):
        # 1 kHz at 44100 Hz comes out at 8000 Hz as the same tone, in phase:
        # output k stands for time k / 8000 s.
        output = self.convert("tone.wav", wave_bytes(words(tone(44100, 1000, 16000, 44100)), rate=44100))
        levels = [level_of_line_code(c) for c in output]
        for k in range(100, 7900, 97):
            self.assertAlmostEqual(levels[k], 16000 * math.sin(2 * math.pi * 1000 * k / 8000), delta=700)

    def test_images_of_a_tone_near_the_band_edge_are_gone(self):
        # 3600 Hz in A-law, out at 44100 Hz: its image at 4400 Hz, and those
        # at 11600 and 12400 Hz, at least 70 dB below the tone, measured by
        # correlation over a whole number of periods away from the ends.
        codes = bytes(line_code(m) for m in tone(8000, 3600, 16000, 8000))
        samples = samples_of(self.convert("tone.711", codes, "-f44"))
        self.assertEqual(len(samples), 44100)
        middle = samples[4410:-4410]

        def amplitude(frequency):
            w = 2 * math.pi * frequency / 44100
            c = sum(v * math.cos(w * (j + 4410)) for j, v in enumerate(middle))
            s = sum(v * math.sin(w * (j + 4410)) for j, v in enumerate(middle))
            return 2 * math.hypot(c, s) / len(middle)

        own = amplitude(3600)
        self.assertGreater(own, 16000 * 0.9)
        for image in (4400, 11600, 12400):
            with self.subTest(image=image):
                self.assertLess(20 * math.log10(amplitude(image) / own), -70)

    def test_up_rates_interpolate_a_tone(self):
        # 1 kHz in A-law, out at 44100 Hz: sample j stands for time j / 44100 s.
        codes = bytes(line_code(m) for m in tone(8000, 1000, 16000, 8000))
        wave = self.convert("tone.711", codes, "-f44")
        samples = samples_of(wave)
        self.assertEqual(len(samples), 44100)
        for j in range(500, 43600, 331):
            self.assertAlmostEqual(samples[j], 16000 * math.sin(2 * math.pi * 1000 * j / 44100), delta=700)


class EveryHost(HighFidelityCase):
    # Inputs from integers only, through every stage of -g; the digests are
    # what the native build gives, and the Windows, s390x and ARM builds
    # are held to them.
    def test_same_bytes_on_every_host(self):
        frames = []
        for i in range(44100 // 4):
            frames += [(i * 7919 + (i * i) % 30011) % 65536 - 32768, ((i * 104729) >> 3) % 20000 - 10000]
        codes = bytes((i * 7919 + (i * i) % 251) % 256 for i in range(4000))
        cases = [
            ("in44.wav", wave_bytes(words(frames), rate=44100, channels=2), (), "a59ca2566c628544626086f9766f8e3ce446a5af60c3d6904b466baa1f531fb1"),
            ("in22.wav", wave_bytes(words(frames[::2]), rate=22050), (), "4806a48a99676bb2fd33413385d17493a9d6a27ff891a0b1fc2d2cf72b550c94"),
            ("in.711", codes, ("-f44",), "c4743241297c924e7284f103bad1073f9f5791520732a26c56d4c26b024ea247"),
            ("in.711", codes, ("-f11", "-q8"), "b0744add3723d1472f2e75a1b7505d2ac01b4a653b5f778cf5c8588bc20acae9"),
            ("in96.wav", wave_bytes(words(frames), rate=96000, channels=2), (),
             "7f21b6c9bc0259ab6134b5b36739fa45bc2bbf094b3a8bdbe45b4afe71e0a4fc"),
            ("in12.wav", wave_bytes(words(frames[::2]), rate=12000), (),
             "fac563704958071bc86a85652d4af3ee339e18be600c3e66601a397e3aede1a3"),
        ]
        for name, image, options, digest in cases:
            with self.subTest(name=name, options=options):
                output = self.convert(name, image, *options)
                self.assertEqual(hashlib.sha256(output).hexdigest(), digest)


@NEEDS_SOX
class LikeSox(HighFidelityCase):
    def sox(self, *args):
        return self.run_tool(SOX, *args, timeout=60)

    @NEEDS_SPEECH
    def test_speech_both_ways(self):
        self.run_tool(ESPEAK, "-w", self.path("speech.wav"), "Please hold, your call is important to us.")
        self.sox("speech.wav", "-r", "8000", "-b", "16", "-c", "1", "speech8k.wav")
        ours = self.convert("speech8k.wav", self.read("speech8k.wav"), output="ours.711")
        self.sox("-D", "speech8k.wav", "-t", "la", "sox.711")
        self.assertEqual(ours, self.read("sox.711"))

        wave = self.convert("ours.711", ours, output="ours.wav")
        self.sox("-t", "la", "-r", "8000", "-c", "1", "ours.711", "-b", "16", "sox.wav")
        self.assertEqual(samples_of(wave), samples_of(self.read("sox.wav")))
