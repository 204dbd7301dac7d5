"""File names as the platform compares them, and names beyond ASCII.

Where names are case-blind (Windows, and a Windows program under Wine), an
A-law input named rec.wav has the default output rec.WAV, which is the input
itself: the run must be refused and the input kept. Where case matters they
are two files and the input converts.

A name in any script must open, convert and appear in messages as it was
given, its UTF-8 bytes on a redirected stream: on POSIX the bytes pass
through untouched, and the Windows program takes its arguments and opens
its files in UTF-8."""

import os
import struct
import unittest

from orvane_e2e import (BANNER, TempDirTestCase, alaw_info, alaw_progress, alaw_to_wave_expected, on_windows_program,
                        run, wave_bytes, wave_info)

CODES = bytes([0x0A, 0xAA, 0x54, 0x55])
WAVE = wave_bytes(struct.pack("<5h", 0, 32767, -32768, 0, 32767))
WAVE_CODES = b"\xaa\x54\x55\xaa\x54"

# Cyrillic, Chinese, and an emoji from beyond the Basic Multilingual Plane
# (a surrogate pair in UTF-16), with a Latin letter that fits the common
# Windows code pages for comparison.
STEMS = ["запись", "录音", "\U0001F4DE", "Grüße"]


class CaseOfNames(TempDirTestCase):
    def names_are_case_blind(self):
        return on_windows_program() or os.path.exists(self.path("REC.WAV"))

    def test_alaw_input_named_like_its_default_output(self):
        self.write("rec.wav", CODES)
        result = self.run_program("rec.wav")
        if self.names_are_case_blind():
            self.assert_result(result, 1, BANNER, b"Input and output are the same file: rec.WAV\n")
            self.assertEqual(self.listing(), ["rec.wav"])
        else:
            self.assert_result(result, 0, BANNER + alaw_info(16, 8000) + alaw_progress(len(CODES)))
            self.assertEqual(self.read("rec.WAV"), alaw_to_wave_expected(CODES))
        self.assertEqual(self.read("rec.wav"), CODES)


class NamesBeyondAscii(TempDirTestCase):
    # Runs that should leave their names in messages as given happen in
    # folders of their own, named by the case.
    def read_in(self, folder, name):
        with open(os.path.join(self.path(folder), name), "rb") as handle:
            return handle.read()

    def write_in(self, folder, name, data):
        with open(os.path.join(self.path(folder), name), "wb") as handle:
            handle.write(data)

    def test_both_directions_write_the_derived_name(self):
        for index, stem in enumerate(STEMS):
            with self.subTest(stem=stem):
                folder = "alaw%d" % index
                os.mkdir(self.path(folder))
                self.write_in(folder, stem + ".711", CODES)
                result = run([stem + ".711"], self.path(folder))
                self.assert_result(result, 0, BANNER + alaw_info(16, 8000) + alaw_progress(len(CODES)))
                self.assertEqual(self.read_in(folder, stem + ".WAV"), alaw_to_wave_expected(CODES))

                folder = "wave%d" % index
                os.mkdir(self.path(folder))
                self.write_in(folder, stem + ".wav", WAVE)
                result = run([stem + ".wav"], self.path(folder))
                self.assertEqual((result.status, result.stderr), (0, b""), result)
                self.assertTrue(result.stdout.startswith(BANNER + wave_info(16, 8000, b"Mono")), result)
                self.assertEqual(self.read_in(folder, stem + ".711"), WAVE_CODES)

    def test_given_output_name(self):
        for index, stem in enumerate(STEMS):
            with self.subTest(stem=stem):
                folder = "out%d" % index
                os.mkdir(self.path(folder))
                self.write_in(folder, "in.711", CODES)
                result = run(["in.711", "-o" + stem + "-8.wav", "-q8"], self.path(folder))
                self.assert_result(result, 0, BANNER + alaw_info(8, 8000) + alaw_progress(len(CODES)))
                self.assertEqual(self.read_in(folder, stem + "-8.wav"), alaw_to_wave_expected(CODES, bits=8))

    def test_messages_show_the_name_as_given(self):
        for stem in STEMS:
            with self.subTest(stem=stem):
                missing = stem + "-нет.711"
                result = self.run_program(missing)
                self.assert_result(result, 1, BANNER, b"Error opening %s\n" % missing.encode("utf-8"))

                self.write("in.711", CODES)
                output = "нет-" + stem + "/" + stem + ".WAV"
                result = self.run_program("in.711", "-o" + output)
                self.assert_result(result, 1, BANNER, b"Error opening %s\n" % output.encode("utf-8"))
        self.assertEqual(self.listing(), ["in.711"])

    def test_same_file_in_another_case(self):
        # The default output of an A-law input запись.wav is запись.WAV; a
        # given output ЗАПИСЬ.711 differs from запись.711 in Cyrillic
        # letters only. Where names are case-blind each is the input itself.
        cases = [
            ("запись.wav", [], "запись.WAV"),
            ("запись.711", ["-oЗАПИСЬ.711"], "ЗАПИСЬ.711"),
            ("录音.wav", [], "录音.WAV"),
        ]
        for index, (name, options, output) in enumerate(cases):
            with self.subTest(name=name, options=options):
                folder = "case%d" % index
                os.mkdir(self.path(folder))
                self.write_in(folder, name, CODES)
                case_blind = on_windows_program() or os.path.exists(os.path.join(self.path(folder), output))
                result = run([name] + options, self.path(folder))
                if case_blind:
                    self.assert_result(result, 1, BANNER,
                                       b"Input and output are the same file: %s\n" % output.encode("utf-8"))
                    self.assertEqual(sorted(os.listdir(self.path(folder))), [name])
                else:
                    self.assert_result(result, 0, BANNER + alaw_info(16, 8000) + alaw_progress(len(CODES)))
                    self.assertEqual(self.read_in(folder, output), alaw_to_wave_expected(CODES))
                self.assertEqual(self.read_in(folder, name), CODES)


if __name__ == "__main__":
    unittest.main()
