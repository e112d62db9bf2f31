#!/usr/bin/env python3
"""Draws the sample game's tile texture (Tiles.png beside this script): 32 x 32 pixels of 8 x 8 tiles in
two warm tones with a darker grout line, written as an 8-bit RGBA PNG with the standard library only.
Run it again after changing the drawing; the build reads the PNG it leaves."""
import os
import struct
import zlib

SIZE = 32
TILE = 8


def pixel(x, y):
    if x % TILE == 0 or y % TILE == 0:
        return (60, 40, 30, 255)
    if (x // TILE + y // TILE) % 2 == 0:
        return (200, 120, 70, 255)
    return (230, 190, 120, 255)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def main():
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "Tiles.png"), "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()
