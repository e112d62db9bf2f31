"""Checks the overlay of the overlay game in the screenshots of its cases: in a 640 x 480 window (y
down), twelve white labels in (10, 10 + 40 row, 200, 24), the box (400, 10, 226, 26) and the button
(400, 60, 140, 30) of the built-in game skin, each where OnGUI put it within one pixel, and no GUI
pixels elsewhere in their columns. The deferred cases' scene (the player's shadow on its slab), outside
the overlay, is the forward case's at the same distance behind the player, within the deferred path's
tolerance, with and without an image effect copying the camera's image. The digits of a
GUIText lie where its logged screen rectangle says, in every case the main camera renders.

usage: OverlayGame.py DATA_FOLDER CASE...  (reads DATA_FOLDER/CASE.png)
"""
import sys

from PIL import Image

LABELS = [(10, 10 + 40 * row, 200, 24) for row in range(12)]
BOX = (400, 10, 226, 26)
BUTTON = (400, 60, 140, 30)
# Cases whose camera sees what another's sees (the same distance behind the player, the same sun), drawn
# by another rendering path.
SAME_SCENE = {"deferred": "follow", "deferredeffect": "follow"}
OFFSCREEN_ONLY = "offscreenonly"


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


def outside_the_overlay(x, y):
    return x >= 262 and (x < 388 or y >= 102)


def on_an_edge(pixels, x, y):
    """Whether the pixel is within one pixel of a step of more than 8 a channel."""
    f = pixels[x, y]
    return any(max(abs(a - b) for a, b in zip(f, pixels[nx, ny])) > 8
               for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)))


def shadowed(pixel):
    """The slab's colour in the sun's shadow: the ambient light's grey."""
    return max(pixel) < 80 and max(pixel) - min(pixel) <= 8


def scene_problems(expected, actual, name, reference):
    """The scene of actual against that of expected outside the overlay, off the edges of either (the
    shadow's one-pixel steps fall where the shadow map's texels do, which move with the player): a mean
    difference of at most 2 and none above 8 a channel, the tolerance of the deferred path against the
    forward one. The scene must show a lit object and its shadow."""
    want, got = expected.load(), actual.load()
    background = want[639, 479]
    total = judged = worst = lit = shade = 0
    for y in range(1, 479):
        for x in range(1, 639):
            if not outside_the_overlay(x, y) or on_an_edge(want, x, y) or on_an_edge(got, x, y):
                continue
            f = want[x, y]
            difference = max(abs(a - b) for a, b in zip(f, got[x, y]))
            total += difference
            worst = max(worst, difference)
            judged += 1
            lit += max(abs(a - b) for a, b in zip(f, background)) > 24
            shade += shadowed(f)
    if lit < 1000 or shade < 500:
        return [f"{name}: {reference} shows {lit} pixels of the scene's objects and {shade} of the shadow, "
                "too few to compare"]
    if total / judged > 2 or worst > 8:
        return [f"{name}: the scene is not {reference}'s: mean difference {total / judged:.2f}, worst {worst}"]
    return []


def digits_problems(image, name, rect):
    """The GUIText's digits: white pixels inside its screen rectangle (x, y up from the bottom, width,
    height) within one pixel, across most of its width and half its height, and none around it."""
    x, y, width, height = rect
    top = image.height - (y + height)
    area = (round(x) - 12, round(top) - 12, round(x + width) + 12, round(top + height) + 12)
    ink = bounds(image, area, white)
    if ink is None:
        return [f"{name}: no digit drawn in or around {rect}"]
    left, upper, ink_width, ink_height = ink
    inside = (left >= x - 1 and upper >= top - 1 and left + ink_width <= x + width + 1 and
              upper + ink_height <= top + height + 1)
    if not inside or ink_width < 0.8 * width or ink_height < 0.5 * height:
        return [f"{name}: the digits' pixels span {ink}, the rectangle {rect} is at y {top} from the top"]
    return []


def logged_digits_rect(folder):
    with open(f"{folder}/output_log.txt", encoding="utf-8", errors="replace") as log:
        for line in log:
            if line.startswith("OverlayCases: digits "):
                return tuple(float(value) for value in line.split()[2:6])
    return None


def main(folder, cases):
    failures = []
    images = {}
    digits = logged_digits_rect(folder)
    if digits is None:
        failures.append("the game logged no rectangle of its digits")
    for case in cases:
        try:
            image = Image.open(f"{folder}/{case}.png").convert("RGB")
        except OSError as error:
            failures.append(f"{case}: no screenshot ({error})")
            continue
        images[case] = image
        failures += problems(image, case)
        # The main camera's GUI layer draws them; it does not render in that case.
        if digits is not None and case != OFFSCREEN_ONLY:
            failures += digits_problems(image, case, digits)
    for case, reference in SAME_SCENE.items():
        if case in images and reference in images:
            failures += scene_problems(images[reference], images[case], case, reference)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
