"""GSM 6.10 against sox, which decodes and encodes it with the same
library (Debian's libgsm): WAV49 voicemail that sox writes converts to the
A-law sox makes of it, and every way as the 16-bit PCM it decodes to; GSM
WAVE files of another rate or channel count are refused as before; raw
.gsm files decode to sox's samples, and WAVE files encode to sox's frames,
byte for byte. A build without libgsm (ORVANE_GSM=0, the Windows one)
refuses GSM."""

import os
import shutil
import struct
import subprocess
import unittest

from orvane_e2e import BANNER, TempDirTestCase, program_command, wave_bytes

SOX = shutil.which("sox")
NEEDS_SOX = unittest.skipUnless(SOX, "sox is not on PATH (Debian's package sox; scripts/install-deps installs it)")
GSM_BUILD = os.environ.get("ORVANE_GSM") == "1"
NEEDS_GSM = unittest.skipUnless(GSM_BUILD, "a build without libgsm")
TIMEOUT = 60

GSM_INFO = b"Input format:  WAVe GSM 8000 Hz Mono\nOutput format: aLaw 8000 Hz Mono\n\n"
FORMAT_49 = b"Cannot convert wave format 49.\n\n"
NOT_IN_BUILD = b"GSM is not in this build of the program.\n\n"


def chunks(image):
    """The chunks of a RIFF/WAVE image: tag -> (offset of the body, body)."""
    found = {}
    position = 12
    while position + 8 <= len(image):
        tag = image[position:position + 4]
        size = struct.unpack_from("<I", image, position + 4)[0]
        found.setdefault(tag, (position + 8, image[position + 8:position + 8 + size]))
        position += 8 + size + (size & 1)
    return found


def rebuilt(image, data=None, fact=None):
    """The sox file's format chunk, a fact chunk with the given count (none
    for None), and the given data (its own by default)."""
    parts = chunks(image)
    fmt = parts[b"fmt "][1]
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    if fact is not None:
        body += b"fact" + struct.pack("<II", 4, fact)
    if data is None:
        data = parts[b"data"][1]
    body += b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


class GsmCase(TempDirTestCase):
    def sox(self, *args):
        return self.run_tool(SOX, *args, timeout=TIMEOUT)

    def voicemail(self, name="vm.wav", seconds="1.0137", rate="8000"):
        """A WAV49 file as sox writes it (its last block padded); returns its
        sample count as its fact chunk gives it."""
        self.sox("-R", "-n", "-r", rate, "-c", "1", "-e", "gsm-full-rate", name,
                 "synth", seconds, "sine", "200-3000", "sine", "440", "remix", "-", "vol", "0.7")
        parts = chunks(self.read(name))
        self.assertEqual(struct.unpack_from("<H", parts[b"fmt "][1], 0)[0], 0x31)
        return struct.unpack("<I", parts[b"fact"][1][:4])[0]

    def convert(self, *args, **kwargs):
        result = self.run_program(*args, timeout=TIMEOUT, **kwargs)
        self.assert_status(result, 0)
        self.assertEqual(result.stderr, b"")
        return result


@NEEDS_SOX
@NEEDS_GSM
class Wav49Input(GsmCase):
    def test_g711_alaw_is_what_sox_makes_up_to_the_fact_count(self):
        samples = self.voicemail()
        blocks = len(chunks(self.read("vm.wav"))[b"data"][1]) // 65
        self.assertLess(samples, blocks * 320)  # the last block is padded
        result = self.convert("vm.wav", "-g", "-o", "out.la")
        self.assertTrue(result.stdout.startswith(BANNER + GSM_INFO + b"  0% converted.\r"), result)
        self.assertTrue(result.stdout.endswith(b"100\r"), result)
        theirs = self.sox("-D", "vm.wav", "-t", "la", "-")
        self.assertEqual(len(theirs), blocks * 320)
        self.assertEqual(self.read("out.la"), theirs[:samples])

    def test_every_way_like_the_16_bit_pcm_it_decodes_to(self):
        samples = self.voicemail()
        self.sox("-D", "vm.wav", "-e", "signed-integer", "-b", "16", "pcm.wav", "trim", "0", "%ds" % samples)
        for options in ([], ["-g"], ["-q8", "-f44"]):
            with self.subTest(options=options):
                self.convert("vm.wav", *options, "-o", "from-gsm.711")
                self.convert("pcm.wav", *options, "-o", "from-pcm.711")
                self.assertEqual(len(self.read("from-gsm.711")), samples)
                self.assertEqual(self.read("from-gsm.711"), self.read("from-pcm.711"))
        # The default output name, as for any WAVE input.
        self.convert("vm.wav")
        self.assertEqual(self.read("vm.711"), self.read("from-pcm.711"))

    def test_from_a_pipe(self):
        self.voicemail()
        self.convert("vm.wav", "-g", "-o", "file.la")
        with open(self.path("vm.wav"), "rb") as stdin:
            self.convert("-", "-g", "-o", "pipe.la", stdin=stdin)
        self.assertEqual(self.read("pipe.la"), self.read("file.la"))

    def test_whole_blocks_and_the_fact_count(self):
        samples = self.voicemail()
        image = self.read("vm.wav")
        data = chunks(image)[b"data"][1]
        blocks = len(data) // 65
        self.convert("vm.wav", "-g", "-o", "whole.la")
        every_block = self.read("whole.la")
        self.write("all.wav", rebuilt(image))
        self.convert("all.wav", "-g", "-o", "all.la")
        all_samples = self.read("all.la")
        self.assertEqual(len(all_samples), blocks * 320)
        self.assertEqual(all_samples[:samples], every_block)
        cases = [
            # (label, file, samples)
            ("sox's own fact count", rebuilt(image, fact=samples), samples),
            ("a part of a block behind the last is ignored", rebuilt(image, data + data[:64]), blocks * 320),
            ("a fact count beyond the data gives the whole blocks", rebuilt(image, fact=blocks * 320 + 1000),
             blocks * 320),
            ("a fact count of 0", rebuilt(image, fact=0), 0),
            ("a data chunk that claims more than the file holds", rebuilt(image, fact=samples)[:-30],
             (blocks - 1) * 320),
        ]
        for label, content, count in cases:
            with self.subTest(label):
                self.write("case.wav", content)
                self.convert("case.wav", "-g", "-o", "case.la")
                self.assertEqual(self.read("case.la"), all_samples[:count])

    def test_other_rates_and_channel_counts_are_refused_as_before(self):
        self.voicemail("vm16.wav", rate="16000")
        self.voicemail("vm.wav")
        image = self.read("vm.wav")
        fmt = chunks(image)[b"fmt "][0]
        stereo = bytearray(image)
        struct.pack_into("<H", stereo, fmt + 2, 2)
        block_64 = bytearray(image)
        struct.pack_into("<H", block_64, fmt + 12, 64)
        self.write("stereo.wav", bytes(stereo))
        self.write("block64.wav", bytes(block_64))
        for name in ("vm16.wav", "stereo.wav", "block64.wav"):
            with self.subTest(name):
                result = self.run_program(name, timeout=TIMEOUT)
                self.assertEqual((result.status, result.stdout, result.stderr), (1, BANNER, FORMAT_49), result)
                self.assertFalse(os.path.exists(self.path(name[:-4] + ".711")))


@NEEDS_SOX
@NEEDS_GSM
class RawGsm(GsmCase):
    def speech_like(self, name, seconds, *format_options):
        self.sox("-R", "-n", "-r", "8000", "-c", "1", *format_options, name,
                 "synth", seconds, "sine", "200-3000", "sine", "440", "remix", "-", "vol", "0.7")

    def test_wave_to_gsm_is_what_sox_makes(self):
        # whole frames; a last part-frame, padded with silence; a single
        # sample; no samples at all
        for seconds in ("1", "1.0137", "0.000125", None):
            with self.subTest(seconds=seconds):
                if seconds is None:
                    self.write("in.wav", wave_bytes(b""))
                else:
                    self.speech_like("in.wav", seconds, "-b", "16")
                theirs = self.sox("-D", "in.wav", "-t", "gsm", "-")
                self.assertEqual(len(theirs) % 33, 0)
                result = self.convert("in.wav", "-o", "out.gsm")
                self.assertTrue(result.stdout.startswith(
                    BANNER + b"Input format:  WAVe 16-Bit 8000 Hz Mono\nOutput format: GSM 8000 Hz Mono\n\n"),
                    result)
                self.assertEqual(self.read("out.gsm"), theirs)
                # -t gsm, in either case, and the default name it gives
                self.convert("in.wav", "-t", "GSM")
                self.assertEqual(self.read("in.gsm"), theirs)
                result = self.run_program("in.wav", "-t", "gsm", "-o", "-", timeout=TIMEOUT)
                self.assert_status(result, 0)
                self.assertEqual(result.stdout, theirs)

    def test_every_wave_goes_to_gsm_through_the_g711_stages(self):
        # A 44100 Hz stereo file becomes the 8000 Hz values that -g gives
        # for A-law, a frame for every 160 of them.
        self.sox("-R", "-n", "-r", "44100", "-c", "2", "-b", "16", "in.wav", "synth", "0.5",
                 "sine", "300", "sine", "700", "vol", "0.5")
        self.convert("in.wav", "-g", "-o", "values.la")
        values = len(self.read("values.la"))
        self.convert("in.wav", "-o", "out.gsm")
        self.assertEqual(len(self.read("out.gsm")), (values + 159) // 160 * 33)
        # and it sounds like the file: sox decodes it to the A-law that the
        # program made, within GSM's loss
        decoded = self.sox("-t", "gsm", "out.gsm", "-t", "s16", "-")
        levels = struct.unpack("<%dh" % (len(decoded) // 2), decoded)
        loud = sum(1 for v in levels[400:values] if abs(v) > 2000)
        self.assertGreater(loud, (values - 400) // 3)

    def test_gsm_to_wave_is_sox_decoding(self):
        self.speech_like("in.gsm", "1.0137")
        theirs = "theirs.wav"
        self.sox("-D", "-t", "gsm", "in.gsm", "-e", "signed-integer", "-b", "16", theirs)
        result = self.convert("in.gsm")
        self.assertTrue(result.stdout.startswith(
            BANNER + b"Input format:  GSM 8000 Hz Mono\nOutput format: WAVe 16-Bit 8000 Hz Mono\n\n"), result)
        self.assertEqual(self.read("in.WAV"), self.read(theirs))
        # by -t, whatever the name, and from a pipe
        shutil.copy(self.path("in.gsm"), self.path("prompt.raw"))
        self.convert("-t", "gsm", "prompt.raw", "-o", "named.wav")
        self.assertEqual(self.read("named.wav"), self.read(theirs))
        with open(self.path("in.gsm"), "rb") as stdin:
            self.convert("-t", "gsm", "-", "-o", "pipe.wav", stdin=stdin)
        self.assertEqual(self.read("pipe.wav"), self.read(theirs))
        # other widths and rates: as many samples as the rate gives
        self.convert("in.gsm", "-q8", "-f22", "-o", "22.wav")
        frames = len(self.read("in.gsm")) // 33
        self.assertEqual(self.sox("22.wav", "-t", "u8", "-").__len__(), frames * 160 * 22050 // 8000)

    def test_raw_to_raw_by_the_output_name(self):
        # GSM to 16-bit linear is sox's decoding, and linear to GSM sox's
        # encoding; a last part-frame of 100 samples is padded.
        self.speech_like("in.gsm", "0.5")
        theirs = self.sox("-t", "gsm", "in.gsm", "-t", "s16", "-")
        self.convert("in.gsm", "-o", "out.sln")
        self.assertEqual(self.read("out.sln"), theirs)
        self.write("in.sln", theirs[:-120])
        self.convert("in.sln", "-o", "back.gsm")
        self.assertEqual(self.read("back.gsm"),
                         self.sox("-t", "s16", "-r", "8000", "-c", "1", "in.sln", "-t", "gsm", "-"))
        # The same from pipes, whose length is not known ahead (units of two
        # bytes once counted the steps of such an input as 0 and stopped).
        for args, data, output, expected in (
                (["-t", "gsm", "-", "-o", "pipe.sln"], self.read("in.gsm"), "pipe.sln", theirs),
                (["-t", "sln", "-", "-o", "pipe.gsm"], self.read("in.sln"), "pipe.gsm", self.read("back.gsm"))):
            with self.subTest(args=args):
                completed = subprocess.run(program_command() + args, cwd=self.dir, input=data,
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
                self.assertEqual(completed.returncode, 0, completed.stderr)
                self.assertEqual(self.read(output), expected)

    def test_broken_and_cut_frames(self):
        self.speech_like("in.gsm", "0.2")
        frames = self.read("in.gsm")
        self.assertEqual(len(frames), 10 * 33)
        # A frame libgsm refuses (its signature is not 0xD) becomes silence
        # and leaves the decoder as it was: the frames behind it decode as
        # if it had not been there.
        broken = bytearray(frames)
        broken[3 * 33] = 0x20 | (broken[3 * 33] & 0x0F)
        self.write("without.gsm", frames[:3 * 33] + frames[4 * 33:])
        self.convert("without.gsm", "-o", "without.wav")
        samples = self.read("without.wav")[44:]
        expected = samples[:3 * 320] + bytes(320) + samples[3 * 320:]
        for label, content in (("broken", bytes(broken)), ("broken and cut", bytes(broken) + frames[:32])):
            with self.subTest(label):
                self.write("case.gsm", content)
                self.convert("case.gsm", "-o", "case.wav")
                self.assertEqual(self.read("case.wav")[44:], expected)
        self.write("cut.gsm", frames[:20])
        self.convert("cut.gsm", "-o", "cut.wav")
        self.assertEqual(self.read("cut.wav")[40:], struct.pack("<I", 0))


@unittest.skipIf(GSM_BUILD, "a build with libgsm")
class WithoutGsm(TempDirTestCase):
    def test_a_gsm_wave_gets_the_format_message(self):
        # The first block of a WAV49 file that sox wrote.
        fmt = struct.pack("<HHIIHHHH", 0x31, 1, 8000, 1625, 65, 0, 2, 320)
        body = b"WAVEfmt " + struct.pack("<I", len(fmt)) + fmt + b"fact" + struct.pack("<II", 4, 320)
        body += b"data" + struct.pack("<I", 65) + bytes(65) + b"\0"
        self.write("vm.wav", b"RIFF" + struct.pack("<I", len(body)) + body)
        result = self.run_program("vm.wav", timeout=TIMEOUT)
        self.assertEqual((result.status, result.stdout, result.stderr), (1, BANNER, FORMAT_49), result)
        self.assertFalse(os.path.exists(self.path("vm.711")))

    def test_raw_gsm_is_refused(self):
        self.write("prompt.gsm", bytes([0xD0]) * 330)
        self.write("in.wav", struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + 4, b"WAVE", b"fmt ", 16, 1, 1, 8000,
                                         16000, 2, 16, b"data", 4) + bytes(4))
        for args in (["prompt.gsm"], ["-t", "gsm", "prompt.raw"], ["in.wav", "-t", "gsm"], ["in.wav", "-o", "x.GSM"]):
            with self.subTest(args=args):
                if args[-1] == "prompt.raw":
                    shutil.copy(self.path("prompt.gsm"), self.path("prompt.raw"))
                result = self.run_program(*args, timeout=TIMEOUT)
                self.assertEqual((result.status, result.stdout, result.stderr), (1, BANNER, NOT_IN_BUILD), result)
        self.assertEqual(sorted(os.listdir(self.dir)), ["in.wav", "prompt.gsm", "prompt.raw"])
