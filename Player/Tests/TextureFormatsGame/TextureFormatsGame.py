"""Checks one device's screenshot of the texture formats game (320 x 240, y down, black background,
40 pixels a grid cell): every format the asset tool writes shows the quadrants' colours (Quadrants.py) in
its colour cell and their alphas as grey in the cell to its right, and the vertex-coloured mesh shows its
two colours. Each quadrant's inner 8 x 8 pixels must all lie within TOLERANCE of the expected colour in
every channel.

usage: TextureFormatsGame.py SCREENSHOT LOG DEVICE
"""
import os
import re
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from Quadrants import QUADRANTS  # noqa: E402

TOLERANCE = 8
CELL = 40
# The formats the asset tool writes, by number.
FORMATS = {1: "Alpha8", 2: "ARGB4444", 3: "RGB24", 4: "RGBA32", 5: "ARGB32", 7: "RGB565", 10: "DXT1",
           12: "DXT5", 13: "RGBA4444", 37: "BGRA32"}
WITHOUT_ALPHA = {3, 7, 10}
# The vertex-coloured mesh: its two squares' cells (column, row) and colours.
VERTEX_COLOURS = {(0, 3): (255, 160, 32), (1, 3): (32, 96, 224)}


def box(column, row, quadrant):
    """Pixels (left, top, right, bottom) well inside a quadrant of the 32-pixel quad centred in the cell
    (its inner 8 x 8), or inside the whole quad ("whole": its inner 24 x 24)."""
    left, top = column * CELL + 4, row * CELL + 4
    if quadrant == "whole":
        return left + 4, top + 4, left + 28, top + 28
    left += 16 if quadrant.endswith("right") else 0
    top += 16 if quadrant.startswith("bottom") else 0
    return left + 4, top + 4, left + 12, top + 12


def worst(image, area, expected):
    """The pixel of the area farthest from the expected colour, and that distance."""
    far, distance = None, -1
    for y in range(area[1], area[3]):
        for x in range(area[0], area[2]):
            pixel = image.getpixel((x, y))
            d = max(abs(a - b) for a, b in zip(pixel, expected))
            if d > distance:
                far, distance = pixel, d
    return far, distance


def expectations(format_number):
    """(cell offset, quadrant, expected RGB) of a format's two cells."""
    for quadrant, (red, green, blue, alpha) in QUADRANTS.items():
        # An alpha-only texture has no colour: its colour channels read 0.
        colour = (0, 0, 0) if format_number == 1 else (red, green, blue)
        grey = 255 if format_number in WITHOUT_ALPHA else alpha
        yield 0, quadrant, colour
        yield 1, quadrant, (grey, grey, grey)


def main():
    shot, log, device = sys.argv[1:4]
    image = Image.open(shot).convert("RGB")
    failures = []
    if image.size != (8 * CELL, 6 * CELL):
        failures.append(f"the screenshot is {image.size[0]} x {image.size[1]}, not 320 x 240")
    cells = {}
    with open(log, errors="replace") as lines:
        for line in lines:
            found = re.match(r"TextureFormats: format (\d+) at column (\d+) row (\d+)$", line.strip())
            if found:
                cells[int(found[1])] = (int(found[2]), int(found[3]))
    for number, name in FORMATS.items():
        if number not in cells:
            failures.append(f"{name} (format {number}) was not shown")
            continue
        column, row = cells[number]
        wrong = []
        for offset, quadrant, expected in expectations(number):
            pixel, distance = worst(image, box(column + offset, row, quadrant), expected)
            if distance > TOLERANCE:
                wrong.append(f"{('colour', 'alpha')[offset]} {quadrant} {pixel}, not {expected}")
        if wrong:
            failures.append(f"{name} (format {number}): " + "; ".join(wrong))
        else:
            print(f"ok: {device}: {name} (format {number})")
    mesh = []
    for (column, row), expected in VERTEX_COLOURS.items():
        pixel, distance = worst(image, box(column, row, "whole"), expected)
        if distance > TOLERANCE:
            mesh.append(f"the vertex-coloured mesh at column {column}: {pixel}, not {expected}")
    failures += mesh
    if not mesh:
        print(f"ok: {device}: the vertex-coloured mesh")
    for failure in failures:
        print(f"FAIL: {device}: {failure}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
