"""Files that are not sound at all (images, documents, archives, programs,
video, AAC, and text such as a web server's error body) are refused with
"Not a raw A-law or WAVE file", from a file and from a pipe alike, and no
output is made; real recordings in every raw coding still convert as A-law,
whatever their level or content."""

import bz2
import gzip
import io
import lzma
import os
import shutil
import struct
import subprocess
import sys
import unittest
import zipfile

from orvane_e2e import BANNER, TempDirTestCase, bit_reverse, program_command

SOX = shutil.which("sox")
FFMPEG = shutil.which("ffmpeg")
ESPEAK = shutil.which("espeak-ng")
ZSTD = shutil.which("zstd")
TIMEOUT = 30


def refused(name):
    return b"Not a raw A-law or WAVE file: %s\n" % name.encode()


TEXTS = {
    "error.json": b'{\n  "message": "Not Found",\n  "status": 404\n}\n',
    "drawing.svg": b'<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">\n<rect/>\n</svg>\n',
    "feed.xml": b"<rss version=\"2.0\">\n<channel><title>x</title></channel>\n</rss>\n",
    "head.html": b"<head>\n<meta charset=\"utf-8\">\n<title>Not Found</title>\n</head>\n",
    "comment.html": b"<!-- served by a proxy -->\n<p>Gateway Timeout</p>\n",
    "404.txt": b"404 Not Found\n",
    "script.sh": b"#!/bin/sh\necho 'caf\xc3\xa9'\n" * 40,
}


def minimal_pdf():
    return b"%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n"


def windows_program():
    header = bytearray(0x100)
    header[0:2] = b"MZ"
    struct.pack_into("<I", header, 0x3C, 0x80)
    header[0x80:0x84] = b"PE\0\0"
    return bytes(header) + bytes(512)


def seven_zip():
    return b"7z\xbc\xaf\x27\x1c\x00\x04" + bytes(24)


def zip_archive(entries):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name, data in entries:
            archive.writestr(name, data)
    return buffer.getvalue()


class NotSound(TempDirTestCase):
    def assert_refused_everywhere(self, name):
        """Refused as a file, and through a pipe with the audio bound for
        standard output, which stays empty; no file is made."""
        before = sorted(os.listdir(self.dir))
        result = self.run_program(name, timeout=TIMEOUT)
        self.assert_result(result, 1, BANNER, refused(name))
        with open(self.path(name), "rb") as handle:
            completed = subprocess.run(program_command() + ["-", "-o", "-"], cwd=self.dir, stdin=handle,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
        self.assertEqual((completed.returncode, completed.stdout, completed.stderr.replace(b"\r\n", b"\n")),
                         (1, b"", BANNER + refused("-")))
        self.assertEqual(sorted(os.listdir(self.dir)), before)

    def test_files_made_here(self):
        payload = b"".join(struct.pack("<H", (i * 7919) & 0xFFFF) for i in range(4000))
        files = {
            "data.gz": gzip.compress(payload),
            "data.bz2": bz2.compress(payload),
            "empty.bz2": bz2.compress(b""),
            "data.xz": lzma.compress(payload),
            "data.zip": zip_archive([("a.bin", payload)]),
            "empty.zip": zip_archive([]),
            "data.7z": seven_zip(),
            "doc.pdf": minimal_pdf(),
            "setup.exe": windows_program(),
        }
        files.update(TEXTS)
        python = os.path.realpath(sys.executable)
        with open(python, "rb") as handle:
            start = handle.read(100000)
        if start.startswith(b"\x7fELF"):
            files["python"] = start
        for name, content in files.items():
            with self.subTest(name):
                self.write(name, content)
                self.assert_refused_everywhere(name)

    @unittest.skipUnless(FFMPEG, "needs ffmpeg (scripts/install-deps installs it)")
    def test_files_ffmpeg_writes(self):
        ffmpeg = [FFMPEG, "-nostdin", "-hide_banner", "-loglevel", "error", "-y"]
        picture = ["-f", "lavfi", "-i", "testsrc=size=64x48:rate=1", "-frames:v", "1"]
        sound = ["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000:duration=1"]
        made = {
            "frame.png": ffmpeg + picture + ["frame.png"],
            "frame.jpg": ffmpeg + picture + ["frame.jpg"],
            "frame.gif": ffmpeg + picture + ["frame.gif"],
            "tone.aac": ffmpeg + sound + ["-c:a", "aac", "-f", "adts", "tone.aac"],
            "tone.mka": ffmpeg + sound + ["tone.mka"],
            "tone.webm": ffmpeg + sound + ["-c:a", "libopus", "tone.webm"],
        }
        for name, command in made.items():
            with self.subTest(name):
                completed = subprocess.run(command, cwd=self.dir, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                           timeout=TIMEOUT)
                if completed.returncode != 0 and name == "tone.webm":
                    continue  # an ffmpeg without libopus
                self.assertEqual(completed.returncode, 0, completed.stderr)
                self.assert_refused_everywhere(name)

    @unittest.skipUnless(ZSTD, "needs zstd")
    def test_zstd(self):
        self.write("data", bytes(range(256)) * 40)
        self.run_tool(ZSTD, "-q", "data", "-o", "data.zst")
        self.assert_refused_everywhere("data.zst")


@unittest.skipUnless(SOX and ESPEAK, "needs sox and espeak-ng (scripts/install-deps installs them)")
class RecordingsStayALaw(TempDirTestCase):
    """Recordings made here, in each raw coding, are converted, never refused:
    speech from loud to barely there, silence, noise, tones across the band
    and DTMF."""

    def signals(self):
        self.run_tool(ESPEAK, "-w", "speech.wav", "Please leave a message after the tone. Thank you for calling.")
        made = []
        for gain in (0, -20, -40, -60, -80):
            name = "speech%d.wav" % -gain
            self.run_tool(SOX, "speech.wav", "-r", "8000", "-c", "1", "-b", "16", name, "gain", str(gain))
            made.append(name)
        synth = {
            "silence.wav": ["trim", "0", "0.5"],
            "noise.wav": ["synth", "1", "whitenoise", "gain", "-30"],
            "tone50.wav": ["synth", "0.5", "sine", "50", "gain", "-10"],
            "tone2000.wav": ["synth", "1", "sine", "2000", "gain", "-50"],
            "tone3900.wav": ["synth", "0.5", "sine", "3900", "gain", "-3"],
            "dtmf.wav": ["synth", "0.3", "sine", "697", "sine", "1209", "channels", "1", "gain", "-6"],
        }
        for name, effects in synth.items():
            self.run_tool(SOX, "-n", "-r", "8000", "-c", "1", "-b", "16", name, *effects)
            made.append(name)
        return made

    def test_no_recording_is_refused(self):
        reverse = bytes(bit_reverse(i) for i in range(256))
        for wav in self.signals():
            raws = {}
            for kind, options in (("al", ["-t", "al"]), ("ul", ["-t", "ul"]), ("s16", ["-t", "s16", "-L"])):
                name = wav[:-4] + "." + kind
                self.run_tool(SOX, wav, *options, name)
                raws[name] = self.read(name)
            raws[wav[:-4] + ".711"] = raws[wav[:-4] + ".al"].translate(reverse)
            for name, content in raws.items():
                # as it is, and cut to a bound's length
                for cut in (None, 700, 512, 100):
                    with self.subTest(name, cut=cut):
                        self.write("in.raw", content[:cut])
                        result = self.run_program("in.raw", "-oout.wav", "-s", timeout=TIMEOUT)
                        self.assert_status(result, 0)


if __name__ == "__main__":
    unittest.main()
