#!/usr/bin/env python3
"""Writes assets/Round.wav: the short chime Fenwater plays when a run ends by itself.

Three soft bell notes rising (G5, C6, E6), each a few partials that die away faster the higher
they are, 0.9 s in all, 22050 Hz mono 16-bit, peak at about -5 dBFS so it is heard without
startling anyone. Pure arithmetic, no randomness: running it again gives the same file.

Usage: python3 tools/make_round_wav.py [OUTPUT]   (default: assets/Round.wav beside this folder)
"""
import math
import os
import struct
import sys
import wave

RATE = 22050
LENGTH_S = 0.9
PEAK = 0.56  # of full scale

# (start in s, fundamental in Hz, loudness)
NOTES = [(0.00, 783.99, 1.00), (0.15, 1046.50, 0.85), (0.30, 1318.51, 0.80)]
# (frequency ratio, relative amplitude, decay time constant in s): a bell-like spectrum
PARTIALS = [(1.0, 1.00, 0.34), (2.0, 0.35, 0.20), (2.76, 0.18, 0.12), (5.40, 0.06, 0.05)]


def chime():
    n = int(RATE * LENGTH_S)
    out = [0.0] * n
    for start, f0, loud in NOTES:
        first = int(start * RATE)
        for i in range(first, n):
            t = (i - first) / RATE
            attack = min(1.0, t / 0.004)  # 4 ms: soft, no click
            v = 0.0
            for ratio, amp, tau in PARTIALS:
                v += amp * math.exp(-t / tau) * math.sin(2 * math.pi * f0 * ratio * t)
            out[i] += loud * attack * v
    fade = int(0.06 * RATE)  # the tail fades to silence before the file ends
    for k in range(fade):
        out[n - 1 - k] *= k / fade
    peak = max(abs(v) for v in out)
    return [int(round(v / peak * PEAK * 32767)) for v in out]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "Round.wav")
    samples = chime()
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))
    print("wrote %s: %d samples, %.2f s" % (os.path.normpath(path), len(samples), len(samples) / RATE))


if __name__ == "__main__":
    main()
