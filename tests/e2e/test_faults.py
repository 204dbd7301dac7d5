"""Runs that go wrong: each ends with its message and exit status 1, and
leaves every file but the output exactly as it was."""

import os
import stat
import struct
import sys
import threading
import unittest

from orvane_e2e import (BANNER, TempDirTestCase, alaw_info, alaw_progress, alaw_sample_count, alaw_to_wave_expected,
                        on_windows_program, program_command, progress, sha256, wave_bytes, wave_info)

CODES = bytes([0x0A, 0xAA, 0x54, 0x55, 0x2B]) * 2
WAVE = wave_bytes(struct.pack("<5h", 0, 32767, -32768, 0, 32767))  # A-law AA 54 55 AA 54
WAVE_CODES = b"\xaa\x54\x55\xaa\x54"

# Files larger than this are fingerprinted by their status rather than read
# whole: the oversized inputs here are sparse files of several GiB.
HASH_LIMIT = 64 << 20


def needs_posix_program(reason):
    """Skips a test that needs a POSIX feature of the system the program runs on."""
    def decorate(test):
        def wrapper(self, *args, **kwargs):
            if os.name != "posix":
                self.skipTest(reason + ", which this system lacks")
            if on_windows_program():
                self.skipTest(reason + ", which a Windows program does not see as such")
            return test(self, *args, **kwargs)
        wrapper.__name__ = test.__name__
        wrapper.__doc__ = test.__doc__
        return wrapper
    return decorate


def first_refused_size(bits, rate):
    """The smallest A-law input whose WAVE output would not fit 32-bit sizes."""
    block_align = bits // 8
    low, high = 0, 1 << 34
    while low < high:
        middle = (low + high + 1) // 2
        if alaw_sample_count(middle, rate) * block_align + 36 <= 0xFFFFFFFF:
            low = middle
        else:
            high = middle - 1
    return low + 1


class FaultTestCase(TempDirTestCase):
    def snapshot(self, output=None):
        """What each entry under the folder holds, the output left out."""
        state = {}
        for root, dirs, files in os.walk(self.dir):
            for name in dirs + files:
                path = os.path.join(root, name)
                relative = os.path.relpath(path, self.dir).replace(os.sep, "/")
                if output is not None and relative == os.path.normpath(output).replace(os.sep, "/"):
                    continue
                status = os.lstat(path)
                if stat.S_ISLNK(status.st_mode):
                    state[relative] = ("link", os.readlink(path))
                elif stat.S_ISREG(status.st_mode) and status.st_size > HASH_LIMIT:
                    state[relative] = ("big file", status.st_size, status.st_mtime_ns, status.st_blocks)
                elif stat.S_ISREG(status.st_mode):
                    state[relative] = ("file", sha256(path))
                else:
                    state[relative] = ("other", stat.S_IFMT(status.st_mode))
        return state

    def assert_fault(self, args, message, output=None, stdout=BANNER, **kwargs):
        """Runs the program, which must fail with the message; every file but
        the output (a name under the folder, or None) must stay as it was.
        stdout is the whole console output, or a callable that checks it."""
        before = self.snapshot(output)
        kwargs.setdefault("timeout", 120)
        result = self.run_program(*args, **kwargs)
        self.assertEqual((result.status, result.stderr), (1, message), result)
        if callable(stdout):
            stdout(result.stdout)
        else:
            self.assertEqual(result.stdout, stdout)
        self.assertEqual(self.snapshot(output), before)
        return result

    def starts_with(self, prefix):
        def check(stdout):
            self.assertTrue(stdout.startswith(prefix), stdout[:300])
        return check


class WriteErrors(FaultTestCase):
    @needs_posix_program("/dev/full")
    def test_a_full_device_as_output(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full here")
        self.write("small.711", CODES)
        self.write("large.711", bytes(range(256)) * 4096)
        self.write("small.wav", WAVE)
        self.write("large.wav", wave_bytes(os.urandom(1 << 20), rate=44100, channels=2))
        cases = [
            (["small.711"], BANNER + alaw_info(16, 8000)),
            (["large.711", "-q8", "-f44"], BANNER + alaw_info(8, 44100)),
            (["small.wav"], BANNER + wave_info(16, 8000, b"Mono")),
            (["large.wav"], BANNER + wave_info(16, 44100, b"Stereo")),
        ]
        for args, shown in cases:
            with self.subTest(args=args):
                self.assert_fault(args + ["-o/dev/full"], b"Error writing /dev/full\n",
                                  stdout=self.starts_with(shown))
                self.assert_fault(args + ["-s", "-o/dev/full"], b"",
                                  stdout=self.starts_with(BANNER + progress([0])))

    @unittest.skipUnless(sys.platform.startswith("linux"), "reads /proc/self/mem, which only Linux has")
    def test_an_input_that_fails_to_read(self):
        # The program's own memory at address 0 is never mapped: the read
        # fails rather than ending.
        if len(program_command()) != 1 or on_windows_program():
            self.skipTest("the program runs under %s, whose /proc/self/mem stands in for it"
                          % " ".join(program_command()[:-1]))
        os.symlink("/proc/self/mem", self.path("mem.711"))
        self.assert_fault(["mem.711"], b"Error reading mem.711\n", output="mem.WAV",
                          stdout=self.starts_with(BANNER + alaw_info(16, 8000)))


class OpenErrors(FaultTestCase):
    def setUp(self):
        super().setUp()
        self.write("a.711", CODES)
        self.write("w.wav", WAVE)
        os.mkdir(self.path("folder"))
        os.mkdir(self.path("a.WAV"))

    def test_outputs_that_cannot_be_opened(self):
        cases = [
            (["a.711", "-onosuch/out.WAV"], b"Error opening nosuch/out.WAV\n"),
            (["w.wav", "-onosuch/out.711"], b"Error opening nosuch/out.711\n"),
            (["a.711", "-ofolder"], b"Error opening folder\n"),
            (["w.wav", "-ofolder"], b"Error opening folder\n"),
            (["a.711"], b"Error opening a.WAV\n"),  # the derived name is a folder
            (["w.wav", "-ofolder/"], b"Error opening folder/\n"),
            (["a.711", "-s", "-onosuch/out.WAV"], b""),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                self.assert_fault(args, message)


    @needs_posix_program("symbolic links")
    def test_a_link_that_leads_nowhere_it_can_write(self):
        os.symlink("loop.WAV", self.path("loop.WAV"))
        os.symlink("nosuch/out.WAV", self.path("away.WAV"))
        self.assert_fault(["a.711", "-oloop.WAV"], b"Error opening loop.WAV\n")
        self.assert_fault(["a.711", "-oaway.WAV"], b"Error opening away.WAV\n")


class SameFile(FaultTestCase):
    def setUp(self):
        super().setUp()
        self.write("a.711", CODES)
        self.write("x.WAV", CODES)   # A-law, whatever its name says
        self.write("y.711", WAVE)    # WAVE, whatever its name says
        os.mkdir(self.path("sub"))

    def refuse(self, args, output):
        self.assert_fault(args, b"Input and output are the same file: %s\n" % output.encode())

    def test_same_name_by_any_spelling(self):
        cases = [
            (["a.711", "-oa.711"], "a.711"),
            (["a.711", "-o./a.711"], "./a.711"),
            (["./a.711", "-oa.711"], "a.711"),
            (["a.711", "-osub/../a.711"], "sub/../a.711"),
            (["a.711", "-o" + os.path.join(self.dir, "a.711")], os.path.join(self.dir, "a.711")),
            (["x.WAV"], "x.WAV"),   # the default name of an A-law input
            (["y.711"], "y.711"),   # the default name of a WAVE input
            (["y.711", "-q8", "-oy.711"], "y.711"),
        ]
        for args, output in cases:
            with self.subTest(args=args):
                self.refuse(args, output)

    def test_silent_refusal(self):
        self.assert_fault(["-s", "x.WAV"], b"")

    @needs_posix_program("links")
    def test_same_file_through_links(self):
        os.link(self.path("a.711"), self.path("hard.WAV"))
        os.link(self.path("y.711"), self.path("y.WAV"))
        os.symlink("a.711", self.path("soft.WAV"))
        os.symlink("../a.711", self.path("sub/up.WAV"))
        os.symlink("x.WAV", self.path("in.711"))
        os.symlink("soft.WAV", self.path("chain.WAV"))
        os.link(self.path("a.711"), self.path("c.711"))
        os.link(self.path("a.711"), self.path("c.WAV"))
        cases = [
            (["a.711", "-ohard.WAV"], "hard.WAV"),
            (["hard.WAV", "-oa.711"], "a.711"),
            (["c.711"], "c.WAV"),        # the default name is a hard link to the input
            (["a.711", "-osoft.WAV"], "soft.WAV"),
            (["a.711", "-osub/up.WAV"], "sub/up.WAV"),
            (["a.711", "-ochain.WAV"], "chain.WAV"),
            (["in.711", "-ox.WAV"], "x.WAV"),  # the input is the link
            (["y.WAV", "-oy.711"], "y.711"),
        ]
        for args, output in cases:
            with self.subTest(args=args):
                self.refuse(args, output)

    def test_another_case_on_a_case_blind_file_system(self):
        self.write("probe", b"")
        # A Windows program (under Wine too) finds names without regard to case.
        if not on_windows_program() and not os.path.exists(self.path("PROBE")):
            self.skipTest("this file system tells upper from lower case")
        self.refuse(["a.711", "-oA.711"], "A.711")

    @needs_posix_program("symbolic links")
    def test_a_dangling_link_is_written_through(self):
        os.symlink("target.WAV", self.path("out.WAV"))
        before = self.snapshot("target.WAV")
        result = self.run_program("a.711", "-oout.WAV")
        self.assert_result(result, 0, BANNER + alaw_info(16, 8000) + alaw_progress(len(CODES)))
        self.assertEqual(self.read("target.WAV"), alaw_to_wave_expected(CODES))
        self.assertEqual(self.snapshot("target.WAV"), before)


class DefaultOutputName(FaultTestCase):
    def test_a_dotted_folder_keeps_the_output_beside_the_input(self):
        # The dot of "backup.d" is not the input's extension: the output is
        # backup.d/rec.WAV, and the backup.WAV beside the folder is left alone.
        self.write("backup.WAV", b"an older recording")
        os.mkdir(self.path("backup.d"))
        self.write("backup.d/rec", CODES)
        before = self.snapshot("backup.d/rec.WAV")
        result = self.run_program("backup.d/rec")
        self.assert_result(result, 0, BANNER + alaw_info(16, 8000) + alaw_progress(len(CODES)))
        self.assertEqual(self.read("backup.d/rec.WAV"), alaw_to_wave_expected(CODES))
        self.assertEqual(self.snapshot("backup.d/rec.WAV"), before)


class InputTooLarge(FaultTestCase):
    def sparse(self, name, size):
        with open(self.path(name), "wb") as handle:
            handle.truncate(size)

    @unittest.skipIf(os.name != "posix", "needs sparse files")
    def test_refused_before_the_output_is_touched(self):
        cases = [
            (16, 8000, first_refused_size(16, 8000)),
            (8, 8000, first_refused_size(8, 8000)),
            (8, 11025, first_refused_size(8, 11025)),
            (16, 22050, first_refused_size(16, 22050)),
            (16, 44100, first_refused_size(16, 44100)),
            (8, 8000, (1 << 32) + 10),     # 10 bytes, if the size were cut to 32 bits
            (16, 8000, (1 << 33) + 100),
        ]
        self.write("keep.WAV", b"an earlier output")
        for bits, rate, size in cases:
            with self.subTest(bits=bits, rate=rate, size=size):
                self.sparse("big.711", size)
                options = ["-q%d" % bits, "-f%d" % rate]
                message = b"Input too large for a WAV file: big.711\n"
                # a program that took the input anyway stops at 1 MiB of output
                guard = {"max_file_size": 1 << 20}
                self.assert_fault(["big.711"] + options, message, **guard)
                self.assertNotIn("big.WAV", self.listing())
                self.assert_fault(["big.711", "-okeep.WAV"] + options, message, **guard)
                # refused before the output is named, let alone opened
                self.assert_fault(["big.711", "-onosuch/out.WAV"] + options, message, **guard)
                self.assert_fault(["big.711", "-s"] + options, b"", **guard)

    @unittest.skipIf(os.name != "posix", "needs sparse files")
    @needs_posix_program("/dev/full")
    def test_the_largest_input_that_fits_is_converted(self):
        # Written to a full device, so that the run ends at its first write
        # rather than filling the disk; what matters is that it got there.
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full here")
        # The 8-bit 8000 Hz case is an input of almost 4 GiB, which a 32-bit
        # host opens only with 64-bit file offsets.
        for bits, rate in [(16, 8000), (8, 44100), (8, 8000)]:
            with self.subTest(bits=bits, rate=rate):
                self.sparse("big.711", first_refused_size(bits, rate) - 1)
                self.assert_fault(["big.711", "-q%d" % bits, "-f%d" % rate, "-o/dev/full"],
                                  b"Error writing /dev/full\n",
                                  stdout=self.starts_with(BANNER + alaw_info(bits, rate)))


class RefusedWaveInputs(FaultTestCase):
    def test_refusals_leave_an_existing_output_alone(self):
        samples = b"\x00\x01" * 8
        extensible = struct.pack("<HHI", 22, 16, 4)  # size of the extension, valid bits, channel mask

        def sub_format(code):
            return extensible + struct.pack("<H", code) + b"\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71"

        cases = [
            (wave_bytes(samples, rate=9600), b"Cannot convert wave sample with 9600 Hz.\n\n"),
            (wave_bytes(samples, rate=0), b"Cannot convert wave sample with 0 Hz.\n\n"),
            (wave_bytes(samples, rate=8001), b"Cannot convert wave sample with 8001 Hz.\n\n"),
            (wave_bytes(samples, rate=3000000000 // 2, block_align=2),
             b"Cannot convert wave sample with 1500000000 Hz.\n\n"),
            (wave_bytes(samples, format_tag=2), b"Cannot convert wave format 2.\n\n"),
            (wave_bytes(samples, format_tag=6), b"Cannot convert wave sample with 16 bits.\n\n"),
            (wave_bytes(samples, format_tag=0), b"Cannot convert wave format 0.\n\n"),
            (wave_bytes(samples, format_tag=0x55), b"Cannot convert wave format 85.\n\n"),
            (wave_bytes(samples, format_tag=0xFFFE, fmt_extra=sub_format(2)), b"Cannot convert wave format 2.\n\n"),
            (wave_bytes(samples, bits=0, block_align=2), b"Cannot convert wave sample with 0 bits.\n\n"),
            (wave_bytes(samples, bits=40), b"Cannot convert wave sample with 40 bits.\n\n"),
            (wave_bytes(samples, bits=65535, block_align=2), b"Cannot convert wave sample with 65535 bits.\n\n"),
            (wave_bytes(samples, bits=16, format_tag=3), b"Cannot convert wave sample with 16 bits.\n\n"),
            (wave_bytes(samples)[:36] + b"DATA" + wave_bytes(samples)[40:], b"Cannot find wave data in w.wav\n"),
            (wave_bytes(samples, extra_chunks=b"LIST" + struct.pack("<I", 0xFFFFFFFF))[:-24] + samples,
             b"Cannot find wave data in w.wav\n"),
            # a chunk header cut short by the end of the file
            (wave_bytes(b"", extra_chunks=b"odd!" + struct.pack("<I", 3) + b"abc")[:-8] + b"\0data",
             b"Cannot find wave data in w.wav\n"),
            # the first refusal in this order wins: data, coding, width, rate
            (wave_bytes(samples, format_tag=2, bits=40, rate=9600)[:36] + b"DATA" + wave_bytes(samples)[40:],
             b"Cannot find wave data in w.wav\n"),
            (wave_bytes(samples, format_tag=2, bits=40, rate=9600), b"Cannot convert wave format 2.\n\n"),
            (wave_bytes(samples, format_tag=7, bits=16, rate=9600), b"Cannot convert wave sample with 16 bits.\n\n"),
            (wave_bytes(samples, bits=40, rate=9600), b"Cannot convert wave sample with 40 bits.\n\n"),
        ]
        for content, message in cases:
            with self.subTest(message=message, header=content[:44].hex()):
                self.write("w.wav", content)
                self.assert_fault(["w.wav"], message)
                self.assertEqual(self.listing(), ["w.wav"])
                self.write("w.711", b"an earlier output")
                self.assert_fault(["w.wav", "-q8", "-f44"], message)
                os.remove(self.path("w.711"))

    def test_a_given_output_name_and_silent_mode(self):
        self.write("w.wav", wave_bytes(b"\x00\x00", rate=9600))
        self.write("w.711", b"an earlier output")
        self.write("other.711", b"another earlier output")
        self.assert_fault(["w.wav", "-oother.711"], b"Cannot convert wave sample with 9600 Hz.\n\n")
        self.assert_fault(["-s", "w.wav"], b"")
        self.assert_fault(["w.wav", "-onosuch/w.711"], b"Cannot convert wave sample with 9600 Hz.\n\n")

    def test_a_rate_past_2_to_the_31_shows_as_signed(self):
        content = bytearray(wave_bytes(b"\x00\x00"))
        struct.pack_into("<I", content, 24, 3000000000)
        self.write("w.wav", bytes(content))
        self.assert_fault(["w.wav"], b"Cannot convert wave sample with -1294967296 Hz.\n\n")


class FifoOutput(FaultTestCase):
    def run_into_fifo(self, *args):
        """Runs the program with the FIFO fifo.out as its output, reading
        the FIFO on a thread; returns the result and the bytes read."""
        fifo = self.path("fifo.out")
        if os.path.lexists(fifo):
            os.remove(fifo)
        os.mkfifo(fifo)
        received = []

        def reader():
            with open(fifo, "rb") as handle:
                received.append(handle.read())

        thread = threading.Thread(target=reader, daemon=True)
        thread.start()
        result = self.run_program(*args, "-ofifo.out", timeout=60)
        thread.join(10)
        if thread.is_alive():
            # The program never opened the FIFO: let the reader see an end.
            os.close(os.open(fifo, os.O_WRONLY | os.O_NONBLOCK))
            thread.join(10)
        return result, received[0] if received else None

    @needs_posix_program("FIFOs")
    def test_8000_hz_needs_no_second_header(self):
        codes = bytes(range(256)) * 400  # more than a pipe and a stream buffer hold
        self.write("a.711", codes)
        self.write("w.wav", WAVE)
        self.write("e.711", b"")
        cases = [
            (["a.711"], codes, 16),
            (["a.711", "-q8"], codes, 8),
            (["e.711"], b"", 16),
        ]
        for args, data, bits in cases:
            with self.subTest(args=args):
                result, received = self.run_into_fifo(*args)
                self.assert_result(result, 0, BANNER + alaw_info(bits, 8000) + alaw_progress(len(data)))
                self.assertEqual(received, alaw_to_wave_expected(data, bits))
        result, received = self.run_into_fifo("w.wav")
        self.assert_result(result, 0, BANNER + wave_info(16, 8000, b"Mono") + progress([0, 20, 40, 60, 80, 100]))
        self.assertEqual(received, WAVE_CODES)

    @needs_posix_program("FIFOs")
    def test_a_higher_rate_gets_its_sizes_up_front(self):
        # The repeat pattern tells the sample count before a code is read,
        # so the header needs no second writing.
        self.write("a.711", CODES)
        for rate, bits in [(44100, 16), (11025, 8)]:
            with self.subTest(rate=rate, bits=bits):
                result, received = self.run_into_fifo("a.711", "-f%d" % rate, "-q%d" % bits)
                self.assert_result(result, 0, BANNER + alaw_info(bits, rate) + alaw_progress(len(CODES)))
                self.assertEqual(received, alaw_to_wave_expected(CODES, bits, rate))


class DataSizeClaims(TempDirTestCase):
    def test_a_data_chunk_that_claims_more_than_the_file_holds(self):
        words = struct.pack("<5h", 0, 32767, -32768, 0, 32767)
        cases = [
            (0xFFFFFFF0, 8000, WAVE_CODES + b"\x54"),  # the short frame repeats the last value
            # A size that means unknown: the data is what arrived, no frame
            # repeats, and a window of which nothing came gives nothing.
            (0xFFFFFFFF, 8000, WAVE_CODES),
            (0xFFFFFFFF, 44100, b"\xaa"),              # one window, completed with its last value
        ]
        for data_size, rate, expected in cases:
            with self.subTest(data_size=hex(data_size), rate=rate):
                self.write("w.wav", wave_bytes(words if rate == 8000 else b"\x00" * 10, rate=rate,
                                               data_size=data_size))
                result = self.run_program("w.wav", timeout=30)
                self.assert_result(result, 0, BANNER + wave_info(16, rate, b"Mono") + progress([0]))
                self.assertEqual(self.read("w.711"), expected)


if __name__ == "__main__":
    unittest.main()
