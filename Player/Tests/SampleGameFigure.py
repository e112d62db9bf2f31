"""Checks three screenshots of the sample game's Figure: two while it idles, half a second apart, and one
after W was held for two seconds.

The Figure is the only bright object (its lit white body, one mesh skinned to its bones) in the lower left of the 640 x 480 picture, left of
the primitives' row and below the title: its bright pixels there are the Figure. Idling, its arms sway, so
its bright pixels differ between the two idle pictures. Walking, it goes away from the camera (up +z, towards
the middle of the picture) and shrinks, so its bright pixels' centre moves right and their count drops.
"""
import sys

from PIL import Image

REGION = (0, 120, 200, 340)  # left, top, right, bottom


def bright_pixels(path):
    image = Image.open(path).convert("RGB")
    left, top, right, bottom = REGION
    pixels = set()
    for y in range(top, bottom):
        for x in range(left, right):
            r, g, b = image.getpixel((x, y))
            if min(r, g, b) > 200:
                pixels.add((x, y))
    return pixels


def main(idle_first, idle_second, walking):
    first, second, walk = bright_pixels(idle_first), bright_pixels(idle_second), bright_pixels(walking)
    problems = []
    if len(first) < 500:
        problems.append("the idle Figure shows %d bright pixels, expected at least 500" % len(first))
    swayed = len(first ^ second)
    if swayed < 10:
        problems.append("the idle Figure's arms moved %d pixels in half a second, expected at least 10" % swayed)
    if not walk:
        problems.append("the walking Figure shows no bright pixels")
    else:
        before = sum(x for x, _ in first) / max(len(first), 1)
        after = sum(x for x, _ in walk) / len(walk)
        if after - before < 20:
            problems.append("the walking Figure's centre moved from x=%.0f to x=%.0f, expected 20 pixels right" % (before, after))
        if len(walk) > 0.8 * len(first):
            problems.append("the walking Figure shows %d bright pixels against %d idle: it did not go away" % (len(walk), len(first)))
    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
