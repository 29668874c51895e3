#!/usr/bin/env python3
"""Writes the new-order chime, assets/sounds/new_order.wav: two soft bell tones a fifth apart.

Run by hand from the repository root after a change: python3 tools/sounds/make_chime.py
16-bit mono PCM at 44.1 kHz, about 0.7 s, peaking well below full scale so it never clips.
"""
import math
import pathlib
import struct
import wave

RATE = 44100
LENGTH = 0.7  # seconds
PEAK = 0.45  # of full scale

# (start in seconds, fundamental in Hz): E6 then B6, like a small counter bell.
STRIKES = [(0.0, 1318.5), (0.14, 1975.5)]
# A bell's partials: (ratio to the fundamental, weight, decay per second).
PARTIALS = [(1.0, 1.0, 6.0), (2.0, 0.35, 9.0), (3.01, 0.12, 14.0)]


def sample(t):
    value = 0.0
    for start, base in STRIKES:
        local = t - start
        if local < 0:
            continue
        attack = min(1.0, local / 0.004)  # 4 ms rise, no click
        for ratio, weight, decay in PARTIALS:
            value += attack * weight * math.exp(-decay * local) * math.sin(2 * math.pi * base * ratio * local)
    return value


def main():
    count = int(RATE * LENGTH)
    raw = [sample(i / RATE) for i in range(count)]
    # A short fade at the end so the tail meets silence exactly.
    fade = int(RATE * 0.05)
    for i in range(fade):
        raw[count - fade + i] *= 1 - i / fade
    scale = PEAK / max(abs(v) for v in raw)
    frames = b"".join(struct.pack("<h", int(round(v * scale * 32767))) for v in raw)
    out = pathlib.Path("assets/sounds/new_order.wav")
    out.parent.mkdir(parents=True, exist_ok=True)
    with wave.open(str(out), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


if __name__ == "__main__":
    main()
