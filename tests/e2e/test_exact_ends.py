"""Data of a size the writer could not know (0xFFFFFFFF in a file or a
pipe, 0 in a pipe) gives exactly the codes that its true size gives: no
repeated last frame, and no code at all from a stream with no frame. A file
cut short keeps the classic repeat; with -g every input gives
floor(N x 8000 / rate) codes from its N whole frames."""

import os
import random
import shutil
import struct
import subprocess
import unittest

from orvane_e2e import TempDirTestCase, program_command, riff, u32, wave_bytes, chunk, fmt_body

FFMPEG = shutil.which("ffmpeg")
TIMEOUT = 60
RATES = (8000, 11025, 22050, 44100, 16000, 48000)


def noise(count, seed):
    generator = random.Random(seed)
    return bytes(generator.randrange(256) for _ in range(count))


class ExactEnds(TempDirTestCase):
    def convert_file(self, image, *options):
        self.write("in.wav", image)
        result = self.run_program("in.wav", "-oout.711", *options, timeout=TIMEOUT)
        self.assert_status(result, 0)
        output = self.read("out.711")
        os.remove(self.path("out.711"))
        return output

    def convert_pipe(self, image, *options):
        completed = subprocess.run(program_command() + ["-", "-o", "-"] + list(options), cwd=self.dir,
                                   input=image, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
        self.assertEqual(completed.returncode, 0, completed.stderr)
        return completed.stdout

    def test_an_unknown_size_gives_what_the_true_size_gives(self):
        for rate in RATES:
            for channels, bits, format_tag in ((1, 16, 1), (2, 16, 1), (1, 8, 6), (2, 24, 1)):
                frame = channels * bits // 8
                for frames in (0, 11, 12, 999):
                    for extra in (0, 1) if frame > 1 else (0,):
                        samples = noise(frames * frame + extra, frames + rate)
                        true_size = wave_bytes(samples, rate, bits, channels, format_tag)
                        unknown = wave_bytes(samples, rate, bits, channels, format_tag, data_size=0xFFFFFFFF)
                        zero = wave_bytes(samples, rate, bits, channels, format_tag, data_size=0)
                        for options in ([], ["-g"]):
                            with self.subTest(rate=rate, channels=channels, bits=bits, frames=frames, extra=extra,
                                              options=options):
                                expected = self.convert_file(true_size, *options)
                                self.assertEqual(self.convert_file(unknown, *options), expected)
                                self.assertEqual(self.convert_pipe(unknown, *options), expected)
                                if frames or extra:
                                    self.assertEqual(self.convert_pipe(zero, *options), expected)
                                if frames == 0 and extra == 0:
                                    self.assertEqual(expected, b"")

    def test_with_g_every_input_gives_whole_frames_at_the_rate(self):
        for rate in RATES:
            for channels, bits, format_tag in ((1, 16, 1), (1, 8, 6), (2, 16, 1)):
                frame = channels * bits // 8
                frames = 1234
                samples = noise(frames * frame + (1 if frame > 1 else 0), rate)
                expected_count = frames * 8000 // rate
                images = {
                    "cut short": wave_bytes(samples, rate, bits, channels, format_tag, data_size=4 * len(samples)),
                    "unknown size": wave_bytes(samples, rate, bits, channels, format_tag, data_size=0xFFFFFFFF),
                    "partial frame": wave_bytes(samples, rate, bits, channels, format_tag),
                }
                for label, image in images.items():
                    with self.subTest(label, rate=rate, channels=channels, bits=bits):
                        self.assertEqual(len(self.convert_file(image, "-g")), expected_count)
                        self.assertEqual(len(self.convert_pipe(image, "-g")), expected_count)

    def test_a_file_cut_short_keeps_the_classic_repeat(self):
        # The first frame the file cannot give stands for the last one.
        samples = struct.pack("<3h", 1000, -2000, 3000)
        output = self.convert_file(wave_bytes(samples, data_size=10))
        self.assertEqual(len(output), 4)
        self.assertEqual(output[3], output[2])
        self.assertEqual(len(self.convert_file(wave_bytes(samples, data_size=10), "-g")), 3)

    def test_a_long_chunk_before_data_of_unknown_size(self):
        samples = noise(30001, 7)
        image = riff(chunk(b"JUNK", bytes(70000)), chunk(b"fmt ", fmt_body(1, 1, 8000, 16)),
                     b"data" + u32(0xFFFFFFFF) + samples)
        expected = self.convert_file(wave_bytes(samples))
        self.assertEqual(self.convert_pipe(image), expected)


@unittest.skipUnless(FFMPEG, "needs ffmpeg (scripts/install-deps installs it)")
class FfmpegThroughAPipe(TempDirTestCase):
    def ffmpeg(self, source, *output):
        command = [FFMPEG, "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source]
        completed = subprocess.run(command + list(output), cwd=self.dir, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, timeout=TIMEOUT)
        self.assertEqual(completed.returncode, 0, completed.stderr)
        return completed.stdout

    def orvane(self, data, *args):
        completed = subprocess.run(program_command() + list(args), cwd=self.dir, input=data,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
        self.assertEqual(completed.returncode, 0, completed.stderr)
        return completed.stdout

    def test_a_stream_with_no_frame_gives_no_code(self):
        for options in ([], ["-g"]):
            with self.subTest(options=options):
                empty = self.ffmpeg("anullsrc=r=8000:cl=mono", "-t", "0", "-f", "wav", "-")
                self.assertEqual(self.orvane(empty, "-", "-o", "-", *options), b"")

    def test_what_ffmpeg_pipes_converts_as_the_file_it_writes(self):
        for rate in RATES:
            for options in ([], ["-g"]):
                with self.subTest(rate=rate, options=options):
                    source = "sine=frequency=700:sample_rate=%d:duration=0.77" % rate
                    piped = self.ffmpeg(source, "-f", "wav", "-")
                    self.ffmpeg(source, "file.wav")
                    self.orvane(b"", "file.wav", "-ofile.711", *options)
                    self.assertEqual(self.orvane(piped, "-", "-o", "-", *options), self.read("file.711"))


if __name__ == "__main__":
    unittest.main()
