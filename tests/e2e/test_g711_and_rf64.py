"""A-law and mu-law WAVE inputs, and RF64 and BW64 containers: 8000 Hz mono
G.711 codes are carried over (A-law bit-reversed, mu-law through G.711's
table first), other rates and channel counts go through their 16-bit linear
values; an RF64 file converts as the RIFF file of the same samples. Crafted
files are held to the model (wave_to_alaw_reference), files that sox and
ffmpeg write to what those tools make of them."""

import os
import random
import shutil
import struct
import unittest

from orvane_e2e import BANNER, TempDirTestCase, alaw_info, alaw_progress, alaw_to_wave_expected, chunk, fmt_body, \
    program_command, progress, published_g711_table, riff, u32
from wave_to_alaw_reference import ENCODE, MULAW_TO_ALAW, alaw_linear, bit_reverse, expected_run, mulaw_linear

SOX = shutil.which("sox")
FFMPEG = shutil.which("ffmpeg")
TIMEOUT = 20
EARLIER_OUTPUT = b"an A-law file made earlier"
ALL_CODES = bytes(range(256))


def g711_fmt(tag, channels=1, rate=8000, bits=8, size=16):
    """A G.711 format chunk of 16 bytes, or of 18 with an empty extension."""
    extra = struct.pack("<H", 0) if size == 18 else b""
    return chunk(b"fmt ", fmt_body(tag, channels, rate, bits, extra=extra))


def extensible_g711(sub_format, channels=1, rate=8000):
    guid = struct.pack("<I", sub_format) + bytes.fromhex("000010008000aa00389b71")
    extra = struct.pack("<HHI", 22, 8, 0) + guid
    return chunk(b"fmt ", fmt_body(0xFFFE, channels, rate, 8, extra=extra))


def rf64(*chunks, start=b"RF64", data_size=0, ds64_size=28):
    """An RF64 (or BW64) image: ds64 at byte 12 holding the 64-bit RIFF and
    data sizes (and a table count of 0), then the chunks."""
    ds64 = struct.pack("<QQQI", 0, data_size, 0, 0)[:ds64_size].ljust(ds64_size, b"\0")
    body = b"WAVE" + chunk(b"ds64", ds64) + b"".join(chunks)
    return start + u32(0xFFFFFFFF) + body


def data64(samples):
    """A data chunk whose size is left to ds64."""
    return b"data" + u32(0xFFFFFFFF) + samples


def pcm16(values):
    return b"".join(struct.pack("<h", v) for v in values)


class G711Case(TempDirTestCase):
    def convert(self, image, name="in.wav", *options):
        self.write(name, image)
        return self.run_program(name, *options, timeout=TIMEOUT)

    def assert_like_model(self, image):
        expected = expected_run(image, "in.wav")
        result = self.convert(image)
        self.assert_result(result, expected.status, BANNER + expected.info + progress(expected.percentages)
                           if expected.status == 0 else BANNER, expected.stderr)
        if expected.status == 0:
            self.assertEqual(self.read("in.711"), expected.output)
        return expected


class CarriedCodes(G711Case):
    def test_every_code_at_8000_hz_mono(self):
        want_alaw = bytes(bit_reverse(c) for c in ALL_CODES)
        # From the published table, so that the model's own copy is checked.
        table3 = published_g711_table("g711-mu-law-to-a-law.md")
        want_mulaw = bytes(bit_reverse(table3[c]) for c in ALL_CODES)
        # (label, image, the A-law output, the information line's coding)
        cases = [
            ("A-law, 16-byte format chunk", riff(g711_fmt(6), chunk(b"data", ALL_CODES)), want_alaw, b"aLaw"),
            ("A-law, 18-byte format chunk and fact",
             riff(g711_fmt(6, size=18), chunk(b"fact", u32(256)), chunk(b"data", ALL_CODES)), want_alaw, b"aLaw"),
            ("A-law, 0 channels", riff(g711_fmt(6, channels=0), chunk(b"data", ALL_CODES)), want_alaw, b"aLaw"),
            ("mu-law", riff(g711_fmt(7), chunk(b"data", ALL_CODES)), want_mulaw, b"uLaw"),
            ("extensible A-law", riff(extensible_g711(6), chunk(b"data", ALL_CODES)), want_alaw, b"aLaw"),
            ("extensible mu-law", riff(extensible_g711(7), chunk(b"data", ALL_CODES)), want_mulaw, b"uLaw"),
            ("mu-law in RF64", rf64(g711_fmt(7), data64(ALL_CODES), data_size=256), want_mulaw, b"uLaw"),
        ]
        for label, image, want, coding in cases:
            with self.subTest(label):
                expected = self.assert_like_model(image)
                self.assertEqual(expected.output, want, "the model disagrees")
                self.assertIn(b"WAVe %s 8000 Hz" % coding, expected.info)

    def test_known_points_of_the_mu_law_table(self):
        # Held to G.711's table itself, not to the model: 240 distinct A-law
        # codes, and the ends and zeros of the scale.
        result = self.convert(riff(g711_fmt(7), chunk(b"data", ALL_CODES)))
        self.assert_status(result, 0)
        output = [bit_reverse(c) for c in self.read("in.711")]
        self.assertEqual(len(set(output)), 240)
        self.assertEqual([output[c] for c in (0xFF, 0x7F, 0x00, 0x80)], [0xD5, 0x55, 0x2A, 0xAA])

    def test_end_of_input_repeats_the_last_code(self):
        # Declared longer than the file: one more copy of the last code; a
        # data chunk with nothing in it gives silence's code once.
        image = riff(g711_fmt(6), b"data" + u32(10) + b"\x01\x02\x03")
        expected = self.assert_like_model(image)
        self.assertEqual(expected.output, bytes([bit_reverse(1), bit_reverse(2), bit_reverse(3), bit_reverse(3)]))
        empty = riff(g711_fmt(7, size=18), b"data" + u32(10))
        expected = self.assert_like_model(empty)
        self.assertEqual(expected.output, bytes([ENCODE[128]]))


class ExpandedCodes(G711Case):
    def test_other_rates_and_channels_convert_like_their_16_bit_twin(self):
        codes = random.Random(18).randbytes(11 * 40 * 2)
        for tag, linear in ((6, alaw_linear), (7, mulaw_linear)):
            for channels, rate in ((2, 22050), (1, 11025), (3, 8000), (2, 44100)):
                with self.subTest(tag=tag, channels=channels, rate=rate):
                    twin = riff(chunk(b"fmt ", fmt_body(1, channels, rate, 16)),
                                chunk(b"data", pcm16(linear(c) for c in codes)))
                    self.write("twin.wav", twin)
                    self.assert_status(self.run_program("twin.wav", timeout=TIMEOUT), 0)
                    expected = self.assert_like_model(riff(g711_fmt(tag, channels, rate), chunk(b"data", codes)))
                    self.assertEqual(self.read("in.711"), self.read("twin.711"))
                    self.assertGreater(len(set(expected.output)), 20)

    def test_expansion_end_points(self):
        # Expanded codes give what 16-bit samples of G.711's values give:
        # A-law D5 55 AA 2A are 8, -8, 32256, -32256; mu-law FF 7F 80 00
        # are 0, 0, 32124, -32124.
        for tag, codes, values in ((6, b"\xd5\x55\xaa\x2a", (8, -8, 32256, -32256)),
                                   (7, b"\xff\x7f\x80\x00", (0, 0, 32124, -32124))):
            with self.subTest(tag=tag):
                stereo = bytes(c for c in codes for _ in range(2))
                self.write("twin.wav", riff(chunk(b"fmt ", fmt_body(1, 1, 8000, 16)), chunk(b"data", pcm16(values))))
                self.assert_status(self.run_program("twin.wav", timeout=TIMEOUT), 0)
                self.assert_status(self.convert(riff(g711_fmt(tag, channels=2), chunk(b"data", stereo))), 0)
                self.assertEqual(self.read("in.711"), self.read("twin.711"))
                self.assertEqual(len(set(self.read("in.711"))), len(set(values)))


class Containers(G711Case):
    """RF64 and BW64: WAVE when ds64 stands at byte 12 and "fmt " comes
    before "data", A-law otherwise."""

    def test_crafted_edges(self):
        samples = pcm16(int(20000 * ((i % 37) / 18.5 - 1)) for i in range(400))
        fmt = chunk(b"fmt ", fmt_body(1, 2, 22050, 16))
        riff_image = riff(fmt, chunk(b"data", samples))
        canonical = expected_run(riff_image, "in.wav").output
        # (label, image, "same": converts like riff_image, "alaw", or a refusal)
        cases = [
            ("RF64, data size from ds64", rf64(fmt, data64(samples), data_size=len(samples)), "same"),
            ("BW64, data size from ds64", rf64(fmt, data64(samples), start=b"BW64", data_size=len(samples)),
             "same"),
            ("RF64 with a 32-bit data size", rf64(fmt, chunk(b"data", samples)), "same"),
            ("RF64, JUNK and LIST chunks",
             rf64(chunk(b"JUNK", bytes(12)), fmt, chunk(b"LIST", b"INFOx"), data64(samples),
                  data_size=len(samples)), "same"),
            ("RF64, ds64 of exactly 16 bytes", rf64(fmt, data64(samples), data_size=len(samples), ds64_size=16),
             "same"),
            ("RF64, ds64 of 15 bytes", rf64(fmt, data64(samples), data_size=len(samples), ds64_size=15), "alaw"),
            ("RF64 without ds64", b"RF64" + riff_image[4:], "alaw"),
            ("RF64, data before the format chunk", rf64(data64(samples), fmt, data_size=len(samples)), "alaw"),
            ("lower-case rf64", b"rf64" + rf64(fmt, data64(samples), data_size=len(samples))[4:], "alaw"),
            ("RF64 at an unsupported rate", rf64(chunk(b"fmt ", fmt_body(1, 1, 47999, 16)), data64(samples),
                                                 data_size=len(samples)),
             b"Cannot convert wave sample with 47999 Hz.\n\n"),
            ("RF64 without a data chunk", rf64(fmt, chunk(b"LIST", b"INFO")), b"Cannot find wave data in in.wav\n"),
        ]
        for label, image, outcome in cases:
            with self.subTest(label):
                for name in os.listdir(self.dir):
                    os.remove(self.path(name))
                if outcome == "same":
                    self.assert_like_model(image)
                    self.assertEqual(self.read("in.711"), canonical)
                elif outcome == "alaw":
                    # Not in.wav: on a case-blind host its A-law output,
                    # in.WAV, would be the input itself.
                    result = self.convert(image, "in.rf64")
                    self.assert_result(result, 0, BANNER + alaw_info(16, 8000) + alaw_progress(len(image)))
                    self.assertEqual(self.read("in.WAV"), alaw_to_wave_expected(image))
                else:
                    # Refused before the output is opened: an earlier one stays.
                    self.write("in.711", EARLIER_OUTPUT)
                    result = self.convert(image)
                    self.assert_result(result, 1, BANNER, outcome)
                    self.assertEqual(self.read("in.711"), EARLIER_OUTPUT)
                    self.assertEqual(self.listing(), ["in.711", "in.wav"])

    @unittest.skipIf(os.name != "posix", "needs sparse files")
    def test_data_past_4_gib_counts_in_64_bits(self):
        if len(program_command()) > 1 or os.environ.get("ASAN_OPTIONS") or os.environ.get("TSAN_OPTIONS"):
            self.skipTest("reading 4 GiB through an emulator or a sanitizer takes minutes")
        # A sparse RF64 file of 8-bit samples in 4096 channels at 44100 Hz:
        # 11 frames of 4 KiB give 2 values, so the output stays small while
        # the input passes 4 GiB. The last window starts before the data's
        # end; the percentage ends at 100 exactly.
        channels = 4096
        window = 11 * channels
        data_size = (1 << 32) + 13 * window  # whole windows past 4 GiB
        head = rf64(chunk(b"fmt ", fmt_body(1, channels, 44100, 8, block_align=0)), b"data" + u32(0xFFFFFFFF),
                    data_size=data_size)
        with open(self.path("big.wav"), "wb") as handle:
            handle.write(head)
            handle.truncate(len(head) + data_size)
        result = self.run_program("big.wav", timeout=600)
        self.assert_status(result, 0)
        self.assertTrue(result.stdout.startswith(BANNER + b"Input format:  WAVe 8-Bit 44100 Hz Stereo\n"), result)
        self.assertTrue(result.stdout.endswith(b" 99\r100\r"), result.stdout[-40:])
        windows = -(-data_size // window)  # windows begun, the last one past the data's end
        self.assertEqual(os.path.getsize(self.path("big.711")), 2 * (windows - 1) + 1)


@unittest.skipUnless(SOX and FFMPEG, "needs sox and ffmpeg (scripts/install-deps installs them)")
class RealWriters(G711Case):
    def ffmpeg(self, *args):
        return self.run_tool(FFMPEG, "-nostdin", "-hide_banner", "-loglevel", "error", "-y", *args)

    def test_sox_and_ffmpeg_files(self):
        source = "aevalsrc=0.9*sin(440*2*PI*t)+0.05*sin(3000*2*PI*t):s=8000:d=0.5"
        self.run_tool(SOX, "-R", "-n", "-r", "8000", "-e", "a-law", "sox-alaw.wav", "synth", "0.5", "sine", "440")
        self.run_tool(SOX, "-R", "-n", "-r", "8000", "-e", "mu-law", "sox-mulaw.wav", "synth", "0.5", "sine", "440")
        self.ffmpeg("-f", "lavfi", "-i", source, "-c:a", "pcm_alaw", "ff-alaw.wav")
        self.ffmpeg("-f", "lavfi", "-i", source, "-c:a", "pcm_mulaw", "ff-mulaw.wav")
        self.ffmpeg("-f", "lavfi", "-i", source, "-c:a", "pcm_alaw", "-rf64", "always", "ff-alaw-rf64.wav")
        self.assertEqual(self.read("sox-alaw.wav")[16:20], u32(18), "sox's layout has changed")
        self.assertIn(b"fact", self.read("sox-alaw.wav")[:80], "sox's layout has changed")
        self.assertIn(b"LIST", self.read("ff-alaw.wav")[:80], "ffmpeg's layout has changed")
        self.assertEqual(self.read("ff-alaw-rf64.wav")[:4], b"RF64", "ffmpeg's layout has changed")
        for name in ("sox-alaw", "sox-mulaw", "ff-alaw", "ff-mulaw", "ff-alaw-rf64"):
            with self.subTest(name):
                result = self.run_program(name + ".wav", timeout=TIMEOUT)
                self.assert_status(result, 0)
                coding = b"uLaw" if "mulaw" in name else b"aLaw"
                self.assertTrue(result.stdout.startswith(
                    BANNER + b"Input format:  WAVe %s 8000 Hz Mono\n" % coding), result)
                codes = self.run_tool(SOX, name + ".wav", "-t", "raw", "-") if "rf64" not in name else \
                    self.ffmpeg("-i", name + ".wav", "-c:a", "copy", "-f", "alaw", "-")
                self.assertGreater(len(codes), 3000)
                if "mulaw" in name:
                    want = bytes(bit_reverse(MULAW_TO_ALAW[c]) for c in codes)
                else:
                    # What sox itself makes of an A-law file as raw A-law.
                    want = self.run_tool(SOX, name + ".wav", "-t", "la", "-") if "rf64" not in name else \
                        bytes(bit_reverse(c) for c in codes)
                    self.assertEqual(want, bytes(bit_reverse(c) for c in codes))
                self.assertEqual(self.read(name + ".711"), want)
        # The RF64 file gives what the RIFF file of the same samples gives.
        self.assertEqual(self.read("ff-alaw-rf64.711"), self.read("ff-alaw.711"))


if __name__ == "__main__":
    unittest.main()
