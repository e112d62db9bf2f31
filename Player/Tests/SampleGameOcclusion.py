"""Checks the sample game's occlusion rooms: the log and two screenshots of the rooms' camera, one while
the door is closed and one after it opened.

The camera looks from the west room along +x at the grey door (unlit 0.5 grey) in the wall; the red cube
(unlit) stands behind it in the east room, in the middle of the picture. The occlusion data culls the
cube while the door's portal is closed, so its "became visible" line comes only after "the door opened",
and once; then the doorway's middle shows the cube's red where the door's grey was.
"""
import sys

from PIL import Image

DOORWAY = (300, 220, 340, 260)  # left, top, right, bottom: the middle of the 640 x 480 picture


def doorway_pixels(path):
    image = Image.open(path).convert("RGB")
    left, top, right, bottom = DOORWAY
    return [image.getpixel((x, y)) for y in range(top, bottom) for x in range(left, right)]


def is_red(pixel):
    r, g, b = pixel
    return r > 230 and g < 25 and b < 25


def is_door_grey(pixel):
    return all(abs(channel - 128) <= 3 for channel in pixel)


def main(log_path, closed_shot, open_shot):
    with open(log_path, encoding="utf-8", errors="replace") as log:
        lines = [line for line in log if line.startswith("Occlusion: ")]
    problems = []
    opened = [i for i, line in enumerate(lines) if line.startswith("Occlusion: the door opened")]
    visible = [i for i, line in enumerate(lines) if line.startswith("Occlusion: the cube became visible")]
    if len(opened) != 1:
        problems.append("the door opened %d times, expected once" % len(opened))
    elif len(visible) != 1 or visible[0] < opened[0]:
        problems.append("the cube's lines %s against the opening at %d: expected one after it" % (visible, opened[0]))
    closed = doorway_pixels(closed_shot)
    if not all(is_door_grey(pixel) for pixel in closed):
        problems.append("the closed doorway is not the door's grey: %s" % (closed[0],))
    opened_pixels = doorway_pixels(open_shot)
    if not all(is_red(pixel) for pixel in opened_pixels):
        problems.append("the open doorway is not the cube's red: %s" % (opened_pixels[0],))
    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
