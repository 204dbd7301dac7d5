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

    def test_mpeg_audio_without_a_tag(self):
        # MPEG-1 Layer III, 128 kbit/s, 44100 Hz: frames of 417 bytes.
        header = b"\xff\xfb\x90\x64"
        frame = header + bytes(413)
        mpeg25_layer2 = b"\xff\xe5\xe8\x00" + bytes(2876)  # 160 kbit/s at 8000 Hz: 2880 bytes
        layer1 = b"\xff\xff\x10\x00" + bytes(28)  # 32 kbit/s at 44100 Hz: 32 bytes
        cases = [
            ("two frames", frame * 2 + BODY, True),
            ("one frame that ends with the file", frame, True),
            ("MPEG-2.5 Layer II at 8000 Hz", mpeg25_layer2 * 2, True),
            ("MPEG-1 Layer I, padded", b"\xff\xff\x12\x00" + bytes(32) + layer1, True),
            ("second header one byte late", frame + b"\0" + frame, False),
            ("second header of another layer", frame + b"\xff\xfd\x90\x64" + BODY, False),
            ("second header at another rate", frame + b"\xff\xfb\x94\x64" + BODY, False),
            ("one byte more than a frame", frame + b"\xff", False),
            ("free bit rate", b"\xff\xfb\x00\x64" + bytes(413) + b"\xff\xfb\x00\x64" + BODY, False),
            ("bit rate index 15", b"\xff\xfb\xf0\x64" + bytes(413) + frame, False),
            ("reserved version", b"\xff\xeb\x90\x64" + bytes(413) + frame, False),
            ("reserved emphasis", b"\xff\xfb\x90\x66" + bytes(413) + frame, False),
        ]
        self.assert_cases(cases)

    def test_web_and_markup_pages(self):
        cases = [
            ("HTML5", b"<!DOCTYPE html>\n<html><body>Not found</body></html>\n", True),
            ("lower case, after blank lines", b"\r\n\r\n  <!doctype HTML>\n", True),
            ("html tag first, after a byte-order mark", b"\xef\xbb\xbf<HTML lang=\"en\">", True),
            ("XML", b"<?xml version=\"1.0\"?><error/>", True),
            ("a shorter tag", b"<htm>" + BODY, False),
            ("a longer tag name", b"<html5>" + BODY, False),
            ("a byte before the tag", b"x<html>" + BODY, False),
            ("a blank inside", b"<? xml version" + BODY, False),
            ("two byte-order marks", b"\xef\xbb\xbf\xef\xbb\xbf<html>" + BODY, False),
            ("the name cut by the end of the file", b"<!DOCTYP", False),
        ]
        self.assert_cases(cases)

    def assert_cases(self, cases):
        for label, content, is_refused in cases:
            with self.subTest(label):
                self.empty_folder()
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
            "untagged.mp3": ffmpeg + ["-id3v2_version", "0", "-write_xing", "0", "untagged.mp3"],
            "untagged-xing.mp3": ffmpeg + ["-id3v2_version", "0", "untagged-xing.mp3"],
            "untagged.mp2": ffmpeg + ["-ar", "16000", "-c:a", "mp2", "-id3v2_version", "0", "untagged.mp2"],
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
