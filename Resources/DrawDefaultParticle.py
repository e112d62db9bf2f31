#!/usr/bin/env python3
"""Draws the built-in particle texture: a 64 x 64 soft white dot whose colour and alpha fall smoothly
from 1 at the centre to 0 at the rim, written as an 8-bit RGBA PNG with the standard library only.
The build runs it with the output path as its argument."""
import struct
import sys
import zlib

SIZE = 64


def pixel(x, y):
    half = SIZE / 2.0
    distance = ((x + 0.5 - half) ** 2 + (y + 0.5 - half) ** 2) ** 0.5 / half
    falloff = max(0.0, 1.0 - distance)
    level = round(255 * falloff * falloff * (3.0 - 2.0 * falloff))
    return (level, level, level, level)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def main(path):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main(sys.argv[1])
