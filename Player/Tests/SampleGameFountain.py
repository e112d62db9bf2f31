"""Checks three screenshots of the sample game, half a second apart, for its fountain: pixels that changed
between the first two in the fountain's projected box, and pixels pulled towards each of the fountain's two
colours (orange and blue) where its particles fly against the sky, counted over all three. Each particle's
colour is random and few fly against the sky at once, so one pair of shots can show only a handful of the
rarer colour's pixels.

The camera stands at (0, 1, -10), looking down +z with a vertical field of view of 60 degrees on a
640 x 480 window. The fountain leaves (-1, 0.2, 2) upwards at 5 m/s in a cone of 12 degrees and falls
back on the ground (top at y = 0): its particles stay within x in [-2.5, 0.5], y in [0, 1.6] and z in
[0.5, 3.5]. The player's spinning diamond at the origin reaches 1 m from its centre, so the box stops
where x = -1 is seen at a depth of 9: what changes left of that is the fountain's.
"""
import math
import sys

from SampleGameScreen import load_screenshots, project


def fountain_box():
    corners = [project(x, y, z) for x in (-2.5, 0.5) for y in (0.0, 1.6) for z in (0.5, 3.5)]
    left = int(min(c[0] for c in corners))
    top = int(min(c[1] for c in corners))
    bottom = int(math.ceil(max(c[1] for c in corners)))
    right = int(project(-1.0, 0.0, -1.0)[0])
    # The ground's far edge (z = 10) is the horizon: above it the particles fly against the sky.
    horizon = int(project(0.0, 0.0, 10.0)[1]) - 2
    return left, top, right, bottom, horizon


def leaning(pixel, sky):
    """"orange" or "blue" for a pixel pulled from the sky's colour more towards one of the fountain's two
    colours than the other (a faint, fading particle blended over the sky), else None. Each particle's
    colour is a random blend of the two, so most pixels carry some of both: the larger pull decides."""
    dr, db = pixel[0] - sky[0], pixel[2] - sky[2]
    if dr > 15 and dr > db:
        return "orange"
    if db > 15 and db > dr:
        return "blue"
    return None


def main(first_path, second_path, third_path):
    images = load_screenshots(first_path, second_path, third_path)
    if images is None:
        return 1
    first, second, _ = images
    left, top, right, bottom, horizon = fountain_box()
    # The sky's own colour: the commonest in the band above the horizon.
    band = [first.getpixel((x, y)) for y in range(top, horizon) for x in range(left, right)]
    sky = max(set(band), key=band.count)
    changed = 0
    colours = {"orange": 0, "blue": 0, None: 0}
    for y in range(top, bottom):
        for x in range(left, right):
            a, b = first.getpixel((x, y)), second.getpixel((x, y))
            if sum(abs(p - q) for p, q in zip(a, b)) > 30:
                changed += 1
            if y < horizon:
                for image in images:
                    colours[leaning(image.getpixel((x, y)), sky)] += 1
    orange, blue = colours["orange"], colours["blue"]
    print(f"fountain box ({left}, {top})-({right}, {bottom}), sky above {horizon}: {changed} changed, "
          f"{orange} orange, {blue} blue")
    failures = 0
    if changed < 20:
        print("FAIL: the fountain's box hardly changed between the screenshots")
        failures += 1
    if orange < 4 or blue < 4:
        print("FAIL: the fountain's colours are missing from its box")
        failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3]))
