"""The texture formats game's picture: 8 x 8 pixels in four 4 x 4 quadrants (one compressed block each),
each of one colour and alpha. The channels are 0 or 255 and the alphas multiples of 17, which every
format the asset tool writes holds exactly (a format without alpha holds 255).

usage: Quadrants.py OUT.png (the build draws it, with the standard library only)
"""
import os
import sys

# Quadrant (as seen on screen) -> (red, green, blue, alpha).
QUADRANTS = {
    "top left": (255, 0, 0, 255),
    "top right": (0, 255, 0, 136),
    "bottom left": (0, 0, 255, 68),
    "bottom right": (255, 255, 0, 0),
}


def pixel(x, y):
    """The colour of the texel x from the left, y from the top."""
    return QUADRANTS[("top " if y < 4 else "bottom ") + ("left" if x < 4 else "right")]


def main():
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../Resources"))
    from PngFile import write_rgba_png
    write_rgba_png(sys.argv[1], 8, 8, pixel)


if __name__ == "__main__":
    main()
