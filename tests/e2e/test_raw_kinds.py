"""Raw kinds other than ISDN A-law: -t and the names that mean a kind, each
kind decoded as sox decodes it, WAVE to each kind as `sox -D` makes it,
raw to raw with codes carried or converted, and the classic conversion
left alone for ISDN A-law."""

import random
import shutil
import struct
import subprocess
import unittest

from orvane_e2e import BANNER, TempDirTestCase, alaw_to_wave_expected, bit_reverse, program_command, \
    published_g711_table, wave_bytes

SOX = shutil.which("sox")
NEEDS_SOX = unittest.skipUnless(SOX, "sox is not installed")
TIMEOUT = 20

# sox's names of the kinds, and the extension of each kind's default name.
SOX_TYPE = {"la": "la", "al": "al", "ul": "ul", "lu": "lu", "sln": "s16"}
DEFAULT_EXTENSION = {"la": ".711", "al": ".alaw", "ul": ".ulaw", "lu": ".lu", "sln": ".sln"}


def data_of(wave):
    """The samples of a WAVE file: the body of its data chunk."""
    at = wave.index(b"data")
    size = struct.unpack_from("<I", wave, at + 4)[0]
    return wave[at + 8:at + 8 + size]


class RawKindCase(TempDirTestCase):
    def sox_tone(self, name="tone.wav", seconds="1"):
        """A 16-bit mono 8000 Hz sweep that sox writes."""
        self.run_tool(SOX, "-n", "-r", "8000", "-b", "16", "-c", "1", name, "synth", seconds,
                      "sine", "200-3600", "vol", "0.9")
        return name

    def convert(self, *args):
        result = self.run_program(*args, "-s", timeout=TIMEOUT)
        self.assert_status(result, 0)
        return result


@NEEDS_SOX
class AgainstSox(RawKindCase):
    def test_each_kind_decoded(self):
        units = random.Random(31).randbytes(4001)
        for kind in ("al", "ul", "lu", "sln"):
            with self.subTest(kind=kind):
                self.write("in." + kind, units)
                self.convert("in." + kind, "-o", "ours.wav")
                self.run_tool(SOX, "-t", SOX_TYPE[kind], "-r", "8000", "-c", "1", "in." + kind,
                              "-b", "16", "-e", "signed", "theirs.wav")
                self.assertEqual(data_of(self.read("ours.wav")), data_of(self.read("theirs.wav")))

    def test_wave_to_each_kind_as_sox_without_dither(self):
        tone = self.sox_tone()
        for kind in ("al", "ul", "lu", "sln"):
            with self.subTest(kind=kind):
                self.convert(tone, "-t", kind)
                self.run_tool(SOX, "-D", tone, "-t", SOX_TYPE[kind], "theirs")
                self.assertEqual(self.read("tone" + DEFAULT_EXTENSION[kind]), self.read("theirs"))

    def test_sln_to_codes_as_sox(self):
        values = random.Random(7).randbytes(8000)
        self.write("in.sln", values)
        for kind in ("al", "ul", "lu"):
            with self.subTest(kind=kind):
                self.convert("in.sln", "-o", "out." + kind)
                self.run_tool(SOX, "-D", "-t", "s16", "-r", "8000", "-c", "1", "in.sln", "-t", SOX_TYPE[kind],
                              "theirs")
                self.assertEqual(self.read("out." + kind), self.read("theirs"))


class Names(RawKindCase):
    def test_output_kind_by_t_or_by_the_output_name(self):
        tone = self.write("t.wav", wave_bytes(struct.pack("<8h", 0, 1000, -1000, 8000, -8000, 32767, -32768, 5)))
        self.convert(tone, "-o", "a.ALAW")
        self.convert(tone, "-t", "al", "-o", "b.711")
        self.convert(tone, "-o", "c.mulaw")
        self.convert(tone, "-t", "UL")
        self.convert(tone, "-o", "d.ulw", "-t", "al")
        self.assertEqual(self.read("a.ALAW"), self.read("b.711"))
        self.assertEqual(self.read("c.mulaw"), self.read("t.ulaw"))
        self.assertEqual(self.read("d.ulw"), self.read("a.ALAW"))
        self.assertNotEqual(self.read("a.ALAW"), self.read("c.mulaw"))

    def test_default_output_names(self):
        tone = self.write("t.wav", wave_bytes(bytes(200)))
        for kind, extension in DEFAULT_EXTENSION.items():
            with self.subTest(kind=kind):
                self.convert(tone, "-t", kind)
                self.assertEqual(len(self.read("t" + extension)), 100 * (2 if kind == "sln" else 1))
        # A raw input of any kind becomes a .WAV file.
        self.write("r.ulaw", bytes(10))
        self.convert("r.ulaw")
        self.assertEqual(len(data_of(self.read("r.WAV"))), 20)

    def test_input_kind_by_name_and_t_overrides_it(self):
        codes = random.Random(3).randbytes(300)
        self.write("x.alaw", codes)
        self.write("x.711", codes)
        self.convert("x.alaw", "-t", "la", "-o", "isdn.wav")
        self.convert("x.711", "-o", "classic.wav")
        self.assertEqual(self.read("isdn.wav"), self.read("classic.wav"))
        self.assertEqual(self.read("classic.wav"), alaw_to_wave_expected(codes))
        # Without -t the name says standard-order A-law: the same codes
        # bit-reversed and decoded with -g give the same samples.
        self.convert("x.alaw", "-o", "named.wav")
        self.write("rev.711", bytes(bit_reverse(c) for c in codes))
        self.convert("rev.711", "-g", "-o", "g.wav")
        self.assertEqual(self.read("named.wav"), self.read("g.wav"))

    def test_other_extensions_keep_their_meaning(self):
        codes = random.Random(5).randbytes(100)
        for name in ("r.raw", "r.pcm", "r.bin"):
            with self.subTest(name=name):
                self.write(name, codes)
                self.convert(name, "-o", "out.wav")
                self.assertEqual(self.read("out.wav"), alaw_to_wave_expected(codes))
        self.convert("r.raw", "-o", "out.raw")
        self.assertEqual(self.read("out.raw"), alaw_to_wave_expected(codes))


class Stages(RawKindCase):
    def test_every_kind_but_la_takes_g711_stages_without_g(self):
        rng = random.Random(21)
        for rate in (8000, 11025, 44100, 48000):
            with self.subTest(rate=rate):
                samples = struct.pack("<%dh" % (rate // 10), *(rng.randint(-20000, 20000) for _ in range(rate // 10)))
                self.write("w.wav", wave_bytes(samples, rate=rate))
                self.convert("w.wav", "-g", "-o", "g.711")
                self.convert("w.wav", "-o", "plain.al")
                self.convert("w.wav", "-g", "-o", "g.al")
                self.assertEqual(self.read("plain.al"), self.read("g.al"))
                self.assertEqual(self.read("plain.al"), bytes(bit_reverse(c) for c in self.read("g.711")))
                self.convert("w.wav", "-t", "sln", "-o", "w.out")
                self.assertEqual(len(self.read("w.out")), 2 * len(self.read("g.711")))


class RawToRaw(RawKindCase):
    def test_carried_round_trips_are_lossless(self):
        codes = bytes(range(256)) * 3
        for first, second in (("la", "al"), ("al", "la"), ("ul", "lu"), ("lu", "ul")):
            with self.subTest(pair=(first, second)):
                self.write("a." + first, codes)
                self.convert("a." + first, "-o", "b." + second)
                self.convert("b." + second, "-o", "c." + first)
                self.assertEqual(self.read("c." + first), codes)
        self.write("msg.alaw", codes)
        self.convert("msg.alaw", "-o", "msg.la")
        self.assertEqual(self.read("msg.la"), bytes(bit_reverse(c) for c in codes))

    def test_between_the_laws_by_g711_tables(self):
        # ISDN A-law to mu-law: the standard's A-law 0xD5 and 0x55 (+8 and
        # -8) give mu-law 0xFE and 0x7E, 0xAA and 0x2A give 0x80 and 0x00.
        line = bytes(bit_reverse(c) for c in (0xD5, 0x55, 0xAA, 0x2A))
        self.write("rec.711", line)
        self.convert("rec.711", "-o", "rec.ulaw")
        self.assertEqual(self.read("rec.ulaw"), bytes([0xFE, 0x7E, 0x80, 0x00]))
        self.write("m.ul", bytes([0xFF, 0x7F, 0x00, 0x80]))
        self.convert("m.ul", "-o", "m.al")
        self.assertEqual(self.read("m.al"), bytes([0xD5, 0x55, 0x2A, 0xAA]))

    def test_every_code_between_the_laws_as_published(self):
        table3 = published_g711_table("g711-mu-law-to-a-law.md")
        table4 = published_g711_table("g711-a-law-to-mu-law.md")
        codes = bytes(range(256))
        self.write("all.al", codes)
        self.convert("all.al", "-o", "all.ul")
        self.assertEqual(self.read("all.ul"), bytes(table4))
        self.write("all.lu", codes)
        self.convert("all.lu", "-o", "all.la")
        self.assertEqual(self.read("all.la"), bytes(bit_reverse(table3[bit_reverse(c)]) for c in codes))

    def test_linear_units_and_an_odd_last_byte(self):
        self.write("v.sln", struct.pack("<3h", 0, 32767, -32768) + b"\x7f")
        result = self.run_program("v.sln", "-o", "v.al", timeout=TIMEOUT)
        self.assert_status(result, 0)
        self.assertTrue(result.stdout.endswith(b"100\r"), result)
        self.assertEqual(self.read("v.al"), bytes([0xD5, 0xAA, 0x2A]))
        self.convert("v.al", "-o", "w.sln")
        self.assertEqual(self.read("w.sln"), struct.pack("<3h", 8, 32256, -32256))


class BadKind(RawKindCase):
    def test_refused_before_anything_is_opened(self):
        for value in ("xx", "alaw", ""):
            with self.subTest(value=value):
                result = self.run_program("missing.711", "-t", value, "-o", "out.wav")
                self.assert_result(result, 1, BANNER,
                                   b"Wrong raw kind %s, must be la, al, ul, lu, sln or gsm\n\n" % value.encode())
                self.assertEqual(self.listing(), [])


def fact_samples(wave):
    at = wave.index(b"fact")
    return struct.unpack_from("<I", wave, at + 8)[0]


class G711Wave(RawKindCase):
    def test_carried_round_trips_are_lossless(self):
        codes = random.Random(11).randbytes(3000)
        for kind, coding in (("la", "a-law"), ("al", "a-law"), ("ul", "mu-law"), ("lu", "u-law")):
            with self.subTest(kind=kind):
                self.write("rec." + kind, codes)
                self.convert("-e", coding, "rec." + kind)
                wave = self.read("rec.WAV")
                self.assertEqual(struct.unpack_from("<H", wave, 20)[0], 6 if coding == "a-law" else 7)
                self.assertEqual(struct.unpack_from("<H", wave, 32)[0], 1)
                self.assertEqual(fact_samples(wave), len(codes))
                self.convert("rec.WAV", "-o", "back." + kind)
                self.assertEqual(self.read("back." + kind), codes)
        # The ISDN recording's own codes, bit-reversed, as the A-law WAVE.
        self.write("rec.711", codes)
        self.convert("-e", "a-law", "rec.711")
        self.assertEqual(data_of(self.read("rec.WAV")), bytes(bit_reverse(c) for c in codes))

    def test_q_is_ignored_and_e_checked_for_a_wave_input(self):
        codes = random.Random(12).randbytes(500)
        self.write("r.711", codes)
        self.convert("r.711", "-e", "MU-LAW", "-o", "a.wav")
        self.convert(r"r.711", "-q", "8", "-e", "mu-law", "-o", "b.wav")
        self.assertEqual(self.read("a.wav"), self.read("b.wav"))
        self.convert("a.wav", "-o", "c.711")
        self.convert("a.wav", "-e", "signed", "-o", "d.711")
        self.assertEqual(self.read("c.711"), self.read("d.711"))
        # signed and unsigned are today's PCM.
        self.convert("r.711", "-e", "unsigned", "-q", "16", "-o", "e.wav")
        self.convert("r.711", "-e", "signed", "-q", "8", "-o", "f.wav")
        self.assertEqual(self.read("e.wav"), alaw_to_wave_expected(codes))
        self.assertEqual(self.read("f.wav"), alaw_to_wave_expected(codes, bits=8))

    def test_bad_coding_refused_before_anything_is_opened(self):
        for value in ("alaw", "float", ""):
            with self.subTest(value=value):
                result = self.run_program("missing.711", "-e", value)
                self.assert_result(result, 1, BANNER, b"Wrong WAV coding %s, must be signed, unsigned, a-law, "
                                                      b"mu-law or u-law\n\n" % value.encode())
                self.assertEqual(self.listing(), [])

    @NEEDS_SOX
    def test_sox_reads_every_g711_wave_written(self):
        tone = self.sox_tone(seconds="0.5")
        self.convert(tone, "-t", "sln", "-o", "tone.sln")
        self.write("noise.711", random.Random(13).randbytes(4001))
        for kind in ("al", "ul", "lu"):
            self.write("noise." + kind, random.Random(14).randbytes(3001))
        sources = [("noise.711", "la", ("8", "11", "22", "44")), ("tone.sln", "sln", ("8", "11", "22", "44"))]
        sources += [("noise." + kind, kind, ("8", "11")) for kind in ("al", "ul", "lu")]
        for source, kind, rates in sources:
            for coding, sox_coding in (("a-law", b"A-law"), ("mu-law", b"u-law")):
                for rate in rates:
                    with self.subTest(source=source, coding=coding, rate=rate):
                        self.convert(source, "-e", coding, "-f", rate, "-o", "out.wav")
                        wave = self.read("out.wav")
                        info = self.run_tool(SOX, "--i", "out.wav")
                        self.assertIn(b"8-bit " + sox_coding, info)
                        samples = int(self.run_tool(SOX, "--i", "-s", "out.wav"))
                        self.assertEqual(samples, len(data_of(wave)))
                        self.assertEqual(fact_samples(wave), samples)
                        self.run_tool(SOX, "out.wav", "-t", "s16", "decoded")
                        self.assertEqual(len(self.read("decoded")), 2 * samples)
                        if rate == "8" and kind == "sln":
                            # Levels encoded as sox encodes them.
                            self.run_tool(SOX, "-D", tone, "-t", "al" if coding == "a-law" else "ul", "theirs")
                            self.assertEqual(data_of(wave), self.read("theirs"))
        # From a pipe of unknown length: "up to the end" in every size.
        completed = subprocess.run(program_command() + ["-", "-e", "a-law", "-o", "-"], cwd=self.dir,
                                   input=self.read("noise.711"), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   timeout=TIMEOUT)
        self.assertEqual(completed.returncode, 0, completed.stderr)
        self.assertEqual(fact_samples(completed.stdout), 0xFFFFFFFF)
        self.assertEqual(struct.unpack_from("<I", completed.stdout, 54)[0], 0xFFFFFFFF)
        self.write("unknown.wav", completed.stdout)
        self.run_tool(SOX, "unknown.wav", "-t", "s16", "decoded")
        self.assertEqual(len(self.read("decoded")), 2 * 4001)
        # Written to a pipe: the sizes and the count up front.
        result = self.run_program("noise.711", "-e", "u-law", "-o", "-", timeout=TIMEOUT)
        self.assert_status(result, 0)
        self.write("piped.wav", result.stdout)
        self.assertEqual(fact_samples(result.stdout), 4001)
        self.assertEqual(int(self.run_tool(SOX, "--i", "-s", "piped.wav")), 4001)


if __name__ == "__main__":
    unittest.main()
