"""Interoperation with sox and ffmpeg, independent audio tools: WAVE files
that sox writes convert to the A-law that the model of the conversion
predicts from the samples sox itself reads back, every WAVE file the
program writes is read by sox with the declared format, length and sample
values, WAVE files that ffmpeg writes with a chunk before the format
chunk convert like the canonical file of the same samples, and speech that
sox and ffmpeg bring to 48000 and 16000 Hz converts like the model says and
sounds like sox's own conversion to 8000 Hz."""

import math
import random
import shutil
import struct
import unittest

from orvane_e2e import BANNER, TempDirTestCase, decode_table, progress, wave_bytes, wave_info
from wave_to_alaw_reference import Layout, convert_samples, expected_run, info_line

SOX = shutil.which("sox")
SOXI = shutil.which("soxi")
NEEDS_SOX = unittest.skipUnless(
    SOX and SOXI, "sox and soxi are not on PATH (Debian's package sox; scripts/install-deps installs it)")
FFMPEG = shutil.which("ffmpeg")
NEEDS_FFMPEG = unittest.skipUnless(
    FFMPEG, "ffmpeg is not on PATH (Debian's package ffmpeg; scripts/install-deps installs it)")
ESPEAK = shutil.which("espeak-ng")
NEEDS_SPEECH = unittest.skipUnless(
    SOX and FFMPEG and ESPEAK,
    "sox, ffmpeg and espeak-ng are not all on PATH (Debian's packages; scripts/install-deps installs them)")
TIMEOUT = 20


class SoxCase(TempDirTestCase):
    def sox(self, *args):
        return self.run_tool(SOX, *args, timeout=TIMEOUT)

    def soxi(self, flag, name):
        return self.run_tool(SOXI, flag, name, timeout=TIMEOUT).decode().strip()


@NEEDS_SOX
class WavesThatSoxWrites(SoxCase):
    # (label, sox format options, synth arguments, one per channel)
    CASES = [
        ("16-bit mono 8000 Hz", ["-r", "8000", "-b", "16", "-c", "1"], ["sine", "200-3400"]),
        ("16-bit stereo 44100 Hz", ["-r", "44100", "-b", "16", "-c", "2"], ["sine", "440", "square", "97"]),
        ("24-bit stereo 22050 Hz", ["-r", "22050", "-b", "24", "-c", "2"], ["sine", "300-2000", "triangle", "150"]),
        ("24-bit mono 11025 Hz", ["-r", "11025", "-b", "24", "-c", "1"], ["sawtooth", "123"]),
        ("32-bit float mono 11025 Hz", ["-r", "11025", "-e", "floating-point", "-b", "32", "-c", "1"],
         ["sine", "1000-100"]),
        ("32-bit float stereo 44100 Hz", ["-r", "44100", "-e", "floating-point", "-b", "32", "-c", "2"],
         ["sine", "500", "noise"]),
        ("64-bit float mono 8000 Hz", ["-r", "8000", "-e", "floating-point", "-b", "64", "-c", "1"],
         ["square", "333"]),
        ("3 channels 16-bit 8000 Hz", ["-r", "8000", "-b", "16", "-c", "3"], ["sine", "300", "sine", "500",
                                                                             "square", "100"]),
        ("3 channels 16-bit 22050 Hz", ["-r", "22050", "-b", "16", "-c", "3"], ["sine", "300", "noise",
                                                                               "sine", "1500"]),
        ("8-bit stereo 11025 Hz", ["-r", "11025", "-b", "8", "-c", "2"], ["sine", "700", "sine", "250"]),
        ("8-bit mono 22050 Hz, odd length", ["-r", "22050", "-b", "8", "-c", "1"], ["sine", "440"]),
        ("32-bit integer mono 44100 Hz", ["-r", "44100", "-b", "32", "-e", "signed-integer", "-c", "1"],
         ["sine", "60-6000"]),
    ]

    def test_converted_like_the_model(self):
        for label, format_options, synth in self.CASES:
            with self.subTest(label):
                seconds = "0.1001" if "odd" in label else "0.2"
                self.sox("-R", "-n", *format_options, "in.wav", "synth", seconds, *synth, "vol", "0.95")
                rate = int(self.soxi("-r", "in.wav"))
                bits = int(self.soxi("-b", "in.wav"))
                channels = int(self.soxi("-c", "in.wav"))
                floating = self.soxi("-e", "in.wav") == "Floating Point PCM"
                # The samples as sox reads them, in the file's own encoding;
                # they sit at the end of the file, before at most a fill byte.
                samples = self.sox("in.wav", "-t", "raw", "-")
                image = self.read("in.wav")
                offset = image.rfind(samples)
                self.assertGreater(len(samples), 1000)
                self.assertGreaterEqual(offset, 44)
                self.assertLessEqual(len(image) - offset - len(samples), 1)

                output, percentages = convert_samples(image[offset:], len(samples),
                                                      Layout(rate, bits, channels, floating))
                result = self.run_program("in.wav", timeout=TIMEOUT)
                self.assert_status(result, 0)
                self.assertEqual(result.stderr, b"")
                self.assertEqual(result.stdout, BANNER + info_line(bits, rate, channels) + progress(percentages))
                self.assertEqual(self.read("in.711"), output)


# Copies written of each A-law code at the higher rates, phase by phase.
REPEATS = {8000: [1], 11025: [1, 2, 1, 1, 2, 1, 2, 1], 22050: [3, 3, 2, 3], 44100: [5, 6]}

# Codes whose samples are known: silence (0xAA), the top (0x54) and the
# bottom (0x55) of the level ladder. A level above the centre is a negative
# 16-bit sample.
KNOWN_CODES = bytes([0xAA, 0x54, 0x55])
KNOWN_SAMPLES = {8: [0x80, 0xFF, 0x03], 16: [-16, -32767, 31776]}


def samples_written(codes, rate):
    pattern = REPEATS[rate]
    return sum(pattern[i % len(pattern)] for i in range(codes))


@NEEDS_SOX
class WavesThatOrvaneWrites(SoxCase):
    def test_sox_reads_the_declared_format_and_samples(self):
        codes = KNOWN_CODES + random.Random(5).randbytes(998)
        self.write("in.711", codes)
        for bits in (8, 16):
            for rate in (8000, 11025, 22050, 44100):
                with self.subTest(bits=bits, rate=rate):
                    result = self.run_program("in.711", "-q%d" % bits, "-f%d" % rate, "-oout.wav", timeout=TIMEOUT)
                    self.assert_status(result, 0)
                    count = samples_written(len(codes), rate)
                    self.assertEqual(self.soxi("-t", "out.wav"), "wav")
                    self.assertEqual(int(self.soxi("-r", "out.wav")), rate)
                    self.assertEqual(int(self.soxi("-b", "out.wav")), bits)
                    self.assertEqual(int(self.soxi("-c", "out.wav")), 1)
                    self.assertEqual(int(self.soxi("-s", "out.wav")), count)
                    self.assertEqual(self.soxi("-e", "out.wav"),
                                     "Signed Integer PCM" if bits == 16 else "Unsigned Integer PCM")

                    # sox's samples are the ones the program wrote ...
                    raw_type = "s16" if bits == 16 else "u8"
                    decoded = self.sox("out.wav", "-t", raw_type, "-")
                    self.assertEqual(len(decoded), count * bits // 8)
                    self.assertEqual(decoded, self.read("out.wav")[44:])
                    # ... and the known codes come out as the known values.
                    unpacked = struct.unpack("<%d%s" % (count, "h" if bits == 16 else "B"), decoded)
                    want = [value for i, value in enumerate(KNOWN_SAMPLES[bits])
                            for _ in range(REPEATS[rate][i % len(REPEATS[rate])])]
                    self.assertEqual(list(unpacked[:len(want)]), want)

    def test_short_inputs(self):
        for codes in (b"", b"\xaa", b"\x54\x55"):
            for bits, rate in ((16, 8000), (8, 44100)):
                with self.subTest(codes=codes, bits=bits, rate=rate):
                    self.write("in.711", codes)
                    result = self.run_program("in.711", "-q%d" % bits, "-f%d" % rate, "-oout.wav", timeout=TIMEOUT)
                    self.assert_status(result, 0)
                    self.assertEqual(int(self.soxi("-s", "out.wav")), samples_written(len(codes), rate))
                    self.assertEqual(int(self.soxi("-r", "out.wav")), rate)
                    self.assertEqual(self.sox("out.wav", "-t", "raw", "-"), self.read("out.wav")[44:])



@NEEDS_FFMPEG
class WavesThatFfmpegWrites(TempDirTestCase):
    """ffmpeg's -rf64 auto, its switch for recordings that may pass 4 GiB,
    keeps a JUNK chunk free for a 64-bit size before "fmt ", and puts a LIST
    chunk before the data."""

    # (label, ffmpeg codec, raw format, bits, rate, one expression per channel)
    CASES = [
        ("16-bit mono 8000 Hz", "pcm_s16le", "s16le", 16, 8000, ["sin(440*2*PI*t)"]),
        ("24-bit stereo 22050 Hz, extensible format chunk", "pcm_s24le", "s24le", 24, 22050,
         ["0.9*sin(300*2*PI*t)", "0.5*sin(97*2*PI*t)"]),
    ]

    def ffmpeg(self, *args):
        return self.run_tool(FFMPEG, "-nostdin", "-hide_banner", "-loglevel", "error", "-y", *args, timeout=TIMEOUT)

    def test_converted_like_the_canonical_file(self):
        for label, codec, raw, bits, rate, channels in self.CASES:
            with self.subTest(label):
                source = "aevalsrc=%s:s=%d:d=0.3" % ("|".join(channels), rate)
                self.ffmpeg("-f", "lavfi", "-i", source, "-c:a", codec, "-rf64", "auto", "rf64.wav")
                self.assertEqual(self.read("rf64.wav")[12:16], b"JUNK", "ffmpeg's layout has changed")
                samples = self.ffmpeg("-i", "rf64.wav", "-f", raw, "-")
                self.write("canonical.wav", wave_bytes(samples, rate=rate, bits=bits, channels=len(channels)))

                info = wave_info(bits, rate, b"Mono" if len(channels) == 1 else b"Stereo")
                for name in ("canonical.wav", "rf64.wav"):
                    result = self.run_program(name, timeout=TIMEOUT)
                    self.assert_status(result, 0)
                    self.assertEqual(result.stderr, b"")
                    self.assertTrue(result.stdout.startswith(BANNER + info + b"  0% converted.\r"), result)
                self.assertGreater(len(self.read("canonical.711")), 2000)
                self.assertEqual(self.read("rf64.711"), self.read("canonical.711"))


@NEEDS_SPEECH
class SpeechAtTheDecimatorsRates(SoxCase):
    # (label, the writer's command from speech.wav to in.wav)
    CASES = [
        ("sox, 16-bit stereo 48000 Hz", [SOX, "speech.wav", "-r", "48000", "-c", "2", "-b", "16", "in.wav"]),
        ("sox, 16-bit mono 16000 Hz", [SOX, "speech.wav", "-r", "16000", "-b", "16", "in.wav"]),
        ("sox, mu-law mono 48000 Hz", [SOX, "speech.wav", "-r", "48000", "-e", "u-law", "in.wav"]),
        ("ffmpeg, 16-bit stereo 48000 Hz", [FFMPEG, "-i", "speech.wav", "-ar", "48000", "-ac", "2", "in.wav"]),
        ("ffmpeg, float mono 16000 Hz", [FFMPEG, "-i", "speech.wav", "-ar", "16000", "-c:a", "pcm_f32le",
                                         "in.wav"]),
        ("ffmpeg, mu-law mono 48000 Hz", [FFMPEG, "-i", "speech.wav", "-ar", "48000", "-c:a", "pcm_mulaw",
                                          "in.wav"]),
    ]

    def test_converted_like_the_model_and_like_sox(self):
        self.run_tool(ESPEAK, "-w", "speech.wav", "Please call again later.", timeout=TIMEOUT)
        for label, command in self.CASES:
            with self.subTest(label):
                quiet = ["-nostdin", "-loglevel", "error", "-y"] if command[0] == FFMPEG else ["-D"]
                self.run_tool(*command[:1], *quiet, *command[1:], timeout=TIMEOUT)
                image = self.read("in.wav")
                expected = expected_run(image, "in.wav")
                result = self.run_program("in.wav", timeout=TIMEOUT)
                self.assert_status(result, 0)
                self.assertEqual(result.stdout, BANNER + expected.info + progress(expected.percentages))
                output = self.read("in.711")
                self.assertEqual(output, expected.output)

                # sox's own band-limited conversion of the same file, sample
                # by sample: the same level and the same timing.
                theirs = self.sox("in.wav", "-D", "-t", "s16", "-r", "8000", "-c", "1", "-")
                theirs = struct.unpack("<%dh" % (len(theirs) // 2), theirs)
                # A positive sample goes to a level above the centre.
                table = decode_table()
                ours = [table[code] - 0x8000 for code in output]
                self.assertLessEqual(abs(len(ours) - len(theirs)), 1)
                n = min(len(ours), len(theirs))
                dot = sum(a * b for a, b in zip(ours[:n], theirs[:n]))
                energy_ours = sum(a * a for a in ours[:n])
                energy_theirs = sum(b * b for b in theirs[:n])
                self.assertGreater(energy_theirs, n * 1000 ** 2, "too quiet a recording to show anything")
                self.assertGreater(dot / math.sqrt(energy_ours * energy_theirs), 0.99)
                self.assertLess(abs(10 * math.log10(energy_ours / energy_theirs)), 0.5)


if __name__ == "__main__":
    unittest.main()
