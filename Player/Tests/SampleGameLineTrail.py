"""Checks two screenshots of the sample game, half a second apart, for its line and its trail.

The camera stands at (0, 1, -10), looking down +z with a vertical field of view of 60 degrees on a
640 x 480 window. The line's script (LegacyEffects.cs) shapes a zigzag through four world points, red at
its start to blue at its end, 0.12 m wide, drawn with its vertex colours unlit: along its projected path
the colour runs from red to blue in step with the distance travelled (its four segments are equally
long). The windmill turns its sails about its hub at (-5, 1 to 2, 0); a green trail follows the tip of
one sail: green pixels in the windmill's box in both screenshots, at different places.
"""
import sys

from SampleGameScreen import load_screenshots, project

LINE_POINTS = [(-2.7, 2.85, -6.0), (-2.2, 3.1, -6.0), (-1.7, 2.85, -6.0), (-1.2, 3.1, -6.0)]
RED, BLUE = (255, 0, 0), (0, 0, 255)


def line_problems(image):
    """The colour at points along each segment (away from the corners, where the ribbon folds) against
    the blend of red and blue for the share of the whole line travelled there."""
    problems = []
    segments = len(LINE_POINTS) - 1
    for i in range(segments):
        for f in (0.25, 0.5, 0.75):
            point = [a + (b - a) * f for a, b in zip(LINE_POINTS[i], LINE_POINTS[i + 1])]
            x, y = (int(v) for v in project(*point))
            share = (i + f) / segments
            expected = [r + (b - r) * share for r, b in zip(RED, BLUE)]
            got = image.getpixel((x, y))
            if any(abs(g - e) > 8 for g, e in zip(got, expected)):
                problems.append(f"the line at ({x}, {y}) is {got}, not {[round(v) for v in expected]}")
    # Half a width beside the ribbon's middle (0.12 m is 12 pixels there), the sky again.
    x, y = (int(v) for v in project(*LINE_POINTS[1]))
    if image.getpixel((x, y - 14))[0] > 60:
        problems.append(f"the line reaches ({x}, {y - 14}): {image.getpixel((x, y - 14))}")
    return problems


def is_green(pixel):
    return pixel[1] >= 150 and pixel[1] - max(pixel[0], pixel[2]) >= 80


def trail_pixels(image):
    (left, bottom), (right, top) = project(-6.5, -0.5, 0.0), project(-3.5, 3.5, 0.0)
    return {(x, y) for y in range(int(top), int(bottom)) for x in range(int(left), int(right))
            if is_green(image.getpixel((x, y)))}


def main(first_path, second_path):
    images = load_screenshots(first_path, second_path)
    if images is None:
        return 1
    first, second = images
    problems = line_problems(first)
    before, after = trail_pixels(first), trail_pixels(second)
    moved = len(before ^ after)
    print(f"trail: {len(before)} then {len(after)} green pixels in the windmill's box, {moved} differ")
    # A slow frame rate (a sanitizer build on a loaded machine) leaves the trail fewer points, and the
    # sail can turn part of it behind the windmill: a few pixels are enough to show it is there.
    if len(before) < 8 or len(after) < 8:
        problems.append("the trail is missing from the windmill's box")
    elif moved < 8:
        problems.append("the trail did not move with the windmill")
    for problem in problems:
        print("FAIL: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
