#!/usr/bin/env python3
"""Writes src/convert/decimator_coefficients.cpp: the fixed-point FIR stages
that bring 12000 to 96000 Hz down to 8000 Hz, and the chain of stages for
each rate.

    tools/make_decimator_coefficients.py           rewrite the file
    tools/make_decimator_coefficients.py --check   exit 1 if it differs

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

import math
import os
import sys

COEFFICIENT_BITS = 20  # taps are integers in units of 2^-20
SPLIT_BITS = 10  # as the decimator splits them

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

OUTPUT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "src", "convert",
                      "decimator_coefficients.cpp")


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


def stage_table(name):
    rate, up, down, passband, stopband, attenuation = STAGES[name]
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
    # What the decimator holds for a stage: every phase's taps padded to a
    # multiple of 8, 96 taps in all.
    assert up * -(-length // 8) * 8 <= 96, name
    for row in quantised:
        high = [(c + (1 << (SPLIT_BITS - 1))) >> SPLIT_BITS for c in row]
        low = [c - (h << SPLIT_BITS) for c, h in zip(row, high)]
        for part in (high, low):
            assert max(abs(v) for v in part) < 1 << 15, name
            assert 32768 * sum(abs(v) for v in part) < 1 << 31, name
    return {"name": name, "rate": rate, "up": up, "down": down, "taps": length, "first": firsts[0],
            "steps": steps, "rows": quantised, "passband": passband, "stopband": stopband,
            "attenuation": attenuation}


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


def render():
    tables = [stage_table(name) for name in STAGES]
    out = []
    out.append("// Made by tools/make_decimator_coefficients.py, which holds the design and its")
    out.append("// parameters; run it again rather than editing this file.")
    out.append('#include "convert/decimator_coefficients.h"')
    out.append("")
    out.append("namespace {")
    out.append("")
    out.append("// One line of taps after another, as the generator wraps them.")
    out.append("// clang-format off")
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
    out.append("// clang-format on")
    out.append("")
    out.append("} // namespace")
    out.append("")
    for t in tables:
        out.append("const FirStage fir_%s = {%d, %d, %d, %d, {%s}, %s};" % (
            t["name"], t["up"], t["down"], t["taps"], t["first"],
            ", ".join(str(s) for s in t["steps"] + [0] * (2 - len(t["steps"]))), t["name"]))
    out.append("")
    out.append("const DecimatorChain decimator_chains[decimator_chain_count] = {")
    by_name = {t["name"]: t for t in tables}
    for rate, names in CHAINS:
        # The silence before the input that the first stage's buffer starts
        # with must fit in what it keeps of earlier values (256).
        first_input = 0
        for name in reversed(names):
            first_input = by_name[name]["down"] * first_input + by_name[name]["first"]
        assert -first_input <= 256, rate
        stages = ", ".join("&fir_" + n for n in names)
        out.append("    {%d, %d, {%s}}," % (rate, len(names), stages))
    out.append("};")
    return "\n".join(out) + "\n"


def main():
    text = render()
    if sys.argv[1:] == ["--check"]:
        with open(OUTPUT) as f:
            if f.read() != text:
                print("%s differs from what the generator makes" % OUTPUT, file=sys.stderr)
                return 1
        return 0
    if sys.argv[1:]:
        print(__doc__.splitlines()[0], file=sys.stderr)
        return 2
    with open(OUTPUT, "w", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
