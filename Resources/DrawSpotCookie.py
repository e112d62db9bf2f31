#!/usr/bin/env python3
"""Draws the default spot light cookie: a 64 x 64 white texture whose alpha falls smoothly from 1 at the
centre to 0 at the inscribed circle and is 0 past it, so the light's cone ends softly inside the square
its projection covers; written as an 8-bit RGBA PNG with the standard library only. The build runs it
with the output path as its argument."""
import sys

from PngFile import write_rgba_png

SIZE = 64


def pixel(x, y):
    half = SIZE / 2.0
    distance = ((x + 0.5 - half) ** 2 + (y + 0.5 - half) ** 2) ** 0.5 / half
    falloff = max(0.0, 1.0 - distance)
    return (255, 255, 255, round(255 * falloff * falloff * (3.0 - 2.0 * falloff)))


if __name__ == "__main__":
    write_rgba_png(sys.argv[1], SIZE, SIZE, pixel)
