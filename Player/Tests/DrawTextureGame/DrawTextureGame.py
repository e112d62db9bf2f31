"""Checks the draw-texture game's screenshot (640 x 480, y down, black background): each GUI.DrawTexture
case shows its colours at the rectangles its scale mode gives, within one pixel, and the colours it must
not show are absent from its area.

The row texture is red, green, blue, white from left to right; the column texture the same from bottom to
top. Point filtering keeps each texel one flat colour.

usage: DrawTextureGame.py SCREENSHOT
"""
import sys

from PIL import Image

# (case, area searched (left, top, right, bottom), {colour: expected (x, y, width, height) or None})
CASES = [
    # Stretched over the whole 100 x 100 rectangle: four bands of 25.
    ("stretch", (10, 10, 130, 130), {"red": (20, 20, 25, 100), "green": (45, 20, 25, 100),
                                     "blue": (70, 20, 25, 100), "white": (95, 20, 25, 100)}),
    # Fitted: 100 x 25, centred vertically.
    ("fit", (130, 10, 250, 130), {"red": (140, 58, 25, 25), "green": (165, 58, 25, 25),
                                  "blue": (190, 58, 25, 25), "white": (215, 58, 25, 25)}),
    # Cropped: the middle quarter of the image, green and blue, over the whole rectangle.
    ("crop", (250, 10, 370, 130), {"red": None, "green": (260, 20, 50, 100), "blue": (310, 20, 50, 100),
                                   "white": None}),
    # Fitted as a square (aspect 1 given) into 200 x 100: centred horizontally.
    ("fit aspect 1", (370, 10, 630, 130), {"red": (430, 20, 25, 100), "green": (455, 20, 25, 100),
                                           "blue": (480, 20, 25, 100), "white": (505, 20, 25, 100)}),
    # The column cropped into a square: its middle quarter, blue above green.
    ("crop column", (10, 150, 130, 270), {"red": None, "white": None, "blue": (20, 160, 100, 50),
                                          "green": (20, 210, 100, 50)}),
    # Half transparent over black, blended: half bright.
    ("blended", (130, 150, 250, 270), {"half red": (140, 160, 25, 100), "half white": (215, 160, 25, 100),
                                       "red": None, "white": None}),
    # The same without blending: the colours as they are.
    ("not blended", (250, 150, 370, 270), {"red": (260, 160, 25, 100), "white": (335, 160, 25, 100),
                                           "half red": None, "half white": None}),
    # Inside a 50-pixel-wide window: only the image's left half shows, with and without blending.
    ("window, not blended", (370, 150, 490, 270), {"red": (380, 160, 25, 100), "green": (405, 160, 25, 100),
                                                  "blue": None, "white": None}),
    ("window, blended", (490, 150, 630, 270), {"red": (500, 160, 25, 100), "green": (525, 160, 25, 100),
                                              "blue": None, "white": None}),
]


def level(value):
    """'full', 'half', 'zero' or None for a channel value."""
    if value >= 200:
        return "full"
    if 90 <= value <= 170:
        return "half"
    if value < 50:
        return "zero"
    return None


KINDS = {
    "red": ("full", "zero", "zero"),
    "green": ("zero", "full", "zero"),
    "blue": ("zero", "zero", "full"),
    "white": ("full", "full", "full"),
    "half red": ("half", "zero", "zero"),
    "half white": ("half", "half", "half"),
}


def bounds(image, area, kind):
    """The smallest (x, y, width, height) holding every pixel of kind in area, or None."""
    left, top, right, bottom = area
    levels = KINDS[kind]
    found = [(x, y) for y in range(top, bottom) for x in range(left, right)
             if tuple(level(c) for c in image.getpixel((x, y))[:3]) == levels]
    if not found:
        return None
    xs, ys = [x for x, _ in found], [y for _, y in found]
    return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


def problems(image):
    if image.size != (640, 480):
        return [f"a screenshot of {image.size}, not 640 x 480"]
    result = []
    for case, area, expected in CASES:
        for kind, rect in expected.items():
            found = bounds(image, area, kind)
            if rect is None:
                if found is not None:
                    result.append(f"{case}: {kind} shows at {found}, where it must not")
            elif found is None or any(abs(a - b) > 1 for a, b in zip(found, rect)):
                result.append(f"{case}: {kind} at {found}, not at {rect}")
    return result


def main():
    found = problems(Image.open(sys.argv[1]).convert("RGB"))
    for line in found:
        print("FAIL:", line)
    if not found:
        print("every GUI.DrawTexture case at its rectangles")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
