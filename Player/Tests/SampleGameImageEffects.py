"""Checks the sample game's image effects by their formulas, on the pixels of the scene that stood still:
those equal (within 2 of 255, with their eight neighbours) in the three plain shots taken before the
tint, between the tint and the blur, and after the blur, outside the GUI (the HUD's box and device
name, the GUI layer's caption and badge), which is drawn after the camera's effects. With the tint every such pixel is
the plain one times (1, 0.5, 0.25); with the blur it is the average of its four diagonal neighbours in
the plain shot; and each must have changed a good number of them (the blur only edges).

usage: SampleGameImageEffects.py PLAIN TINTED PLAIN_AGAIN BLURRED PLAIN_LAST
"""
import sys

from PIL import Image

TINT = (1.0, 0.5, 0.25)
TOLERANCE = 3
# (x, y, width, height), y down, with a margin: the director's HUD box, sun panel and device name, the
# caption, the badge.
GUI = [(8, 348, 164, 134), (176, 354, 70, 64), (396, 406, 244, 48), (248, 423, 144, 42), (550, 46, 52, 52)]
TAPS = ((-1, -1), (1, -1), (-1, 1), (1, 1))
# Things that move and came back to the same place in the plain shots (the walker, the figure, the
# turning cube) may be elsewhere in the others.
MOST = 0.95
# A formula that does not hold changes nothing: the tint changes most of the picture, the blur its edges.
CHANGED_AT_LEAST = {"tint": 100000, "blur": 500}


def load(path):
    image = Image.open(path).convert("RGB")
    return image.size, image.load()


def near(a, b, tolerance=TOLERANCE):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def in_gui(x, y):
    return any(left <= x < left + width and top <= y < top + height for left, top, width, height in GUI)


def main(*paths):
    shots = [load(path) for path in paths]
    size = shots[0][0]
    if any(shot_size != size for shot_size, _ in shots):
        print(f"the screenshots differ in size: {[shot_size for shot_size, _ in shots]}")
        return 1
    plain, tinted, again, blurred, last = (pixels for _, pixels in shots)
    width, height = size
    still = []
    for y in range(1, height - 1):
        for x in range(1, width - 1):
            if not in_gui(x, y) and all(near(plain[x + dx, y + dy], other[x + dx, y + dy], 2)
                                        for other in (again, last) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                still.append((x, y))
    if len(still) < width * height // 4:
        print(f"only {len(still)} pixels stood still through the plain shots")
        return 1

    checks = {
        "tint": lambda x, y: [c * t for c, t in zip(plain[x, y], TINT)],
        "blur": lambda x, y: [sum(plain[x + dx, y + dy][c] for dx, dy in TAPS) / 4.0 for c in range(3)],
    }
    failed = False
    for (name, expected_at), shot in zip(checks.items(), (tinted, blurred)):
        ok = changed = 0
        for x, y in still:
            expected = expected_at(x, y)
            if near(shot[x, y], expected):
                ok += 1
                changed += not near(plain[x, y], expected, 10)
        print(f"{name}: {ok} of {len(still)} still pixels as the formula says, {changed} of them changed by it")
        if ok < MOST * len(still) or changed < CHANGED_AT_LEAST[name]:
            failed = True
    return 1 if failed else 0

if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:6]))
