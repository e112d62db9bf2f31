"""Finds a terrain in a screenshot: the pixels that are not the camera's dark blue background. Fails when
there are too few of them, or when any of them is magenta (the error shader's colour).

usage: TerrainShot.py PNG
"""
import sys

from PIL import Image

BACKGROUND = (0, 0, 128)
# A tenth of the view at least: the camera looks down onto the middle of the terrain.
MIN_TERRAIN_SHARE = 0.1


def is_background(pixel):
    return sum(abs(a - b) for a, b in zip(pixel, BACKGROUND)) <= 24


def is_magenta(pixel):
    red, green, blue = pixel
    return red >= 64 and blue >= 64 and green * 2 < min(red, blue)


def main():
    shot = Image.open(sys.argv[1]).convert("RGB")
    terrain = [pixel for pixel in shot.getdata() if not is_background(pixel)]
    magenta = [pixel for pixel in terrain if is_magenta(pixel)]
    share = len(terrain) / float(shot.width * shot.height)
    print("terrain: %d pixels (%.0f%% of the view), %d magenta" % (len(terrain), share * 100, len(magenta)))
    if share < MIN_TERRAIN_SHARE:
        sys.exit("FAIL: the terrain covers too little of the view")
    if magenta:
        sys.exit("FAIL: magenta terrain pixels, such as %s" % (magenta[0],))


main()
