"""Outputs appear whole or not at all: a regular file is written under a
temporary name beside it (a dot, the output's name, a dot and six letters)
and renamed over the output only once it is complete. A write that fails or
a run that is stopped keeps an earlier file of the name as it was and leaves
no temporary file; what is not a regular file is written in place."""

import os
import signal
import stat
import subprocess
import sys
import threading
import time
import unittest

from orvane_e2e import (BANNER, Result, TempDirTestCase, alaw_info, alaw_progress, alaw_to_wave_expected,
                        fold_crlf, on_windows_program, program_command, progress, wave_bytes, wave_info)

CODES = bytes(range(256)) * 40
EARLIER = b"an earlier conversion that must survive\n" * 50
TIMEOUT = 120


def posix_program():
    return os.name == "posix" and not on_windows_program()


class WholeOutputCase(TempDirTestCase):
    def temporaries(self):
        """Every entry under the folder that a run may have left under a
        temporary name: a dot first."""
        return [name for name in self.listing() if os.path.basename(name).startswith(".")]

    def start(self, args, stdin=subprocess.DEVNULL, preexec=None):
        command = program_command() + list(args)
        process = subprocess.Popen(command, cwd=self.dir, stdin=stdin, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, preexec_fn=preexec)
        return command, process

    def finish(self, command, process):
        out, err = process.communicate(timeout=TIMEOUT)
        if fold_crlf():
            out, err = out.replace(b"\r\n", b"\n"), err.replace(b"\r\n", b"\n")
        return Result(command, out, err, process.returncode)

    def run_with_limit(self, args, limit):
        """A run whose files may not grow past limit bytes, with SIGXFSZ as
        a shell leaves it (ending the process unless the program ignores it).
        A Windows program under Wine has no say over a POSIX signal: for it
        SIGXFSZ is ignored from the start, and Wine reports the failed write."""
        disposition = signal.SIG_IGN if on_windows_program() else signal.SIG_DFL

        def preexec():
            import resource
            signal.signal(signal.SIGXFSZ, disposition)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        return self.finish(*self.start(args, preexec=preexec if os.name == "posix" else None))


class WriteFailures(WholeOutputCase):
    @unittest.skipUnless(os.name == "posix", "needs a file-size limit")
    def test_a_file_size_limit_keeps_the_earlier_file(self):
        self.write("a.711", os.urandom(3 << 20))  # past the large buffers and the writer's thread
        self.write("short.711", CODES)
        self.write("w.wav", wave_bytes(os.urandom(3 << 20), rate=44100, channels=2))
        cases = [
            (["a.711"], 100000, BANNER + alaw_info(16, 8000)),
            (["a.711", "-f44", "-q8"], 2 << 20, BANNER + alaw_info(8, 44100)),
            (["short.711"], 5000, BANNER + alaw_info(16, 8000)),  # fails at the close
            (["w.wav"], 20000, BANNER + wave_info(16, 44100, b"Stereo")),
        ]
        for args, limit, shown in cases:
            for earlier in (EARLIER, None):
                with self.subTest(args=args, earlier=earlier is not None):
                    if earlier is not None:
                        self.write("keep.out", earlier)
                        os.chmod(self.path("keep.out"), 0o640)
                    elif os.path.exists(self.path("keep.out")):
                        os.remove(self.path("keep.out"))
                    before = self.listing()
                    result = self.run_with_limit(args + ["-okeep.out"], limit)
                    self.assertEqual((result.status, result.stderr), (1, b"Error writing keep.out\n"), result)
                    self.assertTrue(result.stdout.startswith(shown), result)
                    self.assertEqual(self.listing(), before)
                    if earlier is not None:
                        self.assertEqual(self.read("keep.out"), earlier)
                        self.assertEqual(stat.S_IMODE(os.stat(self.path("keep.out")).st_mode), 0o640)


@unittest.skipUnless(posix_program(), "signals are POSIX's")
class Interruptions(WholeOutputCase):
    """A run stopped while it writes: its input comes through a pipe that
    stays open, so the signal finds it in the middle of the conversion."""

    def stop_midway(self, data, output, signal_number, ignored=False):
        def preexec():
            if ignored:
                signal.signal(signal_number, signal.SIG_IGN)
        command, process = self.start(["-", "-o" + output], stdin=subprocess.PIPE, preexec=preexec)
        feeder = threading.Thread(target=self.feed, args=(process.stdin, data), daemon=True)
        feeder.start()
        prefix = "." + output + "."
        for _ in range(3000):
            if any(name.startswith(prefix) for name in os.listdir(self.dir)) or process.poll() is not None:
                break
            time.sleep(0.01)
        feeder.join(TIMEOUT)
        self.assertTrue(any(name.startswith(prefix) for name in os.listdir(self.dir)), self.listing())
        process.send_signal(signal_number)
        # Then the end of the input, after which a run that goes on finishes.
        return self.finish(command, process)

    @staticmethod
    def feed(pipe, data):
        try:
            pipe.write(data)
            pipe.flush()
        except BrokenPipeError:
            pass

    def test_a_signal_removes_the_temporary_file_and_ends_the_run(self):
        alaw = os.urandom(3 << 20)  # past the large buffers and the writer's thread
        wave = wave_bytes(os.urandom(3 << 20), rate=22050, data_size=0xFFFFFFF0)
        for signal_number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            for data in (alaw, wave):
                for earlier in (EARLIER, None):
                    with self.subTest(signal=signal_number, wave=data is wave, earlier=earlier is not None):
                        if earlier is not None:
                            self.write("keep.out", earlier)
                        elif os.path.exists(self.path("keep.out")):
                            os.remove(self.path("keep.out"))
                        before = self.listing()
                        result = self.stop_midway(data, "keep.out", signal_number)
                        self.assertEqual(result.status, -signal_number, result)
                        self.assertEqual(result.stderr, b"", result)
                        self.assertEqual(self.listing(), before)
                        if earlier is not None:
                            self.assertEqual(self.read("keep.out"), earlier)

    def test_a_signal_ignored_at_the_start_stays_ignored(self):
        self.write("keep.out", EARLIER)
        data = os.urandom(3 << 20)
        result = self.stop_midway(data, "keep.out", signal.SIGTERM, ignored=True)
        self.assertEqual(result.status, 0, result)
        self.assertEqual(self.temporaries(), [])
        self.assertEqual(self.read("keep.out"), alaw_to_wave_expected(data))


class Success(WholeOutputCase):
    def test_the_new_bytes_under_the_earlier_permission_bits(self):
        self.write("a.711", CODES)
        self.write("w.wav", wave_bytes(bytes(range(256)) * 8))
        cases = [
            (["a.711", "-okeep.out"], alaw_to_wave_expected(CODES)),
            (["a.711", "-okeep.out", "-q8", "-f11"], alaw_to_wave_expected(CODES, 8, 11025)),
            (["w.wav", "-okeep.out"], None),
        ]
        modes = [0o640, 0o604, 0o755] if posix_program() else [None]
        for args, expected in cases:
            for mode in modes:
                with self.subTest(args=args, mode=mode):
                    self.write("keep.out", EARLIER)
                    if mode is not None:
                        os.chmod(self.path("keep.out"), mode)
                    result = self.run_program(*args, timeout=TIMEOUT)
                    self.assert_status(result, 0)
                    if expected is not None:
                        self.assertEqual(self.read("keep.out"), expected)
                    else:
                        self.assertEqual(len(self.read("keep.out")), 256 * 8 // 2)
                    if mode is not None:
                        self.assertEqual(stat.S_IMODE(os.stat(self.path("keep.out")).st_mode), mode)
                    self.assertEqual(self.temporaries(), [])

    @unittest.skipUnless(posix_program(), "the umask is POSIX's")
    def test_a_new_output_gets_the_mode_under_the_umask(self):
        self.write("a.711", CODES)
        for umask in (0o022, 0o077, 0o002):
            with self.subTest(umask=oct(umask)):
                if os.path.exists(self.path("new.WAV")):
                    os.remove(self.path("new.WAV"))
                command, process = self.start(["a.711", "-onew.WAV"], preexec=lambda: os.umask(umask))
                self.assert_status(self.finish(command, process), 0)
                self.assertEqual(stat.S_IMODE(os.stat(self.path("new.WAV")).st_mode), 0o666 & ~umask)
                self.assertEqual(self.read("new.WAV"), alaw_to_wave_expected(CODES))

    @unittest.skipUnless(posix_program(), "symbolic and hard links as POSIX has them")
    def test_links_keep_seeing_the_new_file(self):
        self.write("a.711", CODES)
        os.mkdir(self.path("sub"))
        self.write("sub/real.out", EARLIER)
        os.symlink("sub/real.out", self.path("soft.out"))
        os.symlink("../gone.out", self.path("sub/dangling.out"))
        self.write("hard.out", EARLIER)
        os.link(self.path("hard.out"), self.path("sub/other-name.out"))
        expected = alaw_to_wave_expected(CODES)
        for output, read_back in [("soft.out", "sub/real.out"), ("sub/dangling.out", "gone.out"),
                                  ("hard.out", "sub/other-name.out")]:
            with self.subTest(output=output):
                result = self.run_program("a.711", "-o" + output, timeout=TIMEOUT)
                self.assert_status(result, 0)
                self.assertEqual(self.read(output), expected)
                self.assertEqual(self.read(read_back), expected)
                self.assertEqual(self.temporaries(), [])
        self.assertTrue(os.path.islink(self.path("soft.out")))
        self.assertTrue(os.path.islink(self.path("sub/dangling.out")))
        self.assertTrue(os.path.samefile(self.path("hard.out"), self.path("sub/other-name.out")))


@unittest.skipUnless(posix_program(), "/dev/null and FIFOs as POSIX has them")
class InPlace(WholeOutputCase):
    def test_outputs_that_are_not_regular_files(self):
        self.write("a.711", CODES)
        os.mkfifo(self.path("fifo.out"))
        received = []

        def read_fifo():
            with open(self.path("fifo.out"), "rb") as handle:
                received.append(handle.read())

        reader = threading.Thread(target=read_fifo, daemon=True)
        reader.start()
        shown = BANNER + alaw_info(16, 8000) + alaw_progress(len(CODES))
        for output, stdout in [("/dev/null", shown), ("fifo.out", shown),
                               ("-", alaw_to_wave_expected(CODES))]:
            with self.subTest(output=output):
                result = self.run_program("a.711", "-o" + output, timeout=TIMEOUT)
                self.assert_status(result, 0)
                self.assertEqual(result.stdout, stdout)
                self.assertEqual(self.temporaries(), [])
        reader.join(TIMEOUT)
        self.assertEqual(received, [alaw_to_wave_expected(CODES)])
        self.assertTrue(stat.S_ISCHR(os.stat("/dev/null").st_mode))
        self.assertTrue(stat.S_ISFIFO(os.stat(self.path("fifo.out")).st_mode))


if __name__ == "__main__":
    unittest.main()
