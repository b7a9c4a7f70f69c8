#!/usr/bin/python3
"""Writes the home-screen icon at the sizes given (icon-<size>.png in the
folder given): a stack of roof tiles on the dojo's dark wood, drawn inside the
centre 80 % so that a maskable crop keeps all of it."""
import pathlib
import struct
import sys
import zlib


def png(size, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y, size)) for x in range(size)) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def pixel(x, y, size):
    u, v = x / size, y / size
    for i in range(4):  # four tiles, the top one split by the chop
        top = 0.30 + i * 0.11
        if top <= v < top + 0.08 and 0.22 <= u < 0.78:
            if i == 0 and abs(u - 0.5) < 0.02:
                break
            return (0x8c, 0x93, 0x9a) if i else (0xe8, 0xd9, 0xb0)
    if 0.74 <= v < 0.78 and 0.18 <= u < 0.82:
        return (0x6b, 0x3a, 0x22)
    return (0x1d, 0x14, 0x12)


folder = pathlib.Path(sys.argv[1])
for size in map(int, sys.argv[2:]):
    (folder / f"icon-{size}.png").write_bytes(png(size, pixel))
