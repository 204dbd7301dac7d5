"""The command line as a process shows it: exit status, which files are
read, written or left alone, and the host's option characters. The grammar
itself (every spelling of an option, value and refusal) is tabled in the
unit tests of the command line."""

import os
import subprocess
import tempfile
import unittest

from orvane_e2e import (BANNER, MORE_OPTIONS, USAGE, TempDirTestCase, alaw_info, alaw_progress, alaw_to_wave_expected,
                        on_windows_program, program_command, program_name, progress, run, wave_bytes, wave_info)

CODES = bytes([0x0A, 0xAA, 0x54, 0x55])  # 0x8060, 0x8010, 0xFFFF, 0x03E0


class NoArgumentsAndHelp(TempDirTestCase):
    def test_no_arguments_show_usage_with_the_name_as_invoked(self):
        result = self.run_program()
        self.assert_result(result, 1, BANNER + USAGE % program_name().encode())

    @unittest.skipIf(os.name != "posix", "argv[0] is set apart from the program only on POSIX")
    def test_usage_shows_argv0_not_a_fixed_name(self):
        command = program_command()
        if len(command) != 1 or on_windows_program():
            self.skipTest("the program runs under %s, which sets argv[0] itself" % command[0])
        executable = os.path.abspath(command[0])
        for name in ("orvane", "./bin/alaw-tool", "C:\\Tools\\ALAW.EXE", "a name with blanks"):
            completed = subprocess.run([name], executable=executable, cwd=self.dir,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
            self.assertEqual((completed.returncode, completed.stdout, completed.stderr),
                             (1, BANNER + USAGE % name.encode(), b""), name)

    def test_help_opens_no_file(self):
        self.write("a.711", CODES)
        usage = BANNER + USAGE % program_name().encode()
        # --help adds the options beyond the usage; -h and -? print it alone.
        for args, more in [(["-h"], b""), (["a.711", "-h"], b""), (["-?", "-e", "bad"], b""),
                           (["-h", "-f16", "missing.711"], b""), (["-o", "out.wav", "--help"], MORE_OPTIONS),
                           (["--help", "-t", "bad"], MORE_OPTIONS)]:
            with self.subTest(args=args):
                self.assert_result(self.run_program(*args), 0, usage + more)
                self.assertEqual(self.listing(), ["a.711"])


class SilentMode(TempDirTestCase):
    def test_s_silences_only_the_failures_after_it(self):
        self.write("a.711", CODES)
        cases = [
            (["-s", "-q12", "a.711"], b""),
            (["-q12", "-s", "a.711"], b"Wrong quantisize value 12\n\n"),
            (["missing.711", "-s"], b""),   # the input is opened after every argument
        ]
        for args, message in cases:
            with self.subTest(args=args):
                self.assert_result(self.run_program(*args), 1, BANNER, message)
                self.assertEqual(self.listing(), ["a.711"])


class OptionValues(TempDirTestCase):
    def convert(self, *options):
        self.write("a.711", CODES)
        return self.run_program("a.711", *options)

    def assert_converted(self, result, bits, rate):
        self.assert_result(result, 0, BANNER + alaw_info(bits, rate) + alaw_progress(len(CODES)))
        self.assertEqual(self.read("a.WAV"), alaw_to_wave_expected(CODES, bits, rate))

    def test_rate_and_width_shape_the_output(self):
        cases = [
            (["-f8"], 16, 8000), (["-f11"], 16, 11025), (["-f22050"], 16, 22050), (["-f", "44"], 16, 44100),
            (["-q8"], 8, 8000), (["-q", "16", "-f22"], 16, 22050), (["-f44100", "-q8"], 8, 44100),
        ]
        for options, bits, rate in cases:
            with self.subTest(options=options):
                self.assert_converted(self.convert(*options), bits, rate)

    def test_refused_values(self):
        cases = [
            (["-f16"], b"Wrong sample frequency value 16\n\n"),
            (["-f"], b"Wrong sample frequency value 0\n\n"),
            (["-q12"], b"Wrong quantisize value 12\n\n"),
            (["-q-12345678901234567890123"], b"Wrong quantisize value -1900168395\n\n"),  # modulo 2^32
            # an invalid value ends the run before the input is looked at
            (["-q12", "missing.711"], b"Wrong quantisize value 12\n\n"),
        ]
        self.write("a.711", CODES)
        for args, message in cases:
            with self.subTest(args=args):
                self.assert_result(self.run_program("a.711", *args), 1, BANNER, message)
                self.assertEqual(self.listing(), ["a.711"])

    def test_refused_value_with_a_wave_input(self):
        self.write("w.wav", wave_bytes(b"\x00\x00\xff\x7f"))
        self.assert_result(self.run_program("-q12", "w.wav"), 1, BANNER, b"Wrong quantisize value 12\n\n")
        self.assertEqual(self.listing(), ["w.wav"])


class IgnoredArguments(TempDirTestCase):
    def test_arguments_without_a_known_letter_are_ignored(self):
        self.write("a.711", CODES)
        expected = alaw_to_wave_expected(CODES)
        for ignored in ["-x", "--verbose"]:
            with self.subTest(ignored=ignored):
                result = self.run_program(ignored, "a.711", ignored)
                self.assert_result(result, 0, BANNER + alaw_info(16, 8000) + alaw_progress(len(CODES)))
                self.assertEqual(self.read("a.WAV"), expected)
                os.remove(self.path("a.WAV"))

    def test_only_options_leave_no_input_name(self):
        for args in [["-q8", "-f44", "-x"], ["-orec.WAV"]]:
            with self.subTest(args=args):
                self.assert_result(self.run_program(*args), 1, BANNER, b"Missing input filename\n\n")
                self.assertEqual(self.listing(), [])


class ArgumentLists(TempDirTestCase):
    """Whole argument lists as scripts and shells pass them: what each one
    prints, its status, and which files it writes; every other file stays
    as it was. "/" starts an option only in the Windows program, so a row
    gives what it does elsewhere and, where that differs, on Windows."""

    def test_argument_lists(self):
        usage = BANNER + USAGE % program_name().encode()
        more = (1, BANNER, b"More than one input filename\n\n", {})

        def made(name, bits=16, rate=8000, silent=False):
            info = b"" if silent else alaw_info(bits, rate)
            return (0, BANNER + info + alaw_progress(len(CODES)), b"", {name: (bits, rate)})

        def fails(message, stdout=BANNER, status=1):
            return (status, stdout, message, {})

        # "{dir}" stands for the absolute path of the folder the row runs in.
        rows = [
            (["{dir}/in.711"], made("in.WAV"), fails(b"Missing input filename\n\n")),
            (["{dir}/in.711", "-o{dir}/out.wav"], made("out.wav"), fails(b"Missing input filename\n\n")),
            (["in.711", "-o", "{dir}/out.wav"], made("out.wav"), None),
            (["/h"], fails(b"Error opening /h\n"), fails(b"", usage, 0)),
            (["/s", "in.711"], more, made("in.WAV", silent=True)),
            (["in.711", "/q8"], more, made("in.WAV", bits=8)),
            (["in.711", "/h", "b.711"], more, fails(b"", usage, 0)),
            (["in.711", "-o", "out.wav"], made("out.wav"), None),
            (["--help"], fails(b"", usage + MORE_OPTIONS, 0), None),
            (["--version"], fails(b"", BANNER, 0), None),
            (["greeting.WAV", "greeting.711"], more, None),
            (["b.711", "c.711", "in.711"], more, None),
            (["-s", "in.711", "b.711"], fails(b""), None),
        ]
        for args, elsewhere, on_windows in rows:
            with self.subTest(args=args):
                folder = tempfile.mkdtemp(dir=self.dir)
                before = {"in.711": CODES, "b.711": CODES, "c.711": CODES,
                          "greeting.WAV": wave_bytes(b"\x00\x00\xff\x7f"), "greeting.711": CODES}
                for name, content in before.items():
                    with open(os.path.join(folder, name), "wb") as handle:
                        handle.write(content)
                status, stdout, stderr, written = on_windows if on_windows_program() and on_windows else elsewhere
                result = run([arg.replace("{dir}", folder) for arg in args], folder)
                self.assert_result(result, status, stdout, stderr)
                after = {}
                for name in files_under(folder):
                    with open(os.path.join(folder, name), "rb") as handle:
                        after[name] = handle.read()
                expected = dict(before)
                for name, (bits, rate) in written.items():
                    expected[name] = alaw_to_wave_expected(CODES, bits, rate)
                self.assertEqual(after, expected)


class InputAndOutputNames(TempDirTestCase):
    def setUp(self):
        super().setUp()
        self.write("a.711", b"\x01\x02")
        self.write("b.711", CODES)

    def assert_converted_to(self, result, output, codes=CODES):
        self.assert_result(result, 0, BANNER + alaw_info(16, 8000) + alaw_progress(len(codes)))
        self.assertEqual(self.read(output), alaw_to_wave_expected(codes))
        self.assertEqual(self.listing(), sorted(["a.711", "b.711", output]))

    def test_a_missing_input_is_refused(self):
        result = self.run_program("-q16", "missing.711")
        self.assert_result(result, 1, BANNER, b"Error opening missing.711\n")
        self.assertEqual(self.listing(), ["a.711", "b.711"])

    def test_an_empty_input_name_cannot_be_opened(self):
        self.assert_result(self.run_program(""), 1, BANNER, b"Error opening \n")
        self.assertEqual(self.listing(), ["a.711", "b.711"])

    def test_a_folder_as_input_is_refused(self):
        os.mkdir(self.path("d.711"))
        self.assert_result(self.run_program("d.711"), 1, BANNER, b"Error opening d.711\n")
        self.assertEqual(self.listing(), ["a.711", "b.711", "d.711"])

    def test_output_option_forms(self):
        cases = [
            (["-output.wav"], "utput.wav"),
            (["-o out.wav"], " out.wav"),      # the name is taken unchanged
            (["-o", "-s"], "-s"),
        ]
        for options, output in cases:
            with self.subTest(options=options):
                self.assert_converted_to(self.run_program(*options, "b.711"), output)
                os.remove(self.path(output))

    def test_an_empty_output_name_cannot_be_opened(self):
        for args in [["b.711", "-o"], ["b.711", "-oa.WAV", "-o"], ["-o", "", "b.711"]]:
            with self.subTest(args=args):
                self.assert_result(self.run_program(*args), 1, BANNER, b"Error opening \n")
                self.assertEqual(self.listing(), ["a.711", "b.711"])

    def test_default_output_names(self):
        wave = wave_bytes(b"\x00\x00\xff\x7f")  # the words 0 and 32767: A-law AA 54
        cases = [
            ("rec.711", CODES, "rec.WAV"),
            ("rec", CODES, "rec.WAV"),
            ("rec.", CODES, "rec.WAV"),
            (".711", CODES, ".WAV"),
            ("a.b.c", CODES, "a.b.WAV"),
            ("old.dir/rec", CODES, "old.dir/rec.WAV"),  # only the last component has an extension
            ("old.dir/rec.711", CODES, "old.dir/rec.WAV"),
            ("./rec", CODES, "rec.WAV"),
            ("sub/rec.711", CODES, "sub/rec.WAV"),
            ("speech.wav", wave, "speech.711"),
            ("take.1.wav", wave, "take.1.711"),
        ]
        for name, content, output in cases:
            with self.subTest(name=name):
                if name.endswith(".") and on_windows_program():
                    # Windows drops a trailing dot from a file name: "rec."
                    # opens the file "rec", which is not the one made here.
                    self.skipTest("a Windows program cannot name a file ending in a dot")
                folder = tempfile.mkdtemp(dir=self.dir)
                os.mkdir(os.path.join(folder, "old.dir"))
                os.mkdir(os.path.join(folder, "sub"))
                with open(os.path.join(folder, name), "wb") as handle:
                    handle.write(content)
                result = run([name], folder)
                if content is wave:
                    self.assert_result(result, 0, BANNER + wave_info(16, 8000, b"Mono") + progress([0, 50, 100]))
                    expected = b"\xaa\x54"
                else:
                    self.assert_result(result, 0, BANNER + alaw_info(16, 8000) + alaw_progress(len(CODES)))
                    expected = alaw_to_wave_expected(CODES)
                with open(os.path.join(folder, output), "rb") as handle:
                    self.assertEqual(handle.read(), expected)
                made = [path for path in files_under(folder) if path not in ("old.dir", "sub")]
                self.assertEqual(sorted(made), sorted([os.path.normpath(name), output]))

    def test_derived_names_far_longer_than_80_characters(self):
        # Kept well under the 260 characters that a whole Windows path allows.
        cases = [
            ("r" * 150 + ".711", "r" * 150 + ".WAV"),
            ("d" * 60 + "/" + "e" * 60 + "/rec", "d" * 60 + "/" + "e" * 60 + "/rec.WAV"),
            ("x.y" + "z" * 150, "x.WAV"),
        ]
        for name, output in cases:
            with self.subTest(length=len(name)):
                parent = os.path.dirname(name)
                if parent:
                    os.makedirs(self.path(parent), exist_ok=True)
                self.write(name, CODES)
                self.assert_status(self.run_program(name), 0)
                self.assertEqual(self.read(output), alaw_to_wave_expected(CODES))


def files_under(folder):
    """Every entry under the folder as a relative path with "/" separators."""
    found = []
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            found.append(os.path.relpath(os.path.join(root, name), folder).replace(os.sep, "/"))
    return found


if __name__ == "__main__":
    unittest.main()
