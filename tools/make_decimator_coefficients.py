#!/usr/bin/env python3
"""Writes the fixed-point FIR stages of the rate changes:

- src/rate/decimator_coefficients.cpp: the stages that bring 12000 to
  96000 Hz down to 8000 Hz, and the chain of stages for each rate, the
  classic one and the band-limited way's (see SHARP_STAGES below);
- tests/e2e/decimator_stages.json: the same stages and chains for the
  end-to-end tests' model of the decimator;
- src/rate/rate_stage_coefficients.h and .cpp: the band-limited stages
  between 8000 Hz and 11025, 22050 and 44100 Hz (see RATE_DOWN and
  RATE_UP below).

    tools/make_decimator_coefficients.py           rewrite the files
    tools/make_decimator_coefficients.py --check   exit 1 if one differs

Plain Python, no numpy: the same file comes out wherever it runs. Every
number that decides the result is written below.

Each stage is a linear-phase low-pass, a windowed sinc (Kaiser window) of
odd length 2D + 1 centred on the output's own time, so that a cascade of
stages has no delay at all. The target for the whole chain is a flat
passband up to 3400 Hz and at least 60 dB rejection from 4600 Hz up. Only
the last stage, into 8000 Hz, needs the sharp edge from 3400 to 4600 Hz;
a stage into a higher rate R only has to remove what would fold below
4600 Hz, everything from R - 4600 Hz up, and the stages after it remove
the rest. So 48000 Hz goes by 3 to 16000 Hz with a short filter and then
by 2 with the sharp one, which costs far less than one sharp filter at
48000 Hz.

12000 Hz is raised by 2 (zeros between the frames, gain 2) to 24000 Hz and
shares the design of the sharp 24000 Hz filter, split into its two phases.

Each tap is rounded to a multiple of 2^-20; then the centre tap (or, in a
phase without one, the two nearest the centre) takes up what rounding lost,
so that every phase sums to exactly 1 and a constant comes out unchanged.

The decimator splits each tap c into high * 2^10 + low, both 16-bit, and
sums each part over 16-bit inputs in 32 bits; the check below makes sure
that no such sum can leave 32 bits, whatever the inputs.
"""

import json
import math
import os
import sys

COEFFICIENT_BITS = 20  # taps are integers in units of 2^-20
SPLIT_BITS = 10  # as the decimator splits them
TAPS_AT_ONCE = 8  # the decimator pads every window to a multiple of this

# name: (input rate, up, down, passband edge, stopband edge, attenuation dB)
STAGES = {
    "half_band_96000": (96000, 1, 2, 3400, 96000 // 2 - 3400, 70.0),
    "third_48000": (48000, 1, 3, 3400, 16000 - 4600, 70.0),
    "half_band_32000": (32000, 1, 2, 3400, 32000 // 2 - 3400, 70.0),
    "half_band_16000": (16000, 1, 2, 3400, 4600, 70.0),
    "third_24000": (24000, 1, 3, 3400, 4600, 70.0),
    "two_thirds_12000": (12000, 2, 3, 3400, 4600, 70.0),
}

# The stages each input rate passes through, in order.
CHAINS = [
    (12000, ["two_thirds_12000"]),
    (16000, ["half_band_16000"]),
    (24000, ["third_24000"]),
    (32000, ["half_band_32000", "half_band_16000"]),
    (48000, ["third_48000", "half_band_16000"]),
    (96000, ["half_band_96000", "third_48000", "half_band_16000"]),
]

# The band-limited way (-g) into 8000 Hz: its last stage keeps nothing from
# 4000 Hz up that could fold back into the band, 78 dB down (70 dB is the
# target, the rest is a margin for the rounded taps), flat to 3400 Hz and
# -3 dB above 3700 Hz. That edge, 3520 to 4000 Hz, is too narrow for a
# half-band stage, whose edge is symmetric about 4000 Hz, so 16000 Hz is
# halved by a plain FIR of all its taps. The stages before it only have to
# keep what would fold below 4600 Hz away, as in the classic chains, since
# the last stage removes everything from 4000 Hz up.
SHARP_STAGES = {
    "sharp_16000": (16000, 1, 2, 3520, 4000, 78.0),
    "sharp_24000": (24000, 1, 3, 3520, 4000, 78.0),
    "sharp_12000": (12000, 2, 3, 3520, 4000, 78.0),
}

SHARP_CHAINS = [
    (12000, ["sharp_12000"]),
    (16000, ["sharp_16000"]),
    (24000, ["sharp_24000"]),
    (32000, ["half_band_32000", "sharp_16000"]),
    (48000, ["third_48000", "sharp_16000"]),
    (96000, ["half_band_96000", "third_48000", "sharp_16000"]),
]

# The rate stages between 8000 Hz and 11025, 22050, 44100 Hz. 44100 and
# 22050 Hz are halved first by half-band stages that only have to keep what
# would fold below 4600 Hz away (passband to 4600 Hz, which keeps them
# half-band), then one polyphase stage takes 11025 Hz to 8000 Hz at exactly
# 320/441. The other way one polyphase stage takes 8000 Hz to any of the
# three rates: 441 phases, output k of rate 8000 * 441 / step lying at
# input time k * step / 441.
#
# A polyphase stage is a Kaiser-windowed sinc cut off at `cutoff`, of
# half-width taps / 2 input steps, so that every phase's window has `taps`
# taps (a multiple of 8): row r serves an output whose time lies r / phases
# of an input step past input n, its taps meeting inputs n - (taps / 2 - 1)
# on. At 8000 Hz the sinc's zeros fall on the inputs, so row 0 is the input
# itself.
RATE_DOWN_HALF_BANDS = {
    "half_band_44100": (44100, 1, 2, 4600, 22050 - 4600, 70.0),
    "half_band_22050": (22050, 1, 2, 4600, 11025 - 4600, 70.0),
}
#
# Down, nothing from 4000 Hz up may fold back: cut off at 3760 Hz with 112
# taps, the stopband starts below 4000 Hz and the -3 dB point lies above
# 3700 Hz. Up, the images of a tone up to 3700 Hz lie from 4300 Hz up: cut
# off at 4000 Hz with 72 taps, the edge from 3700 to 4300 Hz is symmetric
# about 4000 Hz, the images are 78 dB down, and row 0 stays the input
# itself. Both stay flat within 0.01 dB to 3400 Hz.
# name: (input rate, phases, step in phases, taps, cutoff Hz, attenuation dB)
RATE_DOWN = ("rate_down", 11025, 320, 441, 112, 3760, 78.0)
RATE_UP = ("rate_up", 8000, 441, 80, 72, 4000, 78.0)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(ROOT, "src", "rate", "decimator_coefficients.cpp")
MODEL_DATA = os.path.join(ROOT, "tests", "e2e", "decimator_stages.json")
RATE_HEADER = os.path.join(ROOT, "src", "rate", "rate_stage_coefficients.h")
RATE_SOURCE = os.path.join(ROOT, "src", "rate", "rate_stage_coefficients.cpp")


def bessel_i0(x):
    total = 1.0
    term = 1.0
    k = 1
    while term > 1e-21 * total:
        term *= (x / (2 * k)) ** 2
        total += term
        k += 1
    return total


def kaiser_sinc(rate, passband, stopband, attenuation, gain):
    """Taps h[-D..D] at the given (virtual) rate, as floats summing to gain."""
    width = 2 * math.pi * (stopband - passband) / rate
    length = math.ceil((attenuation - 7.95) / (2.285 * width)) + 1
    half = length // 2
    cutoff = (passband + stopband) / 2 / rate  # in cycles per sample
    if abs(cutoff - 0.25) < 1e-12 and half % 2 == 0:
        half += 1  # a half-band filter's outermost taps are odd ones
    beta = 0.1102 * (attenuation - 8.7)
    taps = []
    for k in range(-half, half + 1):
        x = 2 * cutoff * k
        sinc = 1.0 if k == 0 else math.sin(math.pi * x) / (math.pi * x)
        window = bessel_i0(beta * math.sqrt(1.0 - (k / half) ** 2)) / bessel_i0(beta)
        taps.append(2 * cutoff * sinc * window)
    total = sum(taps)
    return half, [gain * t / total for t in taps]


def stage_table(name, stages=STAGES):
    rate, up, down, passband, stopband, attenuation = stages[name]
    half, taps = kaiser_sinc(rate * up, passband, stopband, attenuation, up)
    # Phase p serves outputs i = up * c + p, whose centre lies at virtual
    # input m = down * i; only inputs at m = up * q exist.
    rows = []
    firsts = []
    for phase in range(up):
        centre = down * phase
        first = -((half - centre) // up)  # ceil((centre - half) / up)
        row = []
        q = first
        while up * q - centre <= half:
            row.append(taps[up * q - centre + half])
            q += 1
        rows.append(row)
        firsts.append(first)
        # first input of phase p's window, relative to down * c
    length = max(len(row) for row in rows)
    scale = 1 << COEFFICIENT_BITS
    quantised = []
    for phase, row in enumerate(rows):
        ints = [int(math.floor(t * scale + 0.5)) for t in row]
        lost = scale - sum(ints)
        centre = down * phase - up * firsts[phase]  # virtual offset of the centre in the row
        if centre % up == 0:
            ints[centre // up] += lost
        else:
            left = centre // up
            ints[left] += lost // 2
            ints[left + 1] += lost - lost // 2
        quantised.append(ints + [0] * (length - len(ints)))
    steps = [firsts[p + 1] - firsts[p] for p in range(up - 1)] + [down + firsts[0] - firsts[-1]]
    check_split(name, quantised)
    # What the decimator holds for a stage: every phase's taps padded to a
    # multiple of TAPS_AT_ONCE.
    padded = up * -(-length // TAPS_AT_ONCE) * TAPS_AT_ONCE
    return {"name": name, "rate": rate, "up": up, "down": down, "taps": length, "first": firsts[0],
            "steps": steps, "rows": quantised, "passband": passband, "stopband": stopband,
            "attenuation": attenuation, "padded": padded}


def check_split(name, rows):
    """Each tap split as high * 2^SPLIT_BITS + low, both parts' sums over
    16-bit values stay within 32 bits, whatever the values."""
    for row in rows:
        high = [(c + (1 << (SPLIT_BITS - 1))) >> SPLIT_BITS for c in row]
        low = [c - (h << SPLIT_BITS) for c, h in zip(row, high)]
        for part in (high, low):
            assert max(abs(v) for v in part) < 1 << 15, name
            assert 32768 * sum(abs(v) for v in part) < 1 << 31, name


def quantise_row(row):
    """Taps rounded to units of 2^-COEFFICIENT_BITS, scaled to sum to
    exactly 1; the largest tap takes up what rounding lost."""
    scale = 1 << COEFFICIENT_BITS
    total = sum(row)
    ints = [int(math.floor(t / total * scale + 0.5)) for t in row]
    biggest = max(range(len(ints)), key=lambda i: ints[i])
    ints[biggest] += scale - sum(ints)
    return ints


def fraction_table(design):
    """The rows of a polyphase stage, row r for an output r / phases of an
    input step past an input."""
    name, rate, phases, step, taps, cutoff_hz, attenuation = design
    half = taps // 2
    reach = half - 1
    cutoff = cutoff_hz / rate  # in cycles per input step
    beta = 0.1102 * (attenuation - 8.7)
    rows = []
    for r in range(phases):
        row = []
        for t in range(taps):
            distance = t - reach - r / phases
            x = 2 * cutoff * distance
            sinc = 1.0 if distance == 0 else math.sin(math.pi * x) / (math.pi * x)
            inside = 1.0 - (distance / half) ** 2
            window = bessel_i0(beta * math.sqrt(inside)) / bessel_i0(beta) if inside > 0 else 0.0
            row.append(2 * cutoff * sinc * window)
        rows.append(quantise_row(row))
    assert taps % TAPS_AT_ONCE == 0, name
    check_split(name, rows)
    return {"name": name, "rate": rate, "phases": phases, "step": step, "taps": taps, "reach": reach,
            "cutoff": cutoff_hz, "attenuation": attenuation, "rows": rows}


def format_row(values, indent="    "):
    lines = []
    line = indent
    for v in values:
        item = "%d," % v
        if len(line) + len(item) + 1 > 110:
            lines.append(line.rstrip())
            line = indent
        line += item + " "
    lines.append(line.rstrip())
    return "\n".join(lines)


HEADER_NOTE = ["// Made by tools/make_decimator_coefficients.py, which holds the design and its",
               "// parameters; run it again rather than editing this file."]


def constants_checks(most_taps, history):
    """What the decimator's constants must be for these stages, checked by the
    compiler, so that neither side can change without the other."""
    return [
        "// What the stages below were made for; the constants are the decimator's.",
        "static_assert(coefficient_bits == %d, \"taps in other units\");" % COEFFICIENT_BITS,
        "static_assert(decimator_split_bits == %d, \"taps split otherwise\");" % SPLIT_BITS,
        "static_assert(decimator_taps_at_once == %d, \"windows padded otherwise\");" % TAPS_AT_ONCE,
        "static_assert(decimator_most_taps >= %d, \"a stage's taps do not fit\");" % most_taps,
        "static_assert(decimator_history >= %d, \"a window reaches further back than is kept\");" % history,
    ]


def stage_arrays(tables):
    out = []
    for t in tables:
        rows = t["rows"]
        out.append("// %d Hz%s down %d: passband to %d Hz, stopband from %d Hz, %.0f dB Kaiser." % (
            t["rate"], " up %d," % t["up"] if t["up"] > 1 else "", t["down"], t["passband"], t["stopband"],
            t["attenuation"]))
        out.append("constexpr std::int32_t %s[%d] = {" % (t["name"], len(rows) * t["taps"]))
        for row in rows:
            out.append(format_row(row))
        out.append("};")
        out.append("")
    return out


def fir_stage_line(t):
    return "const FirStage fir_%s = {%d, %d, %d, %d, {%s}, %s};" % (
        t["name"], t["up"], t["down"], t["taps"], t["first"],
        ", ".join(str(s) for s in t["steps"] + [0] * (2 - len(t["steps"]))), t["name"])


def chain_first_input(by_name, names):
    """Where the first stage's first window starts: the silence before the
    input that its buffer starts with."""
    first_input = 0
    for name in reversed(names):
        first_input = by_name[name]["down"] * first_input + by_name[name]["first"]
    return first_input


def render():
    tables = [stage_table(name) for name in STAGES] + [stage_table(name, SHARP_STAGES) for name in SHARP_STAGES]
    by_name = {t["name"]: t for t in tables}
    history = max([-chain_first_input(by_name, names) for _, names in CHAINS + SHARP_CHAINS] +
                  [t["taps"] for t in tables])
    out = HEADER_NOTE + ['#include "rate/decimator_coefficients.h"', '#include "rate/stage_limits.h"', ""]
    out += constants_checks(max(t["padded"] for t in tables), history)
    out += ["", "namespace {", "", "// One line of taps after another, as the generator wraps them.",
            "// clang-format off"]
    out += stage_arrays(tables)
    out += ["// clang-format on", "", "} // namespace", ""]
    out += [fir_stage_line(t) for t in tables]
    out.append("")
    out.append("const DecimatorChain decimator_chains[decimator_chain_count] = {")
    for rate, names in CHAINS:
        stages = ", ".join("&fir_" + n for n in names)
        out.append("    {%d, %d, {%s}}," % (rate, len(names), stages))
    out.append("};")
    out.append("")
    out.append("const DecimatorChain sharp_decimator_chains[decimator_chain_count] = {")
    for rate, names in SHARP_CHAINS:
        stages = ", ".join("&fir_" + n for n in names)
        out.append("    {%d, %d, {%s}}," % (rate, len(names), stages))
    out.append("};")
    return "\n".join(out) + "\n"


def render_model_data():
    """The decimator's stages and chains for the end-to-end tests' model."""
    tables = [stage_table(name) for name in STAGES]
    data = {
        "coefficient_bits": COEFFICIENT_BITS,
        "stages": {t["name"]: {"up": t["up"], "down": t["down"], "taps": t["taps"], "first": t["first"],
                               "steps": t["steps"], "coefficients": [c for row in t["rows"] for c in row]}
                   for t in tables},
        "chains": {str(rate): names for rate, names in CHAINS},
    }
    # One line for each stage and each chain.
    lines = ["{", ' "coefficient_bits": %d,' % data["coefficient_bits"], ' "stages": {']
    items = list(data["stages"].items())
    for k, (name, stage) in enumerate(items):
        lines.append("  %s: %s%s" % (json.dumps(name), json.dumps(stage), "," if k + 1 < len(items) else ""))
    lines += [" },", ' "chains": {']
    items = list(data["chains"].items())
    for k, (rate, names) in enumerate(items):
        lines.append("  %s: %s%s" % (json.dumps(rate), json.dumps(names), "," if k + 1 < len(items) else ""))
    lines += [" }", "}"]
    text = "\n".join(lines) + "\n"
    assert json.loads(text) == data
    return text


def render_rate_header():
    down = fraction_table(RATE_DOWN)
    up = fraction_table(RATE_UP)
    out = HEADER_NOTE + [
        "//",
        "// The band-limited stages between 8000 Hz and 11025, 22050, 44100 Hz:",
        "// two half-band stages (FirStage, as the decimator runs them) and two",
        "// polyphase stages. Row r of a polyphase stage's taps serves an output",
        "// whose time lies r / phases of an input step past input n; its taps",
        "// meet inputs n - reach to n - reach + taps - 1, and each row sums to",
        "// exactly 1 << coefficient_bits.",
        "#ifndef ORVANE_RATE_STAGE_COEFFICIENTS_H",
        "#define ORVANE_RATE_STAGE_COEFFICIENTS_H",
        "",
        '#include "rate/decimator_coefficients.h"',
        '#include "rate/split_taps.h"',
        "",
        "#include <cstdint>",
        "",
        "// 44100 and 22050 Hz halved, passband to 4600 Hz.",
    ]
    for name in RATE_DOWN_HALF_BANDS:
        out.append("extern const FirStage fir_%s;" % name)
    for t in (down, up):
        what = ("%d Hz to 8000 Hz" % t["rate"] if t is down else
                "8000 Hz up, by %d phases for every input step" % t["phases"])
        out += ["",
                "// %s: Kaiser-windowed sinc, cut off at %d Hz, %.0f dB." % (what, t["cutoff"],
                                                                             t["attenuation"]),
                "constexpr int %s_phases = %d;" % (t["name"], t["phases"]),
                "constexpr int %s_taps = %d;" % (t["name"], t["taps"]),
                "constexpr int %s_reach = %d;" % (t["name"], t["reach"])]
        if t is down:
            out.append("constexpr int %s_step = %d; // phases from one output to the next" % (t["name"],
                                                                                          t["step"]))
        out.append("extern const std::int32_t %s_coefficients[%s_phases * %s_taps];" % (
            t["name"], t["name"], t["name"]))
        out.append("extern const SplitTaps<%s_phases * %s_taps> %s_split;" % (t["name"], t["name"], t["name"]))
    out += ["", "#endif"]
    return "\n".join(out) + "\n"


def render_rate_source():
    halves = [stage_table(name, RATE_DOWN_HALF_BANDS) for name in RATE_DOWN_HALF_BANDS]
    down = fraction_table(RATE_DOWN)
    up = fraction_table(RATE_UP)
    out = HEADER_NOTE + ['#include "rate/rate_stage_coefficients.h"', '#include "rate/stage_limits.h"', ""]
    out += constants_checks(max(t["padded"] for t in halves), max(t["taps"] for t in halves))
    out += ["", "namespace {", "", "// clang-format off"]
    out += stage_arrays(halves)
    out += ["// clang-format on", "", "} // namespace", ""]
    out += [fir_stage_line(t) for t in halves]
    out += ["", "// clang-format off"]
    for t in (down, up):
        out.append("constexpr std::int32_t %s_coefficients[%s_phases * %s_taps] = {" % (t["name"], t["name"],
                                                                                      t["name"]))
        for row in t["rows"]:
            out.append(format_row(row))
        out.append("};")
        out.append("")
    out.append("// clang-format on")
    out.append("")
    for t in (down, up):
        out.append("constexpr SplitTaps<%s_phases * %s_taps> %s_split = split_taps(%s_coefficients);" % (
            t["name"], t["name"], t["name"], t["name"]))
    return "\n".join(out) + "\n"


def outputs():
    return [(OUTPUT, render()), (MODEL_DATA, render_model_data()), (RATE_HEADER, render_rate_header()),
            (RATE_SOURCE, render_rate_source())]


def main():
    made = outputs()
    if sys.argv[1:] == ["--check"]:
        status = 0
        for path, text in made:
            with open(path) as f:
                if f.read() != text:
                    print("%s differs from what the generator makes" % path, file=sys.stderr)
                    status = 1
        return status
    if sys.argv[1:]:
        print(__doc__.splitlines()[0], file=sys.stderr)
        return 2
    for path, text in made:
        with open(path, "w", newline="\n") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
