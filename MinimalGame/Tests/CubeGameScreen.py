"""Checks the cube game's window on the X server, grabbed from the screen: the white label "Score: N"
at (10, 10, 200, 24) and the button at (10, 40, 140, 30) of the window (y down), the orange cube in the
middle, the terrain's white ground across the bottom and its trees' green leaves behind the cube to the
right, and after a turn a cube that looks different.

usage: CubeGameScreen.py shown DISPLAY X Y WIDTH HEIGHT OUT          waits (at most 60 s) until the
                                                                    window shows all three; saves it
       CubeGameScreen.py turned DISPLAY X Y WIDTH HEIGHT BEFORE OUT  the window now, against BEFORE
"""
import sys
import time

from PIL import Image, ImageGrab

LABEL = (10, 10, 200, 24)
BUTTON = (10, 40, 140, 30)
# Where the cube stands, whatever its turn: the middle of the 640 x 480 window.
CUBE_AREA = (200, 120, 440, 400)
# Below the cube, the ground; behind it to the right, the trees, clear of the cube.
GROUND_AREA = (0, 440, 640, 480)
TREES_AREA = (340, 40, 600, 200)


def bounds(image, area, kind):
    """The smallest (x, y, width, height) holding every pixel of kind in area (left, top, right,
    bottom), or None."""
    left, top, right, bottom = area
    found = [(x, y) for y in range(top, bottom) for x in range(left, right) if kind(image.getpixel((x, y)))]
    if not found:
        return None
    xs, ys = [x for x, _ in found], [y for _, y in found]
    return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


def white(pixel):
    return min(pixel) >= 160


def green(pixel):
    r, g, b = pixel
    return g >= 80 and g > r + 40 and g > b + 40


def orange(pixel):
    r, g, b = pixel
    return r >= 120 and r > g + 40 and g > b + 20


def problems(image):
    if image.size != (640, 480):
        return [f"a window of {image.size}, not 640 x 480"]
    result = []
    x, y, width, height = LABEL
    text = bounds(image, (x, y, x + width, y + height), white)
    if text is None or text[2] < 40:
        result.append(f"no label text at {LABEL} ({text})")
    # The sky at the top right, above the ground and clear of the trees.
    background = image.getpixel((630, 10))

    def not_background(pixel):
        return max(abs(a - b) for a, b in zip(pixel, background)) > 8

    x, y, width, height = BUTTON
    button = bounds(image, (x + width // 2, y - 4, x + width + 12, y + height + 4), not_background)
    if button is None or abs(button[1] - y) > 1 or abs(button[1] + button[3] - y - height) > 1:
        result.append(f"the button's right half is at {button}, not within {BUTTON}")
    cube = bounds(image, CUBE_AREA, orange)
    if cube is None or cube[2] < 60 or cube[3] < 60:
        result.append(f"no orange cube in the middle ({cube})")
    ground = bounds(image, GROUND_AREA, white)
    if ground is None or ground[2] < 600:
        result.append(f"no white ground across the bottom ({ground})")
    trees = bounds(image, TREES_AREA, green)
    if trees is None or trees[2] < 40 or trees[3] < 40:
        result.append(f"no green trees behind the cube ({trees})")
    return result


def grab(display, x, y, width, height):
    return ImageGrab.grab(bbox=(x, y, x + width, y + height), xdisplay=display).convert("RGB")


def shown(display, geometry, out):
    deadline = time.monotonic() + 60
    while True:
        image = grab(display, *geometry)
        found = problems(image)
        if not found or time.monotonic() > deadline:
            break
        time.sleep(0.5)
    image.save(out)
    return found


def turned(display, geometry, before_path, out):
    image = grab(display, *geometry)
    image.save(out)
    found = problems(image)
    before = Image.open(before_path).convert("RGB")
    left, top, right, bottom = CUBE_AREA
    changed = sum(1 for y in range(top, bottom) for x in range(left, right)
                  if max(abs(a - b) for a, b in zip(image.getpixel((x, y)), before.getpixel((x, y)))) > 24)
    if changed < 300:
        found.append(f"the cube looks as it did before the turn ({changed} pixels changed)")
    return found


def main(arguments):
    command, display = arguments[0], arguments[1]
    geometry = [int(v) for v in arguments[2:6]]
    found = shown(display, geometry, arguments[6]) if command == "shown" else \
        turned(display, geometry, arguments[6], arguments[7])
    for problem in found:
        print("FAIL: screen:", problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
