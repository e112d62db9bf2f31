"""Checks the terrain game's two shots for its skinned strip and its post, both red: in the first shot the
strip stands upright, in the second its upper bone is bent a quarter turn, so that its upper half is drawn
where the bend put it and no longer where it stood; its lower half and the post stay. The places are the
points the game's script logged before each shot ("TerrainView: <what> at X Y").

usage: StripShots.py LOG SHOT BENT_SHOT
"""
import re
import sys

from PIL import Image

# The pixels around a point looked at: a few pixels, well inside the strip's 0.6 m width.
REACH = 1


def places(log):
    """{what: (x, y)} for each shot, in the order the script logged them."""
    shots = [{}, {}]
    with open(log, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            found = re.match(r"^TerrainView: (.+) at (-?\d+) (-?\d+)$", line.strip())
            if found:
                what, x, y = found.group(1), int(found.group(2)), int(found.group(3))
                shots[1 if what in shots[0] else 0][what] = (x, y)
    return shots


def is_red(pixel):
    red, green, blue = pixel
    return red >= 200 and green <= 40 and blue <= 40


def red_at(shot, point):
    x, y = point
    around = [shot.getpixel((i, j)) for i in range(x - REACH, x + REACH + 1)
              for j in range(y - REACH, y + REACH + 1) if 0 <= i < shot.width and 0 <= j < shot.height]
    return bool(around) and all(is_red(pixel) for pixel in around)


def main(log, shot_path, bent_path):
    shots = places(log)
    if any(len(shot) != 4 for shot in shots):
        sys.exit(f"FAIL: the script did not log the strip's places before both shots: {shots}")
    expected = [("lower half", True, True), ("post", True, True), ("upright upper half", True, False),
                ("bent upper half", False, True)]
    failures = []
    for index, path in enumerate((shot_path, bent_path)):
        shot = Image.open(path).convert("RGB")
        for what, red_before, red_after in expected:
            point = shots[index][what]
            wanted = (red_before, red_after)[index]
            if red_at(shot, point) != wanted:
                failures.append(f"{path}: the {what} at {point} is {shot.getpixel(point)}, "
                                f"{'not ' if wanted else ''}the strip's red")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("the skinned strip bends with its bone; the post stands")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
