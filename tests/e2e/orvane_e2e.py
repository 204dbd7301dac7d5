"""Shared helpers for the end-to-end tests: they run the built program as a
user would and look at what it prints, its exit status and the files it
leaves behind.

The command that starts the program comes from ORVANE_COMMAND (split like a
shell would split it), so the same tests can run a cross-built program under
an emulator: ORVANE_COMMAND="wine64 build-win/orvane.exe", for instance.
ORVANE_FOLD_CRLF=1 folds CR LF to LF in console output, for platforms whose
console streams are in text mode.
"""

import hashlib
import os
import shlex
import shutil
import struct
import subprocess
import tempfile
import unittest

BANNER = b"Orvane V1.04\nCopyright (C) the Orvane developers\n\n"

USAGE = (
    b"Convert ISDN aLaw to WAV and vice versa. The format of the\n"
    b"<infile> will be detected automaticly.\n\n"
    b"Default conversion:\n"
    b"  <infile>.* to <infile>.WAV, if <infile> is in aLaw format\n"
    b"  <infile>.* to <infile>.711, if <infile> is in WAV format\n\n"
    b"Default output format for WAV is: 8kHz, 16 Bit, Mono\n\n"
    b"Usage   : %s <infile> [options]\n\n"
    b"Options : -o<outfile>  default <infile>.711 or <infile>.wav\n"
    b"          -f<freq>     <freq> in kHz, must be 8, 11, 22 or 44 (default 8)\n"
    b"          -q<bits>     <bits> must be 8 or 16                 (default 16)\n"
    b"          -s           silent mode, no error msg's\n\n"
    b"Note: By WAV to aLaw conversion, -f and -q are ignored,\n\n"
)

# The raw kinds that -t takes, as the message for a refused one lists them.
KIND_CHOICES = b"la, al, ul, lu, sln or gsm"

# What --help prints after the usage (-h and -? print the usage alone); a
# build without libgsm (ORVANE_GSM=0) says so of GSM.
MORE_OPTIONS = (
    b"More options:\n"
    b"          -g           high fidelity: G.711's levels and encoder, band-limited\n"
    b"                       rate changes (always so for kinds and codings but la and PCM)\n"
    b"          -t<kind>     raw kind of <infile>, or of the output of a WAV <infile>:\n"
    b"            la   ISDN aLaw, bit-reversed (default)      <infile>.711\n"
    b"            al   aLaw in standard bit order             <infile>.alaw\n"
    b"            ul   uLaw (mu-law)                          <infile>.ulaw\n"
    b"            lu   uLaw, bit-reversed                     <infile>.lu\n"
    b"            sln  16-bit signed linear, little-endian    <infile>.sln\n"
    + b"            gsm  %-38s <infile>.gsm\n" % (
        b"GSM 6.10, 33-byte frames" if os.environ.get("ORVANE_GSM") == "1" else b"GSM 6.10 (not in this build)") +
    b"                       (the default output name of a WAV <infile>; a raw <infile>\n"
    b"                       gives <infile>.WAV), also by the name's extension; 8000 Hz\n"
    b"          -e<coding>   WAV coding: signed or unsigned (PCM, by -q), a-law or\n"
    b"                       mu-law (also u-law); ignored by WAV to raw conversion\n"
    b"          -            as <infile>: standard input, written to standard output\n"
    b"          -o -         write to standard output\n"
    b"          --version    show the version only\n"
    b"\n"
)


def program_command():
    command = os.environ.get("ORVANE_COMMAND")
    if not command:
        raise unittest.SkipTest("ORVANE_COMMAND is not set")
    return shlex.split(command)


def fold_crlf():
    return os.environ.get("ORVANE_FOLD_CRLF") == "1"


def on_windows_program():
    """True when the program under test is a Windows build."""
    return program_command()[-1].lower().endswith(".exe")


class Result:
    def __init__(self, args, stdout, stderr, status):
        self.args = args
        self.stdout = stdout
        self.stderr = stderr
        self.status = status

    def __repr__(self):
        """Everything a failed check needs to say what happened: the whole
        command, its exit status and its whole console output."""
        return "\n  command: %s\n  status: %r\n  stdout: %r\n  stderr: %r" % (
            shlex.join(self.args), self.status, self.stdout, self.stderr)


def run(args, cwd, stdin=subprocess.DEVNULL, timeout=600, max_file_size=None):
    """Runs the program with args in cwd; returns its console output and status.

    max_file_size (POSIX only) caps every file the program writes, so that a
    test with a huge input cannot fill the disk when the program goes wrong."""
    limit = None
    if max_file_size is not None and os.name == "posix":
        import resource

        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (max_file_size, max_file_size))
    command = program_command() + list(args)
    completed = subprocess.run(
        command, cwd=cwd, stdin=stdin,
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout, preexec_fn=limit)
    out, err = completed.stdout, completed.stderr
    if fold_crlf():
        out, err = out.replace(b"\r\n", b"\n"), err.replace(b"\r\n", b"\n")
    return Result(command, out, err, completed.returncode)


def program_name():
    """What the program sees as its own name (argv[0]) in the usage text.

    Wine hands a Windows program its full path in DOS form, on the drive Z:
    that stands for the root folder, whatever name it was started by."""
    name = program_command()[-1]
    if on_windows_program() and os.name == "posix":
        return "Z:" + os.path.abspath(name).replace("/", "\\")
    return name


def progress(percentages):
    """The progress display for the given sequence of shown percentages."""
    text = b"%3d%% converted.\r" % percentages[0]
    for value in percentages[1:]:
        text += b"%3d\r" % value
    return text


def alaw_info(bits, rate):
    return b"Input format:  aLaw 8000 Hz Mono\nOutput format: WAVe %d-Bit %d Hz Mono\n\n" % (bits, rate)


def wave_info(bits, rate, channels_text):
    return b"Input format:  WAVe %d-Bit %d Hz %s\nOutput format: aLaw 8000 Hz Mono\n\n" % (
        bits, rate, channels_text)


def u16(value):
    return struct.pack("<H", value)


def u32(value):
    return struct.pack("<I", value)


def chunk(tag, body, pad=True):
    """A chunk; an odd body gets its fill byte unless pad is False."""
    fill = b"\0" if pad and len(body) % 2 else b""
    return tag + u32(len(body)) + body + fill


def fmt_body(format_tag=1, channels=1, rate=8000, bits=16, block_align=None, extra=b""):
    if block_align is None:
        block_align = channels * ((bits + 7) // 8)
    return struct.pack("<HHIIHH", format_tag, channels, rate, rate * block_align, block_align, bits) + extra


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + u32(len(body)) + body


def wave_bytes(samples, rate=8000, bits=16, channels=1, format_tag=1, block_align=None,
               data_size=None, extra_chunks=b"", fmt_extra=b""):
    """A WAVE file image; extra_chunks go between the format and data chunks,
    and the data chunk's size may claim other than the samples given."""
    if data_size is None:
        data_size = len(samples)
    fmt = fmt_body(format_tag, channels, rate, bits, block_align, fmt_extra)
    return riff(chunk(b"fmt ", fmt, pad=False), extra_chunks, b"data" + u32(data_size) + samples)


def published_g711_table(name):
    """The 256 values of one of G.711's published code tables in tests/data
    (rows "| R_ | hh | ... | hh |"), read as the data file has them."""
    path = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "data", name)
    table = {}
    with open(path, encoding="utf-8") as handle:
        for line in handle:
            cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
            if len(cells) == 17 and len(cells[0]) == 2 and cells[0].endswith("_"):
                row = int(cells[0][0], 16)
                for column, cell in enumerate(cells[1:]):
                    table[16 * row + column] = int(cell, 16)
    assert sorted(table) == list(range(256)), path
    return [table[code] for code in range(256)]


def sha256(path):
    with open(path, "rb") as handle:
        return hashlib.sha256(handle.read()).hexdigest()


class TempDirTestCase(unittest.TestCase):
    """Each test gets a fresh temporary folder of its own."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="orvane-e2e-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as handle:
            handle.write(data)
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as handle:
            return handle.read()

    def run_program(self, *args, **kwargs):
        return run(args, self.dir, **kwargs)

    def run_tool(self, *command, timeout=20):
        """Runs another program (sox, ffmpeg, ...) in the folder; it must
        succeed. Returns its standard output."""
        completed = subprocess.run(command, cwd=self.dir, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   timeout=timeout)
        self.assertEqual(completed.returncode, 0, (command, completed.stderr))
        return completed.stdout

    def assert_result(self, result, status, stdout, stderr=b""):
        """The whole console output and the exit status, compared at once so
        that a failure shows all three, and the command."""
        self.assertEqual((result.status, result.stdout, result.stderr), (status, stdout, stderr), result)

    def assert_status(self, result, status):
        """The exit status alone; a failure shows the command and its whole
        console output."""
        self.assertEqual(result.status, status, result)

    def listing(self):
        """Every entry under the folder, as a sorted list of relative paths
        with "/" between their parts (folders included)."""
        entries = []
        for root, dirs, files in os.walk(self.dir):
            for name in dirs + files:
                entries.append(os.path.relpath(os.path.join(root, name), self.dir).replace(os.sep, "/"))
        return sorted(entries)


# A reference model of the A-law side, written from the definition of the
# level ladder rather than from the program, so that a test can say which
# bytes a conversion must give.

def bit_reverse(byte):
    """Bit k of the byte becomes bit 7 - k."""
    return int("{:08b}".format(byte)[::-1], 2)


def ladder_value(m):
    """Distance from 0x8000 of the level for magnitude index m (0..127)."""
    segment, step = m >> 4, m & 15
    if segment == 0:
        return 16 * (step + 1)
    return 32 + (16 + step) * 2 ** (segment + 3)


def level_table():
    """The 256 levels of the ladder, centred at index 128."""
    levels = [0] * 256
    for m in range(127):
        levels[128 + m] = 0x8000 + ladder_value(m)
    for m in range(1, 128):
        levels[128 - m] = 0x8000 - ladder_value(m)
    levels[255] = 0xFFFF
    return levels


def decode_table():
    """The level of each line code (a stored byte of an A-law file)."""
    levels = level_table()
    table = []
    for code in range(256):
        plain = bit_reverse(code ^ 0xAA)
        m = plain & 0x7F
        table.append(levels[128 - m] if plain & 0x80 else levels[128 + m])
    return table


# Copies of each sample per input code, phase by phase, at each output rate.
REPEAT_PATTERNS = {8000: [1], 11025: [1, 2, 1, 1, 2, 1, 2, 1], 22050: [3, 3, 2, 3], 44100: [5, 6]}


def alaw_sample_count(codes, rate):
    """How many samples a WAVE output holds for the given number of codes."""
    pattern = REPEAT_PATTERNS[rate]
    whole, rest = divmod(codes, len(pattern))
    return whole * sum(pattern) + sum(pattern[:rest])


def alaw_to_wave_expected(codes, bits=16, rate=8000):
    """The whole WAVE file that converting the A-law bytes must give: the
    level's high byte at 8 bits, 0x8000 - level (signed, little-endian) at
    16 bits, each repeated as the rate's pattern says."""
    levels = decode_table()
    pattern = REPEAT_PATTERNS[rate]
    samples = bytearray()
    for index, code in enumerate(codes):
        level = levels[code]
        if bits == 8:
            sample = bytes([level >> 8])
        else:
            sample = struct.pack("<H", (0x8000 - level) & 0xFFFF)
        samples += sample * pattern[index % len(pattern)]
    return wave_bytes(bytes(samples), rate=rate, bits=bits)


def alaw_progress(codes):
    """The progress display of an A-law conversion of that many codes: each
    whole percentage codes_read * 100 // codes once, as it first appears."""
    shown = [0]
    for done in range(1, codes + 1):
        percentage = done * 100 // codes
        if percentage != shown[-1]:
            shown.append(percentage)
    return progress(shown)
