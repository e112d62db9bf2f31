#!/usr/bin/env python3
"""Draws the pictures of the sample game's movie: FRAMES 64 x 64 pictures, Frame00.png onwards, of a
white bar sweeping from left to right over a background whose hue turns a step each picture, so that
any two pictures differ everywhere, at the centre too. The build runs it with the output folder as its
argument and encodes the pictures with the asset tool's movie command."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../../Resources"))
from PngFile import write_rgba_png  # noqa: E402

SIZE = 64
FRAMES = 12
BAR = 8


def background(frame):
    """A colour that steps around the hue circle, one picture at a time."""
    step = frame * 6 // FRAMES
    level = 40 + 160 * (frame % 2)
    return [(220, level, 40), (level, 220, 40), (40, 220, level), (40, level, 220), (level, 40, 220),
            (220, 40, level)][step]


def picture_pixel(frame, x, y):
    """The RGB of pixel (x, y), from the top left, of picture `frame`; the player's tests read the
    pictures here too, to tell which one the screen shows."""
    left = frame * (SIZE - BAR) // (FRAMES - 1)
    if left <= x < left + BAR:
        return (255, 255, 255)
    return background(frame)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for frame in range(FRAMES):
        write_rgba_png(os.path.join(folder, "Frame%02d.png" % frame), SIZE, SIZE,
                       lambda x, y, frame=frame: picture_pixel(frame, x, y) + (255,))


if __name__ == "__main__":
    main()
