#!/usr/bin/env python3
"""Draws the backgrounds of the built-in game skin: bordered, nine-sliced panels for the box, the
button, the toggle, the text field (the text area's too), the window, the sliders' tracks and thumb
and the scrollbars in each state they show, as 8-bit RGBA PNG files named after their resources
("button hover.png", ...). The build runs it with the output folder as its argument. Each texture's
frame is as wide as the border its style gives it, so the slices keep it."""
import os
import sys

from PngFile import write_rgba_png


def panel(size, edge, fill, band=None, band_rows=0):
    """A size x size panel: a one-texel frame of colour edge around fill, the top band_rows rows of the
    inside in band (a window's title bar). The corner texels are left clear, which rounds the look."""
    def pixel(x, y):
        last = size - 1
        if (x in (0, last)) and (y in (0, last)):
            return (0, 0, 0, 0)
        if x in (0, last) or y in (0, last):
            return edge
        if band is not None and y <= band_rows:
            return band
        return fill
    return pixel


def check_box(edge, fill, checked):
    """A 14 x 14 box in the upper left of 16 x 16 texels, the rest clear: the toggle's style gives it a
    left and top border of 14 and none right and below, so the clear texels are what stretches. A set
    toggle shows a light tick."""
    box = panel(14, edge, fill)
    tick = {(3, 7), (4, 8), (5, 9), (6, 8), (7, 7), (8, 6), (9, 5), (10, 4),
            (3, 6), (4, 7), (5, 8), (6, 7), (7, 6), (8, 5), (9, 4), (10, 3)}

    def pixel(x, y):
        if x >= 14 or y >= 14:
            return (0, 0, 0, 0)
        if checked and (x, y) in tick:
            return (235, 235, 235, 255)
        return box(x, y)
    return pixel


def groove(size, edge, fill, horizontal):
    """A slider's track: a groove three texels thick across the middle of a clear size x size texture,
    its ends rounded like a panel's corners; the style's border is the groove's ends."""
    low = size // 2 - 1

    def pixel(x, y):
        across, along = (y, x) if horizontal else (x, y)
        if not low <= across <= low + 2:
            return (0, 0, 0, 0)
        if along in (0, size - 1):
            return edge if across == low + 1 else (0, 0, 0, 0)
        return fill if across == low + 1 else edge
    return pixel


DARK_EDGE = (20, 20, 24, 255)
TRACK_FILL = (12, 12, 16, 220)
THUMB_FILL = (150, 150, 160, 245)
TEXTURES = {
    "box": (12, panel(12, (150, 150, 160, 200), (30, 30, 36, 170))),
    "button": (12, panel(12, DARK_EDGE, (92, 92, 100, 235))),
    "button hover": (12, panel(12, DARK_EDGE, (124, 124, 134, 240))),
    "button active": (12, panel(12, DARK_EDGE, (56, 56, 64, 245))),
    "button on": (12, panel(12, DARK_EDGE, (64, 96, 150, 240))),
    "button on hover": (12, panel(12, DARK_EDGE, (84, 118, 174, 240))),
    "toggle": (16, check_box(DARK_EDGE, (92, 92, 100, 235), False)),
    "toggle hover": (16, check_box(DARK_EDGE, (124, 124, 134, 240), False)),
    "toggle active": (16, check_box(DARK_EDGE, (56, 56, 64, 245), False)),
    "toggle on": (16, check_box(DARK_EDGE, (64, 96, 150, 240), True)),
    "toggle on hover": (16, check_box(DARK_EDGE, (84, 118, 174, 240), True)),
    "toggle on active": (16, check_box(DARK_EDGE, (44, 70, 116, 245), True)),
    "textfield": (8, panel(8, (110, 110, 118, 255), (18, 18, 22, 230))),
    "textfield hover": (8, panel(8, (160, 160, 170, 255), (18, 18, 22, 230))),
    "textfield on": (8, panel(8, (225, 225, 235, 255), (12, 12, 16, 240))),
    "window": (32, panel(32, DARK_EDGE, (40, 40, 46, 235), (70, 70, 82, 245), 16)),
    "window on": (32, panel(32, DARK_EDGE, (40, 40, 46, 240), (64, 96, 150, 250), 16)),
    "horizontalslider": (12, groove(12, DARK_EDGE, TRACK_FILL, True)),
    "verticalslider": (12, groove(12, DARK_EDGE, TRACK_FILL, False)),
    # The thumb's hover look keeps the name its resource has always had.
    "slider thumb": (12, panel(12, DARK_EDGE, THUMB_FILL)),
    "slidert humb hover": (12, panel(12, DARK_EDGE, (190, 190, 200, 250))),
    "slider thumb active": (12, panel(12, DARK_EDGE, (110, 140, 190, 250))),
    "horizontal scrollbar": (15, panel(15, DARK_EDGE, (30, 30, 36, 200))),
    "horizontal scrollbar thumb": (15, panel(15, DARK_EDGE, (110, 110, 120, 240))),
    "vertical scrollbar": (15, panel(15, DARK_EDGE, (30, 30, 36, 200))),
    "vertical scrollbar thumb": (15, panel(15, DARK_EDGE, (110, 110, 120, 240))),
}


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for name, (size, pixel) in TEXTURES.items():
        write_rgba_png(os.path.join(folder, name + ".png"), size, size, pixel)


if __name__ == "__main__":
    main(sys.argv[1])
