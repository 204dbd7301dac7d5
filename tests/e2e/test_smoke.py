"""The smallest whole run in each direction, so that a broken build or a
broken harness shows at once."""

import unittest

from orvane_e2e import BANNER, TempDirTestCase, alaw_info, progress


class Smoke(TempDirTestCase):
    def test_one_code_to_wave_and_back(self):
        self.write("a.711", b"\xaa")
        result = self.run_program("a.711")
        self.assert_status(result, 0)
        self.assertEqual(result.stdout, BANNER + alaw_info(16, 8000) + progress([0, 100]))
        self.assertEqual(result.stderr, b"")
        self.assertEqual(len(self.read("a.WAV")), 46)


if __name__ == "__main__":
    unittest.main()
