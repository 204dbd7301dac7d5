"""File names as the platform compares them. Where names are case-blind
(Windows, and a Windows program under Wine), an A-law input named rec.wav
has the default output rec.WAV, which is the input itself: the run must be
refused and the input kept. Where case matters they are two files and the
input converts."""

import os
import unittest

from orvane_e2e import BANNER, TempDirTestCase, alaw_info, alaw_progress, alaw_to_wave_expected, on_windows_program

CODES = bytes([0x0A, 0xAA, 0x54, 0x55])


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


if __name__ == "__main__":
    unittest.main()
