"""Checks two colours of the sample game's F12 screenshots, taken from the camera's first view on a
Direct3D device: the background and the lit quad.

usage: CheckScreenshotColours.py DEVICE:SHOT.png ...  (DEVICE: d3d9 or d3d11)

The background is level 0's camera's clear colour (0.1, 0.2, 0.3), which must come out exactly as the
device turns a float colour into bytes. Direct3D 9 gets the clear colour from the device already in bytes,
each channel clamped, times 255, plus 0.5 and truncated, all in single precision: 0.3 gives 77.
Direct3D 11 clears with the float colour itself and converts it to the 8-bit target by the API's rule,
times 255 in single precision and rounded to the nearest integer, halves to even: 0.3 gives 76. The sky
fills most of the frame's top fifth, so its most common colour there is taken as the background.

The lit quad's centre must be within 3 levels of the lighting's formula (SampleGameLighting.py).
"""
import collections
import sys

import numpy as np
from PIL import Image

from SampleGameLighting import TOLERANCE, lit_quad_centre, lit_quad_colour

CLEAR_COLOUR = np.array([0.1, 0.2, 0.3], dtype=np.float32)


def background_bytes(device):
    scaled = np.clip(CLEAR_COLOUR, 0.0, 1.0) * np.float32(255.0)
    if device == "d3d9":
        return tuple(int(v) for v in np.trunc(scaled + np.float32(0.5)))
    return tuple(int(v) for v in np.rint(scaled))


def sky_colour(image):
    width, height = image.size
    top = image.crop((0, 0, width, height // 5))
    return collections.Counter(top.getdata()).most_common(1)[0][0]


def check(device, path):
    try:
        image = Image.open(path).convert("RGB")
    except OSError as error:
        print(f"FAIL: {error}")
        return False
    problems = []
    expected = background_bytes(device)
    got = sky_colour(image)
    if got != expected:
        problems.append(f"the background is {got}, not {expected}")
    expected = lit_quad_colour()
    x, y = lit_quad_centre(*image.size)
    got = image.getpixel((x, y))
    if any(abs(got[i] - expected[i]) > TOLERANCE for i in range(3)):
        problems.append(f"the lit quad's centre ({x}, {y}) is {got}, not {[round(v, 1) for v in expected]}")
    for problem in problems:
        print(f"FAIL: {path}: {problem}")
    if not problems:
        print(f"ok: {path}: background {background_bytes(device)}, lit quad {image.getpixel((x, y))}")
    return not problems


def main(arguments):
    results = [check(*argument.split(":", 1)) for argument in arguments]
    return 0 if results and all(results) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
