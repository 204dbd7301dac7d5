"""Inputs that can be read only once and audio on standard output: "-" and
"/dev/stdin" as the input, "-o -" and "-o /dev/stdout" as the output. A pipe
converts to the bytes the same file gives; when the audio goes to standard
output, every text goes to standard error; a WAVE header written to a pipe
holds its sizes up front, or "to the end" when they cannot be known, which
sox and ffmpeg read to the end."""

import os
import random
import shutil
import struct
import subprocess
import unittest
import wave

from orvane_e2e import (BANNER, Result, TempDirTestCase, alaw_info, alaw_to_wave_expected, chunk, fmt_body,
                        fold_crlf, on_windows_program, program_command, progress, riff, u32, wave_bytes)

SOX = shutil.which("sox")
FFPROBE = shutil.which("ffprobe")
TIMEOUT = 60

CODES = bytes(range(256)) * 300  # 76800: more than the 64 KiB read ahead, with every byte value


def noise(count, seed):
    generator = random.Random(seed)
    return bytes(generator.randrange(256) for _ in range(count))


def rf64_image(samples):
    """RF64 whose data chunk leaves its size to ds64."""
    ds64 = struct.pack("<QQQI", 0, len(samples), 0, 0)
    fmt = chunk(b"fmt ", fmt_body(1, 1, 8000, 16), pad=False)
    return b"RF64" + u32(0xFFFFFFFF) + b"WAVE" + chunk(b"ds64", ds64) + fmt + b"data" + u32(0xFFFFFFFF) + samples


def rf64_long_chunk(samples):
    """RF64 with a chunk past the read ahead between ds64 and the format."""
    ds64 = struct.pack("<QQQI", 0, len(samples), 0, 0)
    fmt = chunk(b"fmt ", fmt_body(1, 1, 11025, 16), pad=False)
    return (b"RF64" + u32(0xFFFFFFFF) + b"WAVE" + chunk(b"ds64", ds64) + chunk(b"JUNK", bytes(80000)) + fmt
            + b"data" + u32(0xFFFFFFFF) + samples)


def posix_names_only(test):
    """/dev/stdin and /dev/stdout are names a Windows program does not have."""
    return os.name != "posix" or on_windows_program()


class PipeCase(TempDirTestCase):
    def run_with_input(self, args, data, audio_on_stdout=False):
        """Runs the program with data on its standard input (a pipe); the
        console streams fold CR LF where the platform writes it, except for
        a standard output that carries audio."""
        command = program_command() + list(args)
        completed = subprocess.run(command, cwd=self.dir, input=data, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, timeout=TIMEOUT)
        out, err = completed.stdout, completed.stderr
        if fold_crlf():
            err = err.replace(b"\r\n", b"\n")
            if not audio_on_stdout:
                out = out.replace(b"\r\n", b"\n")
        return Result(command, out, err, completed.returncode)

    def from_file(self, data, *options):
        """The output and result of converting data as a file."""
        self.write("in.x", data)
        result = self.run_program("in.x", "-ofile.out", *options, timeout=TIMEOUT)
        output = self.read("file.out") if os.path.exists(self.path("file.out")) else None
        for name in ("in.x", "file.out"):
            if os.path.exists(self.path(name)):
                os.remove(self.path(name))
        return result, output


class PipeInput(PipeCase):
    def test_a_pipe_converts_as_the_same_file_does(self):
        samples = noise(6000, 1)
        long_samples = noise(2 * 40000, 2)  # past the read ahead
        cases = [
            ("WAVE", wave_bytes(samples)),
            ("WAVE longer than the read ahead", wave_bytes(long_samples)),
            ("WAVE at 16000 Hz", wave_bytes(samples, rate=16000)),
            ("WAVE with a chunk before the data", wave_bytes(samples, extra_chunks=chunk(b"LIST", b"INFOxyz"))),
            ("RF64", rf64_image(long_samples)),
            ("A-law", CODES),
            ("A-law shorter than the read ahead", CODES[:1000]),
            ("no bytes at all", b""),
            ("WAVE cut short", wave_bytes(samples, data_size=2 * len(samples))[:3001]),
            ("WAVE whose data size is 0xFFFFFFFF", wave_bytes(long_samples, data_size=0xFFFFFFFF)),
            ("WAVE at an unsupported rate", wave_bytes(samples, rate=9600)),
            ("MP3 frames", (b"\xff\xfb\x90\x64" + bytes(413)) * 3),
            # Chunks that reach past the read ahead are walked as they come.
            ("a 100 KB JUNK chunk before the format", riff(
                chunk(b"JUNK", bytes(100001)), chunk(b"fmt ", fmt_body(1, 2, 44100, 16)),
                chunk(b"data", samples))),
            ("a 200 KB LIST chunk between format and data", wave_bytes(
                samples, rate=22050, extra_chunks=chunk(b"LIST", b"INFO" + noise(200000, 5)))),
            ("a long chunk and a data size of 0xFFFFFFFF", wave_bytes(
                samples, extra_chunks=chunk(b"bext", bytes(70000)), data_size=0xFFFFFFFF)),
            ("RF64 with a long chunk before the format", rf64_long_chunk(long_samples)),
            ("an extensible format behind a long chunk", riff(
                chunk(b"iXML", b"<x/>" * 20000), chunk(b"fmt ", fmt_body(0xFFFE, 1, 8000, 8, extra=(
                    struct.pack("<HHI", 22, 8, 0) + struct.pack("<H", 7) + bytes(14)))),
                chunk(b"data", samples))),
        ]
        names = ["-"] if posix_names_only(self) else ["-", "/dev/stdin"]
        for label, data in cases:
            file_result, file_output = self.from_file(data)
            for name in names:
                with self.subTest(label, name=name):
                    result = self.run_with_input([name, "-opipe.out"], data)
                    output = self.read("pipe.out") if os.path.exists(self.path("pipe.out")) else None
                    self.assertEqual((result.status, result.stderr, output),
                                     (file_result.status, file_result.stderr.replace(b"in.x", name.encode()),
                                      file_output), result)
                    if output is not None:
                        os.remove(self.path("pipe.out"))

    def test_a_stream_that_ends_before_its_format_or_data_has_none(self):
        # Walked past the read ahead, a stream cannot be read again as A-law:
        # where the same bytes as a file are A-law (no format chunk inside
        # the file), through a pipe they are a WAVE without data, and the
        # output is never made.
        samples = noise(3000, 6)
        cases = [
            ("ends inside a long chunk before the format", True,
             riff(chunk(b"JUNK", bytes(90000)), chunk(b"fmt ", fmt_body()), chunk(b"data", samples))[:80000]),
            ("ends inside the format's fields", True,
             riff(chunk(b"JUNK", bytes(70000)), b"fmt \x10\0\0\0\1\0")),
            ("ends inside a long chunk after the format", False,
             wave_bytes(samples, extra_chunks=chunk(b"LIST", bytes(90000)))[:70000]),
            ("no data chunk at all", False, riff(chunk(b"fmt ", fmt_body()), chunk(b"LIST", bytes(90000)))),
        ]
        for label, alaw_as_file, data in cases:
            with self.subTest(label):
                file_result, file_output = self.from_file(data)
                self.assert_status(file_result, 0 if alaw_as_file else 1)
                self.assertEqual(file_output is not None, alaw_as_file)
                result = self.run_with_input(["-", "-opipe.out"], data)
                self.assert_result(result, 1, BANNER, b"Cannot find wave data in -\n")
                self.assertFalse(os.path.exists(self.path("pipe.out")))

    def test_a_data_size_of_0_through_a_pipe_runs_to_the_end(self):
        # What a writer that cannot go back to its header leaves: as a file
        # the recording is empty, through a pipe it is the samples that come.
        samples = noise(3000, 3)
        _, empty = self.from_file(wave_bytes(samples, data_size=0))
        self.assertEqual(empty, b"")
        _, to_the_end = self.from_file(wave_bytes(samples, data_size=0xFFFFFFFF))
        result = self.run_with_input(["-", "-opipe.out"], wave_bytes(samples, data_size=0))
        self.assert_status(result, 0)
        self.assertEqual(self.read("pipe.out"), to_the_end)
        self.assertGreater(len(to_the_end), 1000)
        # with nothing behind the header, it is the empty recording still
        result = self.run_with_input(["-", "-opipe.out"], wave_bytes(b"", data_size=0))
        self.assert_status(result, 0)
        self.assertEqual(self.read("pipe.out"), b"")

    def test_a_fifo_is_read_ahead_as_well(self):
        if posix_names_only(self):
            self.skipTest("needs a FIFO, which a Windows program does not see as such")
        samples = noise(4000, 4)
        fifo = self.path("in.wav")
        os.mkfifo(fifo)
        process = subprocess.Popen(program_command() + ["in.wav"], cwd=self.dir, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        with open(fifo, "wb") as handle:
            handle.write(wave_bytes(samples))
        out, err = process.communicate(timeout=TIMEOUT)
        os.remove(fifo)
        _, expected = self.from_file(wave_bytes(samples))
        self.assertEqual((process.returncode, err), (0, b""))
        self.assertEqual(self.read("in.711"), expected)


    def test_a_fifo_as_its_own_output_is_refused(self):
        # Written and read by one run, it would wait for itself for ever.
        if posix_names_only(self):
            self.skipTest("needs a FIFO, which a Windows program does not see as such")
        os.mkfifo(self.path("in.711"))
        process = subprocess.Popen(program_command() + ["in.711", "-oin.711"], cwd=self.dir,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        with open(self.path("in.711"), "wb") as handle:
            handle.write(CODES[:100])
        out, err = process.communicate(timeout=TIMEOUT)
        self.assertEqual((process.returncode, out, err),
                         (1, BANNER, b"Input and output are the same file: in.711\n"))


class StandardOutput(PipeCase):
    def assert_audio_on_stdout(self, result, expected_output, texts):
        self.assertEqual((result.status, result.stdout, result.stderr), (0, expected_output, texts), result)

    def test_wave_to_alaw(self):
        image = wave_bytes(noise(5000, 5))
        file_result, expected = self.from_file(image)
        self.write("in.wav", image)
        self.assert_audio_on_stdout(self.run_with_input(["in.wav", "-o", "-"], b"", True), expected,
                                    file_result.stdout)
        # "-" alone: from standard input to standard output
        self.assert_audio_on_stdout(self.run_with_input(["-"], image, True), expected, file_result.stdout)

    def test_alaw_to_wave_of_known_size(self):
        # The header is written once, with the sizes the codes give at the rate.
        self.write("in.711", CODES[:5000])
        for options in ([], ["-f44"], ["-f11", "-q8"]):
            with self.subTest(options=options):
                file_result, expected = self.from_file(CODES[:5000], *options)
                self.write("in.711", CODES[:5000])
                result = self.run_with_input(["in.711", "-o-"] + options, b"", True)
                self.assert_audio_on_stdout(result, expected, file_result.stdout)

    def test_names_of_standard_output(self):
        if posix_names_only(self):
            self.skipTest("/dev/stdout and a shared file need a POSIX program")
        self.write("in.711", CODES[:3000])
        expected = alaw_to_wave_expected(CODES[:3000])
        result = self.run_with_input(["in.711", "-o/dev/stdout"], b"", True)
        self.assertEqual((result.status, result.stdout), (0, expected), result)
        self.assertTrue(result.stderr.startswith(BANNER + alaw_info(16, 8000)), result)
        # standard output redirected to the very file that -o names
        with open(self.path("out.wav"), "wb") as handle:
            completed = subprocess.run(program_command() + ["in.711", "-oout.wav"], cwd=self.dir, stdout=handle,
                                       stderr=subprocess.PIPE, timeout=TIMEOUT)
        self.assertEqual(completed.returncode, 0, completed.stderr)
        self.assertTrue(completed.stderr.startswith(BANNER), completed.stderr)
        self.assertEqual(self.read("out.wav"), expected)
        # the same through the default output name: "orvane in.711 > in.WAV"
        with open(self.path("in.WAV"), "wb") as handle:
            completed = subprocess.run(program_command() + ["in.711"], cwd=self.dir, stdout=handle,
                                       stderr=subprocess.PIPE, timeout=TIMEOUT)
        self.assertEqual(completed.returncode, 0, completed.stderr)
        self.assertTrue(completed.stderr.startswith(BANNER), completed.stderr)
        self.assertEqual(self.read("in.WAV"), expected)

    def test_texts_of_a_run_that_ends_early_stay_off_standard_output(self):
        # The audio's place is known from every argument before the banner:
        # an argument that ends the run before "-o -", or a "-" input with a
        # refused value, leaves standard output empty.
        self.write("rec.711", CODES[:100])
        rows = [
            (["rec.711", "-f99", "-o", "-"], 1, b"Wrong sample frequency value 99\n\n"),
            (["-q3", "-", "-o", "-"], 1, b"Wrong quantisize value 3\n\n"),
            (["-", "-q3"], 1, b"Wrong quantisize value 3\n\n"),
            (["-f7", "-"], 1, b"Wrong sample frequency value 7\n\n"),
            (["rec.711", "other.711", "-o-"], 1, b"More than one input filename\n\n"),
            (["-s", "rec.711", "-q9", "-o-"], 1, b""),
        ]
        for args, status, message in rows:
            with self.subTest(args=args):
                result = self.run_with_input(args, CODES[:100], True)
                self.assert_result(result, status, b"", BANNER + message)
        # the usage asked for with the audio bound for standard output
        result = self.run_with_input(["-h", "-o-"], b"", True)
        self.assertEqual((result.status, result.stdout), (0, b""), result)
        self.assertTrue(result.stderr.startswith(BANNER + b"Convert ISDN aLaw"), result)

    def test_standard_output_is_never_rewound(self):
        # "-o -" appended to a file that holds something already: the header
        # is written once, with its sizes up front, after what was there.
        if posix_names_only(self):
            self.skipTest("appending to standard output needs a POSIX program")
        self.write("in.711", CODES[:5000])
        file_result, expected = self.from_file(CODES[:5000], "-f44")
        self.write("in.711", CODES[:5000])
        self.write("all.wav", b"before")
        with open(self.path("all.wav"), "ab") as handle:
            completed = subprocess.run(program_command() + ["in.711", "-f44", "-o", "-"], cwd=self.dir,
                                       stdout=handle, stderr=subprocess.PIPE, timeout=TIMEOUT)
        self.assertEqual(completed.returncode, 0, completed.stderr)
        self.assertEqual(self.read("all.wav"), b"before" + expected)

    def run_into_handle(self, handle, args, data):
        completed = subprocess.run(program_command() + args, cwd=self.dir, input=data, stdout=handle,
                                   stderr=subprocess.PIPE, timeout=TIMEOUT)
        self.assertEqual(completed.returncode, 0, completed.stderr)

    def test_a_regular_file_as_standard_output_gets_true_sizes(self):
        # "cat rec.711 | orvane - > rec.wav": the header is written again at
        # the end, where it began, even behind what was written before us;
        # sox and Python's wave module read the true length.
        if posix_names_only(self):
            self.skipTest("a regular file as standard output needs a POSIX program")
        codes = CODES[:30001]
        for options, rate, bits in (([], 8000, 16), (["-q8", "-f22"], 22050, 8), (["-f44", "-g"], 44100, 16)):
            with self.subTest(options=options):
                _, expected = self.from_file(codes, *options)
                for before in (b"", b"held by the shell "):
                    with open(self.path("out.wav"), "wb") as handle:
                        handle.write(before)
                        handle.flush()
                        self.run_into_handle(handle, ["-"] + options, codes)
                    self.assertEqual(self.read("out.wav"), before + expected)
                self.write("out.wav", expected)
                with wave.open(self.path("out.wav"), "rb") as reader:
                    frames = reader.getnframes()
                    self.assertEqual((reader.getframerate(), reader.getsampwidth()), (rate, bits // 8))
                self.assertEqual(frames, (len(expected) - 44) // (bits // 8))
                if SOX:
                    soxi = subprocess.run([SOX, "--i", "-s", self.path("out.wav")], stdout=subprocess.PIPE,
                                          stderr=subprocess.PIPE, timeout=TIMEOUT)
                    self.assertEqual(int(soxi.stdout), frames, soxi.stderr)

    def test_an_appended_standard_output_keeps_what_it_held(self):
        # Appending cannot go back: the header keeps its sizes "to the end"
        # and everything before it stays.
        if posix_names_only(self):
            self.skipTest("appending to standard output needs a POSIX program")
        codes = CODES[:3000]
        expected = bytearray(alaw_to_wave_expected(codes))
        struct.pack_into("<I", expected, 4, 0xFFFFFFFF)
        struct.pack_into("<I", expected, 40, 0xFFFFFFFF)
        self.write("all.wav", b"kept")
        with open(self.path("all.wav"), "ab") as handle:
            self.run_into_handle(handle, ["-"], codes)
        self.assertEqual(self.read("all.wav"), b"kept" + bytes(expected))

    def unknown_size_output(self, codes, *options):
        result = self.run_with_input(["-", "-o", "-"] + list(options), codes, True)
        bits = 8 if "-q8" in options else 16
        rate = 22050 if "-f22" in options else 8000
        self.assertEqual((result.status, result.stderr), (0, BANNER + alaw_info(bits, rate) + progress([0])), result)
        return result.stdout

    def test_alaw_of_unknown_size_gets_the_largest_sizes(self):
        for options in ([], ["-q8"], ["-f22"]):
            with self.subTest(options=options):
                output = self.unknown_size_output(CODES, *options)
                expected = bytearray(alaw_to_wave_expected(CODES, 8 if "-q8" in options else 16,
                                                           22050 if "-f22" in options else 8000))
                struct.pack_into("<I", expected, 4, 0xFFFFFFFF)
                struct.pack_into("<I", expected, 40, 0xFFFFFFFF)
                self.assertEqual(output, bytes(expected))

    @unittest.skipUnless(SOX and FFPROBE, "needs sox and ffprobe (scripts/install-deps installs them)")
    def test_sox_and_ffprobe_read_an_unknown_size_to_the_end(self):
        for options, samples in (([], len(CODES)), (["-q8", "-f22"], len(CODES) // 4 * 11)):
            with self.subTest(options=options):
                self.write("unknown.wav", self.unknown_size_output(CODES, *options))
                bytes_per_sample = 1 if "-q8" in options else 2
                with open(self.path("unknown.wav"), "rb") as handle:
                    stat = subprocess.run([SOX, "-t", "wav", "-", "-n", "stat"], stdin=handle,
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
                self.assertEqual(stat.returncode, 0, stat.stderr)
                read = [line.split(b":")[1] for line in stat.stderr.splitlines() if line.startswith(b"Samples read:")]
                self.assertEqual([int(value) for value in read], [samples], stat.stderr)
                with open(self.path("unknown.wav"), "rb") as handle:
                    probe = subprocess.run([FFPROBE, "-v", "error", "-show_entries", "packet=size", "-of", "csv=p=0",
                                            "-i", "-"], stdin=handle, stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE, timeout=TIMEOUT)
                self.assertEqual(probe.returncode, 0, probe.stderr)
                sizes = [int(line) for line in probe.stdout.split()]
                self.assertEqual(sum(sizes), samples * bytes_per_sample)


if __name__ == "__main__":
    unittest.main()
