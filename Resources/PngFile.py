"""Writes 8-bit RGBA and 16-bit grey PNG files with the standard library only, for the scripts that draw
built-in textures and the sample game's heightmap at build time."""
import struct
import zlib


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def _write_png(path, width, height, bit_depth, colour_type, encode):
    """encode(x, y) gives the bytes of the texel x from the left, y from the top."""
    rows = b"".join(b"\x00" + b"".join(encode(x, y) for x in range(width)) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    png = (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(rows, 9)) +
           _chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(png)


def write_rgba_png(path, width, height, pixel):
    """pixel(x, y) gives (r, g, b, a) for the texel x from the left, y from the top."""
    _write_png(path, width, height, 8, 6, lambda x, y: bytes(pixel(x, y)))


def write_grey16_png(path, width, height, sample):
    """sample(x, y) gives the 16-bit level (0 to 65535) of the sample x from the left, y from the top."""
    _write_png(path, width, height, 16, 0, lambda x, y: struct.pack(">H", sample(x, y)))
