"""Files of other sound and container formats are refused before any output
is opened, with "Not a raw A-law or WAVE file", instead of being converted as
A-law into noise; raw A-law whose first bytes only resemble a signature
still converts."""

import os
import shutil
import unittest

from orvane_e2e import BANNER, TempDirTestCase, alaw_info, alaw_progress, alaw_to_wave_expected

SOX = shutil.which("sox")
FFMPEG = shutil.which("ffmpeg")
TIMEOUT = 20
EARLIER_OUTPUT = b"a WAVE file made earlier"
BODY = bytes(range(256)) * 4
ASF_GUID = bytes.fromhex("3026b2758e66cf11a6d900aa0062ce6c")


def refused(name):
    return b"Not a raw A-law or WAVE file: %s\n" % name.encode()


class OtherFormatCase(TempDirTestCase):
    def empty_folder(self):
        for name in os.listdir(self.dir):
            os.remove(self.path(name))

    def assert_refused(self, name):
        """Refused, with no output made and an earlier one left alone."""
        result = self.run_program(name, timeout=TIMEOUT)
        self.assert_result(result, 1, BANNER, refused(name))
        self.assertEqual(self.listing(), [name])
        self.write("earlier.WAV", EARLIER_OUTPUT)
        result = self.run_program(name, "-oearlier.WAV", "-s", timeout=TIMEOUT)
        self.assert_result(result, 1, BANNER)
        self.assertEqual(self.read("earlier.WAV"), EARLIER_OUTPUT)

    def assert_alaw(self, name, content):
        result = self.run_program(name, timeout=TIMEOUT)
        self.assert_result(result, 0, BANNER + alaw_info(16, 8000) + alaw_progress(len(content)))
        self.assertEqual(self.read(name.rsplit(".", 1)[0] + ".WAV"), alaw_to_wave_expected(content))


class Signatures(OtherFormatCase):
    def test_crafted_starts(self):
        # (label, first bytes, refused); BODY follows each.
        # The whole signature table has unit rows; a process shows that a
        # refusal opens no output and leaves an earlier one alone, and that
        # a near miss converts. (label, first bytes, refused); BODY follows.
        cases = [
            ("FLAC", b"fLaC", True),
            ("AVI", b"RIFF\0\0\4\0AVI ", True),
            ("WMA", ASF_GUID, True),
            ("ID3 then version 5", b"ID3\x05", False),
            ("the ASF GUID with its last byte changed", ASF_GUID[:15] + b"\0", False),
        ]
        for label, start, is_refused in cases:
            with self.subTest(label):
                self.empty_folder()
                content = start + BODY
                self.write("in.x", content)
                if is_refused:
                    self.assert_refused("in.x")
                else:
                    self.assert_alaw("in.x", content)

    def test_files_shorter_than_a_signature_stay_alaw(self):
        for content in (b"fLa", b"RIFF\0\0\0\0AV"):
            with self.subTest(content=content):
                self.write("short.x", content)
                self.assert_alaw("short.x", content)


@unittest.skipUnless(SOX and FFMPEG, "needs sox and ffmpeg (scripts/install-deps installs them)")
class FilesOtherToolsWrite(OtherFormatCase):
    def test_refused_and_no_output(self):
        source = ["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000:duration=1"]
        ffmpeg = [FFMPEG, "-nostdin", "-hide_banner", "-loglevel", "error", "-y"] + source
        made = {
            "tone.mp3": ffmpeg + ["tone.mp3"],
            "tone.flac": ffmpeg + ["tone.flac"],
            "tone.ogg": ffmpeg + ["tone.ogg"],
            "tone.m4a": ffmpeg + ["tone.m4a"],
            "tone.aiff": [SOX, "-n", "-r", "8000", "tone.aiff", "synth", "1", "sine", "440"],
            "tone.au": [SOX, "-n", "-r", "8000", "-e", "a-law", "tone.au", "synth", "1", "sine", "440"],
        }
        for name, command in made.items():
            with self.subTest(name):
                self.empty_folder()
                self.run_tool(*command)
                self.assert_refused(name)


if __name__ == "__main__":
    unittest.main()
