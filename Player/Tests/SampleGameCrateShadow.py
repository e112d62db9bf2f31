"""Checks the sample game's screenshot, taken as the crate lands, for the sun's hard shadow of the crate.

The camera stands at (0, 1, -10), looking down +z with a vertical field of view of 60 degrees. The crate,
a unit cube, rests on the ground (top at y = 0) about (5, 0.5, -1); the sun, turned 30 degrees down about
x, shines along (0, -0.5, 0.866), so the crate's shadow reaches 1.73 m behind it on the ground, and the
camera sees the part left of the crate. Both draw with "Default-Diffuse" (white), so the ground shows the
device's ambient (half the scene's (0.3, 0.3, 0.4), doubled) in the footprint and that plus twice the
light's colour (0.5, 0.45, 0.4) times N.L outside it. Each pixel whose ground point lies well inside the
footprint must show the one, each one well beside it the other, within 3 levels.
"""
import math
import sys

from PIL import Image

CAMERA = (0.0, 1.0, -10.0)
CRATE_LOW, CRATE_HIGH = (4.5, 0.0, -1.5), (5.5, 1.0, -0.5)
TOWARDS_LIGHT = (0.0, math.sin(math.radians(30)), -math.cos(math.radians(30)))
AMBIENT, LIGHT = (0.3, 0.3, 0.4), (0.5, 0.45, 0.4)
# The crate bounces a few centimetres as it lands: points this close to the footprint's edge or behind
# the crate's outline are not judged.
MARGIN = 0.1
TOLERANCE = 3.0
# The part of the footprint left of the crate is a sliver: about 30 pixels lie well inside it.
MINIMUM = {"shadowed": 15, "lit": 100}


def ground_point(px, py, width, height):
    """The point of the ground (y = 0) that pixel (px, py) shows, or None above the horizon."""
    half = math.tan(math.radians(30))
    dx = (2.0 * (px + 0.5) / width - 1.0) * half * width / height
    dy = (1.0 - 2.0 * (py + 0.5) / height) * half
    if dy >= 0:
        return None
    t = CAMERA[1] / -dy
    return CAMERA[0] + dx * t, 0.0, CAMERA[2] + t


def hits_box(origin, towards, low, high, margin):
    """Whether the segment from `origin` to `origin + towards` passes through the box grown by `margin`."""
    near, far = 0.0, 1.0
    for axis in range(3):
        lo, hi = low[axis] - margin, high[axis] + margin
        if abs(towards[axis]) < 1e-12:
            if not lo <= origin[axis] <= hi:
                return False
            continue
        a, b = (lo - origin[axis]) / towards[axis], (hi - origin[axis]) / towards[axis]
        near, far = max(near, min(a, b)), min(far, max(a, b))
        if near > far:
            return False
    return True


def in_footprint(point, margin):
    """Whether the sun's ray from the ground point passes through the crate (grown by `margin`)."""
    towards = tuple(10.0 * c for c in TOWARDS_LIGHT)
    return hits_box(point, towards, CRATE_LOW, CRATE_HIGH, margin)


def main(path):
    image = Image.open(path).convert("RGB")
    width, height = image.size
    n_dot_l = TOWARDS_LIGHT[1]
    shadowed = [AMBIENT[i] * 255.0 for i in range(3)]
    lit = [min(1.0, AMBIENT[i] + LIGHT[i] * n_dot_l * 2.0) * 255.0 for i in range(3)]
    counts = {"shadowed": 0, "lit": 0}
    problems = []
    for py in range(height // 2, height):
        for px in range(width // 2, width):
            point = ground_point(px, py, width, height)
            if point is None or not (3.3 <= point[0] <= 6.7 and -1.5 <= point[2] <= 2.5):
                continue
            towards_point = tuple(point[i] - CAMERA[i] for i in range(3))
            if hits_box(CAMERA, towards_point, CRATE_LOW, CRATE_HIGH, MARGIN):
                continue
            if in_footprint(point, -MARGIN):
                kind, expected = "shadowed", shadowed
            elif not in_footprint(point, MARGIN):
                kind, expected = "lit", lit
            else:
                continue
            counts[kind] += 1
            got = image.getpixel((px, py))
            if any(abs(got[i] - expected[i]) > TOLERANCE for i in range(3)) and len(problems) < 5:
                problems.append(f"{kind} ground at ({px}, {py}) is {got}, not {[round(v, 1) for v in expected]}")
    for kind, count in counts.items():
        if count < MINIMUM[kind]:
            problems.append(f"only {count} {kind} ground pixels in view")
    if problems:
        print("FAIL: the crate's shadow: " + "; ".join(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
