#!/usr/bin/env python3
"""Draws the sample game's blob shadow: a 64 x 64 white square with a soft dark disc in the middle, whose
level falls smoothly from 255 at 0.8 of the half width to 90 at the centre. The projector multiplies the
ground by it, so its white rim (kept by clamping) leaves the ground beside the blob as it was.
The build runs it with the output path as its argument."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../../Resources"))
from PngFile import write_rgba_png  # noqa: E402

SIZE = 64
RIM = 0.8
DARKEST = 90


def pixel(x, y):
    half = SIZE / 2.0
    distance = ((x + 0.5 - half) ** 2 + (y + 0.5 - half) ** 2) ** 0.5 / (half * RIM)
    falloff = max(0.0, 1.0 - distance)
    level = round(255 - (255 - DARKEST) * falloff * falloff * (3.0 - 2.0 * falloff))
    return (level, level, level, 255)


if __name__ == "__main__":
    write_rgba_png(sys.argv[1], SIZE, SIZE, pixel)
