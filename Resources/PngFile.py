"""Writes 8-bit RGBA PNG files with the standard library only, for the scripts that draw built-in
textures at build time."""
import struct
import zlib


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def write_rgba_png(path, width, height, pixel):
    """pixel(x, y) gives (r, g, b, a) for the texel x from the left, y from the top."""
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    png = (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(rows, 9)) +
           _chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(png)
