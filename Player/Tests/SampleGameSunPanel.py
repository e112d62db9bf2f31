"""Checks the sample game's sun panel in two screenshots, before and after the panel's slider was dragged
from the sun's intensity of 0.5 to its end, 1: the lit ground brightens as SampleGameLighting.py's
formula says, the device's ambient plus twice the light's colour times its intensity times N.L.

The ground judged is the left terrain's plain ground right in front of the camera, x from 0 to 0.8
and z from -9 to -6, where nothing moves (the panel lies further left). Its pixels that show the formula's lit ground at intensity 0.5 in
the first shot (within 3 levels: the probe ball, its shadow and the spot lamp's cone do not) must show
it at intensity 1 in the second.

usage: SampleGameSunPanel.py BEFORE AFTER
"""
import sys

from PIL import Image

from SampleGameLighting import AMBIENT, LIGHT, TOLERANCE, TOWARDS_LIGHT, ground_point, surface_normal, surface_point

REGION = (0.0, 0.8, -9.0, -6.0)  # x from, x to, z from, z to
INTENSITY_BEFORE, INTENSITY_AFTER = 0.5, 1.0
MINIMUM = 100


def lit(normal, intensity):
    """The formula's lit ground at this normal with the sun at that intensity (LIGHT holds it at 0.5)."""
    n_dot_l = max(0.0, sum(normal[i] * TOWARDS_LIGHT[i] for i in range(3)))
    scale = intensity / INTENSITY_BEFORE
    return [min(1.0, AMBIENT[i] + LIGHT[i] * scale * n_dot_l * 2.0) * 255.0 for i in range(3)]


def near(got, expected):
    return all(abs(got[i] - expected[i]) <= TOLERANCE for i in range(3))


def main(before_path, after_path):
    before = Image.open(before_path).convert("RGB")
    after = Image.open(after_path).convert("RGB")
    width, height = before.size
    judged, problems = 0, []
    for py in range(height // 2, height):
        for px in range(width):
            point = ground_point(px, py, width, height)
            if point is None or not (REGION[0] - 0.5 <= point[0] <= REGION[1] + 0.5):
                continue
            point = surface_point(px, py, width, height)
            if not (REGION[0] <= point[0] <= REGION[1] and REGION[2] <= point[2] <= REGION[3]):
                continue
            normal = surface_normal(point[0], point[2])
            if not near(before.getpixel((px, py)), lit(normal, INTENSITY_BEFORE)):
                continue
            judged += 1
            expected = lit(normal, INTENSITY_AFTER)
            got = after.getpixel((px, py))
            if not near(got, expected) and len(problems) < 5:
                problems.append(f"lit ground at ({px}, {py}) {tuple(round(c, 2) for c in point)} is {got} at "
                                f"intensity 1, not {[round(v, 1) for v in expected]}")
    if judged < MINIMUM:
        problems.append(f"only {judged} pixels of lit ground at intensity 0.5 in view")
    for problem in problems:
        print("FAIL: the sun panel:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
