#!/usr/bin/env python3
"""Draws the built-in particle texture: a 64 x 64 soft white dot whose colour and alpha fall smoothly
from 1 at the centre to 0 at the rim, written as an 8-bit RGBA PNG with the standard library only.
The build runs it with the output path as its argument."""
import sys

from PngFile import write_rgba_png

SIZE = 64


def pixel(x, y):
    half = SIZE / 2.0
    distance = ((x + 0.5 - half) ** 2 + (y + 0.5 - half) ** 2) ** 0.5 / half
    falloff = max(0.0, 1.0 - distance)
    level = round(255 * falloff * falloff * (3.0 - 2.0 * falloff))
    return (level, level, level, level)


if __name__ == "__main__":
    write_rgba_png(sys.argv[1], SIZE, SIZE, pixel)
