"""The sample game's bundle section on screen: in each screenshot given, the prefab instantiated from
the bundle (a unit cube at (-6, 3, 8)) fills the middle half of its projected front face (z = 7.5) with
its material's green (0.2, 0.8, 0.3) as the sun and the ambient light show it.

usage: SampleGameBundle.py SCREENSHOT..."""
import sys

from SampleGameScreen import load_screenshots, project

GREEN = (59, 220, 84)
TOLERANCE = 12


def box():
    left, bottom = project(-6.25, 2.75, 7.5)
    right, top = project(-5.75, 3.25, 7.5)
    return int(left), int(top), int(right), int(bottom)


def main(paths):
    images = load_screenshots(*paths)
    if images is None:
        return 1
    x0, y0, x1, y1 = box()
    failures = 0
    for path, image in zip(paths, images):
        off = [(x, y, image.getpixel((x, y))) for y in range(y0, y1) for x in range(x0, x1)
               if max(abs(a - b) for a, b in zip(image.getpixel((x, y)), GREEN)) > TOLERANCE]
        if x1 <= x0 or y1 <= y0 or off:
            print(f"FAIL: {path}: the bundle's prefab does not fill ({x0}, {y0})-({x1}, {y1}) in green: {off[:3]}")
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
