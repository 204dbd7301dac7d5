"""Raw A-law in, WAVE out: the samples, the header, the console texts, and
which inputs count as A-law in the first place."""

import os
import struct
import threading
import unittest

from orvane_e2e import (BANNER, TempDirTestCase, alaw_info, alaw_progress, alaw_to_wave_expected, decode_table,
                        on_windows_program, progress, wave_bytes, wave_info)

RATES = (8000, 11025, 22050, 44100)

# Every line code once, then a few telling ones again so that every phase
# of every repeat pattern meets a change of value.
ALL_CODES = bytes(range(256)) + bytes([0x0A, 0xAA, 0xAB, 0x54, 0x55, 0x2B, 0xD5]) * 7


class Samples(TempDirTestCase):
    def test_every_code_at_every_width_and_rate(self):
        self.write("rec.711", ALL_CODES)
        for bits in (8, 16):
            for rate in RATES:
                with self.subTest(bits=bits, rate=rate):
                    result = self.run_program("rec.711", "-q%d" % bits, "-f%d" % rate)
                    self.assert_result(result, 0, BANNER + alaw_info(bits, rate) + alaw_progress(len(ALL_CODES)))
                    self.assertEqual(self.read("rec.WAV"), alaw_to_wave_expected(ALL_CODES, bits, rate))

    def test_telling_codes_give_these_samples(self):
        # levels 0x8060, 0x8010 (both signs of zero), 0xFFFF, 0x03E0, 0x7FE0
        codes = bytes([0x0A, 0xAA, 0xAB, 0x54, 0x55, 0x2B])
        self.write("rec.711", codes)
        for bits, samples in [
            (16, bytes.fromhex("A0FF F0FF F0FF 0180 207C 2000")),
            (8, bytes.fromhex("80 80 80 FF 03 7F")),
        ]:
            with self.subTest(bits=bits):
                self.assert_status(self.run_program("rec.711", "-q%d" % bits), 0)
                self.assertEqual(self.read("rec.WAV")[44:], samples)

    def test_the_repeat_pattern_starts_at_its_first_phase(self):
        self.write("rec.711", bytes([0x0A, 0x2B, 0x54]))
        for rate, samples in [
            (11025, b"\x80" + b"\x7f" * 2 + b"\xff"),
            (22050, b"\x80" * 3 + b"\x7f" * 3 + b"\xff" * 2),
            (44100, b"\x80" * 5 + b"\x7f" * 6 + b"\xff" * 5),
        ]:
            with self.subTest(rate=rate):
                self.assert_status(self.run_program("rec.711", "-q8", "-f%d" % rate), 0)
                self.assertEqual(self.read("rec.WAV")[44:], samples)

    def test_sample_counts(self):
        counts = {
            8000: [1, 2, 3, 8, 1000],
            11025: [1, 3, 4, 11, 1375],
            22050: [3, 6, 8, 22, 2750],
            44100: [5, 11, 16, 44, 5500],
        }
        for rate, samples in counts.items():
            for codes, expected in zip([1, 2, 3, 8, 1000], samples):
                with self.subTest(rate=rate, codes=codes):
                    data = (ALL_CODES * 4)[:codes]
                    self.write("rec.711", data)
                    self.assert_status(self.run_program("rec.711", "-f%d" % rate), 0)
                    written = self.read("rec.WAV")
                    self.assertEqual(len(written), 44 + 2 * expected)
                    self.assertEqual(struct.unpack_from("<I", written, 40)[0], 2 * expected)
                    self.assertEqual(written, alaw_to_wave_expected(data, 16, rate))


class Header(TempDirTestCase):
    def test_final_header(self):
        # (option, header, file length) for 1000 codes
        for option, header, length in [
            ("-q8", "52494646 0C040000 57415645 666D7420 10000000 0100 0100 401F0000 401F0000 0100 0800"
                    "64617461 E8030000", 1044),
            ("-f44", "52494646 1C2B0000 57415645 666D7420 10000000 0100 0100 44AC0000 88580100 0200 1000"
                     "64617461 F82A0000", 44 + 11000),
        ]:
            with self.subTest(option=option):
                self.write("rec.711", b"\x00" * 1000)
                self.assert_status(self.run_program("rec.711", option), 0)
                written = self.read("rec.WAV")
                self.assertEqual(written[:44], bytes.fromhex(header))
                self.assertEqual(len(written), length)

    def test_empty_input(self):
        self.write("rec.711", b"")
        for bits, rate in [(16, 8000), (8, 22050)]:
            with self.subTest(bits=bits, rate=rate):
                result = self.run_program("rec.711", "-q%d" % bits, "-f%d" % rate)
                self.assert_result(result, 0, BANNER + alaw_info(bits, rate) + progress([0]))
                block_align = bits // 8
                self.assertEqual(self.read("rec.WAV"), b"RIFF" + struct.pack("<I", 36) + b"WAVEfmt " + struct.pack(
                    "<IHHIIHH", 16, 1, 1, rate, rate * block_align, block_align, bits) + b"data" + b"\0" * 4)


class Console(TempDirTestCase):
    def test_progress(self):
        cases = [
            (1, [0, 100]),
            (3, [0, 33, 66, 100]),
            (7, [0, 14, 28, 42, 57, 71, 85, 100]),
            (50, list(range(0, 101, 2))),
            (300, list(range(101))),
        ]
        for codes, shown in cases:
            with self.subTest(codes=codes):
                self.write("rec.711", b"\x55" * codes)
                for rate in (8000, 44100):
                    result = self.run_program("rec.711", "-f%d" % rate)
                    self.assert_result(result, 0, BANNER + alaw_info(16, rate) + progress(shown))

    def test_information_line(self):
        self.write("rec.711", b"\xaa")
        for options, bits, rate in [([], 16, 8000), (["-q8", "-f22"], 8, 22050), (["-f11", "-q16"], 16, 11025),
                                    (["-q8", "-f44100"], 8, 44100)]:
            with self.subTest(options=options):
                result = self.run_program("rec.711", *options)
                self.assertEqual(result.stdout, BANNER + alaw_info(bits, rate) + progress([0, 100]))

    def test_silent_mode_keeps_the_progress_and_drops_the_information_line(self):
        self.write("rec.711", ALL_CODES)
        for options in (["-s"], ["-S", "-q8", "-f11"]):
            with self.subTest(options=options):
                result = self.run_program("rec.711", *options)
                self.assert_result(result, 0, BANNER + alaw_progress(len(ALL_CODES)))
                bits, rate = (8, 11025) if "-q8" in options else (16, 8000)
                self.assertEqual(self.read("rec.WAV"), alaw_to_wave_expected(ALL_CODES, bits, rate))

    def test_one_hundred_million_codes_show_every_percentage_once(self):
        # A sparse input, so that the test costs little disk and time; a
        # percentage formed in 32 bits would wrap after 42,949,673 codes.
        size = 100000000
        with open(self.path("big.711"), "wb") as handle:
            handle.truncate(size)
        result = self.run_program("big.711", "-q8", timeout=300, max_file_size=size + 44)
        self.assert_result(result, 0, BANNER + alaw_info(8, 8000) + progress(list(range(101))))
        sample = bytes([decode_table()[0] >> 8])
        with open(self.path("big.WAV"), "rb") as handle:
            header = bytearray(wave_bytes(b"", bits=8))
            struct.pack_into("<I", header, 4, size + 36)
            struct.pack_into("<I", header, 40, size)
            self.assertEqual(handle.read(44), bytes(header))
            chunk = sample * (1 << 22)
            remaining = size
            while remaining:
                data = handle.read(min(remaining, len(chunk)))
                self.assertEqual(data, chunk[:len(data)])
                remaining -= len(data)
            self.assertEqual(handle.read(), b"")


    def test_an_input_of_unknown_size_keeps_the_display_at_0(self):
        # A FIFO has no size to measure: it is taken as A-law, converted to
        # its end, and the header is rewritten with what was read.
        if os.name != "posix" or on_windows_program():
            self.skipTest("needs a FIFO as the input, which a Windows program does not see as such")
        fifo = self.path("in.711")
        os.mkfifo(fifo)
        codes = ALL_CODES * 3

        def writer():
            with open(fifo, "wb") as handle:
                handle.write(codes)

        thread = threading.Thread(target=writer, daemon=True)
        thread.start()
        result = self.run_program("in.711", "-f22", timeout=60)
        thread.join(10)
        if thread.is_alive():
            # The program never opened the FIFO: let the writer go.
            os.close(os.open(fifo, os.O_RDONLY | os.O_NONBLOCK))
            thread.join(10)
        self.assert_result(result, 0, BANNER + alaw_info(16, 22050) + progress([0]))
        self.assertEqual(self.read("in.WAV"), alaw_to_wave_expected(codes, 16, 22050))


class Detection(TempDirTestCase):
    HEADER = wave_bytes(b"", bits=8)  # 44 bytes, data_size 0

    def assert_taken_as_alaw(self, content):
        self.write("in.x", content)
        result = self.run_program("in.x")
        self.assert_result(result, 0, BANNER + alaw_info(16, 8000) + alaw_progress(len(content)))
        self.assertEqual(self.read("in.WAV"), alaw_to_wave_expected(content))
        self.assertEqual(self.listing(), ["in.WAV", "in.x"])

    def test_inputs_taken_as_alaw(self):
        one_byte = wave_bytes(b"\x80", bits=8)
        cases = {
            "the first 43 bytes of a header": self.HEADER[:43],
            "lower case riff": b"riff" + one_byte[4:],
            "RIFX": b"RIFX" + one_byte[4:],
            "fmt without its blank": one_byte[:12] + b"fmt\0" + one_byte[16:],
            "upper case FMT": one_byte[:12] + b"FMT " + one_byte[16:],
            "another chunk at byte 12": one_byte[:12] + b"LIST" + one_byte[16:],
            "the tags one byte late": b"\0" + one_byte,
        }
        for label, content in cases.items():
            with self.subTest(label):
                self.assert_taken_as_alaw(content)
                os.remove(self.path("in.WAV"))

    def test_a_header_and_one_byte_is_wave(self):
        self.write("in.x", wave_bytes(b"\x80", bits=8))
        result = self.run_program("in.x")
        self.assert_result(result, 0, BANNER + wave_info(8, 8000, b"Mono") + progress([0, 100]))
        self.assertEqual(self.read("in.711"), b"\xaa")


if __name__ == "__main__":
    unittest.main()
