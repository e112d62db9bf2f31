"""Checks the sample game's "Compute" quad in a screenshot of its first view (the camera held, 640 x 480):
64 values i = 0 to 63 doubled, each shown as a grey cell of 8 x 8 pixels whose level is twice the
double, value i at column i % 8 and row i // 8 from the bottom of the quad, which covers the pixels
(252, 358) to (316, 422) (y down). Its texture is drawn unlit with point sampling, so each cell's
middle pixel is the texel.

usage: SampleGameCompute.py SHOT
"""
import sys

from PIL import Image

LEFT, BOTTOM, CELL = 252, 422, 8


def main(path):
    image = Image.open(path).convert("RGB")
    wrong = []
    for i in range(64):
        x = LEFT + CELL * (i % 8) + CELL // 2
        y = BOTTOM - CELL * (i // 8) - CELL // 2
        expected = 2 * (2 * i)
        got = image.getpixel((x, y))
        if any(abs(channel - expected) > 1 for channel in got):
            wrong.append(f"value {i} at ({x}, {y}) shows {got}, not {expected}")
    for line in wrong[:5]:
        print("FAIL: the Compute quad:", line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
