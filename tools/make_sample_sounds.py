#!/usr/bin/env python3
"""Writes the engine sample's sounds into content/Sounds/Se/ (16-bit mono WAV).

The game's own sounds are made by their own script; these few exist so that
the sample program has something to play.
"""
import math
import os
import struct
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "content", "Sounds", "Se")
RATE = 22050


def write(name, samples):
    os.makedirs(OUT, exist_ok=True)
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))


def click():
    # A short falling blip with a fast decay: reads as a button press.
    n = int(RATE * 0.08)
    return [math.sin(2 * math.pi * (1200 - 600 * i / n) * i / RATE) * math.exp(-i / (n / 5)) * 0.6 for i in range(n)]


def thud():
    # A low knock for a block landing.
    n = int(RATE * 0.15)
    return [math.sin(2 * math.pi * 90 * i / RATE) * math.exp(-i / (n / 4)) * 0.8 for i in range(n)]


if __name__ == "__main__":
    write("SampleClick", click())
    write("SampleThud", thud())
