"""Checks the overlay of the overlay game in the screenshots of its cases: in a 640 x 480 window (y
down), twelve white labels in (10, 10 + 40 row, 200, 24), the box (400, 10, 226, 26) and the button
(400, 60, 140, 30) of the built-in game skin, each where OnGUI put it within one pixel, and no GUI
pixels elsewhere in their columns.

usage: OverlayGame.py DATA_FOLDER CASE...  (reads DATA_FOLDER/CASE.png)
"""
import sys

from PIL import Image

LABELS = [(10, 10 + 40 * row, 200, 24) for row in range(12)]
BOX = (400, 10, 226, 26)
BUTTON = (400, 60, 140, 30)


def white(pixel):
    return min(pixel) >= 160


def bounds(image, area, kind):
    """The smallest (x, y, width, height) holding every pixel of kind in area, or None."""
    left, top, right, bottom = area
    found = [(x, y) for y in range(max(top, 0), min(bottom, image.height))
             for x in range(max(left, 0), min(right, image.width)) if kind(image.getpixel((x, y)))]
    if not found:
        return None
    xs, ys = [x for x, _ in found], [y for _, y in found]
    return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


def within_one_pixel(found, expected):
    return found is not None and all(abs(a - b) <= 1 for a, b in zip(found, expected))


def problems(image, name):
    if image.size != (640, 480):
        return [f"{name}: a screenshot of {image.size}, not 640 x 480"]
    background = image.getpixel((639, 479))
    result = []
    # The labels' text lies inside their rectangles, and every one shows.
    for x, y, width, height in LABELS:
        text = bounds(image, (x, y, x + width, y + height), white)
        if text is None or text[2] < 40:
            result.append(f"{name}: the label at y {y} does not show ({text})")
    column = bounds(image, (0, 0, 260, 480), white)
    if column is None or column[1] < 9 or column[1] + column[3] > 10 + 40 * 11 + 25 or column[0] < 9:
        result.append(f"{name}: the labels' text reaches {column}, outside their rectangles")
    gaps = [bounds(image, (0, y + 25, 260, y + 39), white) for _, y, _, _ in LABELS[:-1]]
    if any(gaps):
        result.append(f"{name}: white between the labels at {[g for g in gaps if g]}")

    def not_background(pixel):
        return max(abs(a - b) for a, b in zip(pixel, background)) > 8

    for rect, what in ((BOX, "box"), (BUTTON, "button")):
        x, y, width, height = rect
        found = bounds(image, (x - 12, y - 4, x + width + 12, y + height + 4), not_background)
        if not within_one_pixel(found, rect):
            result.append(f"{name}: the {what} is drawn at {found}, not {rect}")
    return result


def main(folder, cases):
    failures = []
    for case in cases:
        try:
            image = Image.open(f"{folder}/{case}.png").convert("RGB")
        except OSError as error:
            failures.append(f"{case}: no screenshot ({error})")
            continue
        failures += problems(image, case)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
