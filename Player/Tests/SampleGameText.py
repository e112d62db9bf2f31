"""Checks the sample game's screenshot for its title: white pixels inside the title's projected box and
none in a band around it.

The camera stands at (0, 1, -10), looking down +z with a vertical field of view of 60 degrees on a
640 x 480 window; the title is centred (anchor 4) at (0, 2.2, -7), 3 m ahead and 1.2 m up, and is at
most 170 pixels wide and 40 high there.
"""
import math
import sys

from PIL import Image


def projected_centre(width, height):
    distance, up = 3.0, 1.2
    ndc_y = (up / distance) / math.tan(math.radians(30))
    return width / 2.0, (1.0 - ndc_y) / 2.0 * height


def is_text(pixel):
    r, g, b = pixel[:3]
    return min(r, g, b) >= 200


def main(path):
    image = Image.open(path).convert("RGB")
    width, height = image.size
    if (width, height) != (640, 480):
        print(f"FAIL: screenshot is {width} x {height}, not 640 x 480")
        return 1
    cx, cy = projected_centre(width, height)
    inside = around = 0
    for y in range(int(cy) - 70, int(cy) + 70):
        for x in range(int(cx) - 160, int(cx) + 160):
            if not (0 <= y < height and is_text(image.getpixel((x, y)))):
                continue
            if abs(x - cx) <= 110 and abs(y - cy) <= 30:
                inside += 1
            else:
                around += 1
    if inside < 100:
        print(f"FAIL: only {inside} text pixels inside the title's box around ({cx:.0f}, {cy:.0f})")
        return 1
    if around:
        print(f"FAIL: {around} text pixels around the title's box")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
