#!/usr/bin/env python3
"""Draws the sample game's two terrains into a folder: their heightmaps, the right one's alphamap and the
splat textures.

The terrain is 6 m wide (x), 20 m long (z) and 0.5 m high, with its corner at (4, 0, -10): the ground on
the right, from the camera's feet to the far edge, beside the left terrain, whose height its left edge has
(0 behind the crate). Its front part, the first 9.5 m, rises gently, 2 cm a metre along x and 2 cm a
metre towards the camera (against z); behind it the rise along x eases down to level ground at height 0
over the next 3 m, where the navigation walker crosses. Under the crate's landing spot, (5, -1) in the
world, stands a flat-topped plateau 8 cm high: level within 0.8 m of that spot, so that the crate rests
flat on it, and easing down into the slope over the next 0.5 m.
The left terrain is the rest of the ground: 14 m wide, as long and as high as the right one, with its
corner at (-10, 0, -10). It is flat at height 0 where the sections stand on it (the blob shadow's box, the
fountain, the sparks, the navigation walker, level 1's walker and figure); over its last 0.75 m on the
right it rises to meet the right terrain's left edge, whose samples its right column repeats, so that the
two borders meet sample for sample (both have 129 samples along z over the same 20 m).
- "Height.png": 129 x 129 16-bit grey samples (65535 is full height); its bottom row is the terrain's near
  edge (z = -10).
- "LeftHeight.png": 129 x 129 16-bit grey samples of the left terrain, drawn as "Height.png"; it has one
  splat, the plain ground, and no alphamap.
- "Alpha.png": 128 x 128 weights, red for the grass, green for the sand and blue for the plain ground:
  in the front part sand in a band across its middle and grass elsewhere, blended over half a metre;
  behind the crate's back face (world z = -0.5) the plain ground alone.
- "Grass.png" and "Sand.png": 32 x 32 splat textures, a green and a sandy yellow in two shades, far from the
  level's dark blue background; "Ground.png": plain white, so that the ground behind the crate, where its
  shadow falls, and the left terrain show the same colours as a box in "Default-Diffuse" (the one under the
  rock's blob shadow).
- "GrassTuft.png": 32 x 32, a tuft of light green blades on a transparent ground: the waving grass.
- "GrassDensity.png": 32 x 32 cells, in red the tufts each cell wants: 6 on the grass, none on the sand,
  on the plain ground nor on the 2 m of the far grass along the left edge, where the crate lands.
The build runs it with the folder as its argument."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../../Resources"))
from PngFile import write_grey16_png, write_rgba_png  # noqa: E402

SIDE = 129
WIDTH, HEIGHT, LENGTH = 6.0, 0.5, 20.0
SLOPE = 0.02
SLOPED_LENGTH, LEVELLING = 9.5, 3.0  # the front part that slopes, and how far behind it the slope eases out
PLATEAU_CENTRE = (1.0, 9.0)  # metres along x and from the near edge: under the crate
PLATEAU_TOP, PLATEAU_RADIUS, PLATEAU_SIDE = 0.08, 0.8, 0.5
ALPHA_SIDE = 128
DETAIL_SIDE = 32
SAND_FROM, SAND_TO, BLEND = 3.0, 6.0, 0.5  # metres from the near edge
GROUND_FROM = 9.5  # metres from the near edge: the plain ground behind the crate's back face
TUFTS = 6
LEFT_WIDTH = 14.0
EASE = 0.75  # metres left of the right edge over which the left terrain rises to meet its neighbour
BARE_WIDTH = 2.0  # metres from the left edge, beyond the sand's near side


def surface_height(along_x, along_z):
    """The terrain's height in metres, along_x metres from its left edge and along_z from its near one."""
    if along_z <= SLOPED_LENGTH:
        slope = SLOPE * (along_x + SLOPED_LENGTH - along_z)
    else:
        level = min(1.0, (along_z - SLOPED_LENGTH) / LEVELLING)
        slope = SLOPE * along_x * (1.0 - level * level * (3.0 - 2.0 * level))
    distance = math.hypot(along_x - PLATEAU_CENTRE[0], along_z - PLATEAU_CENTRE[1])
    rise = max(0.0, min(1.0, (PLATEAU_RADIUS + PLATEAU_SIDE - distance) / PLATEAU_SIDE))
    rise = smooth(rise)  # no kink where the side meets the top or the slope
    return slope + (PLATEAU_TOP - slope) * rise


def height_sample(x, y):
    along_x = WIDTH * x / (SIDE - 1)
    along_z = LENGTH * (SIDE - 1 - y) / (SIDE - 1)
    return round(65535 * surface_height(along_x, along_z) / HEIGHT)


def smooth(rise):
    rise = max(0.0, min(1.0, rise))
    return rise * rise * (3.0 - 2.0 * rise)


def left_surface_height(along_x, along_z):
    """The left terrain's height in metres, along_x metres from its left edge and along_z from its near one:
    0, but for the rise towards the right terrain's left edge."""
    return surface_height(0.0, along_z) * smooth(1.0 - (LEFT_WIDTH - along_x) / EASE)


def left_height_sample(x, y):
    if x == SIDE - 1:
        return height_sample(0, y)  # the right terrain's left column, sample for sample
    along_x = LEFT_WIDTH * x / (SIDE - 1)
    along_z = LENGTH * (SIDE - 1 - y) / (SIDE - 1)
    return round(65535 * left_surface_height(along_x, along_z) / HEIGHT)


def alpha_pixel(x, y):
    along_z = LENGTH * (ALPHA_SIDE - 1 - y + 0.5) / ALPHA_SIDE
    if along_z >= GROUND_FROM:
        return (0, 0, 255, 0)
    inside = min(along_z - SAND_FROM, SAND_TO - along_z) / BLEND
    sand = max(0.0, min(1.0, 0.5 + inside))
    return (round(255 * (1.0 - sand)), round(255 * sand), 0, 0)


def grass_density(x, y):
    red, _, _, _ = alpha_pixel(x * ALPHA_SIDE // DETAIL_SIDE, y * ALPHA_SIDE // DETAIL_SIDE)
    along_x = WIDTH * (x + 0.5) / DETAIL_SIDE
    along_z = LENGTH * (DETAIL_SIDE - 1 - y + 0.5) / DETAIL_SIDE
    # The strip where the crate lands stays bare, so that the tufts hide neither the crate's foot nor
    # its shadow behind it from the camera; so does every cell that reaches the plain ground.
    bare = along_x < BARE_WIDTH and along_z > SAND_FROM
    plain = along_z + 0.5 * LENGTH / DETAIL_SIDE > GROUND_FROM
    return (TUFTS if red == 255 and not bare and not plain else 0, 0, 0, 255)


def grass_tuft(x, y):
    """Five blades rising from the bottom row (y counts from the top)."""
    height = 31 - y
    for root, lean, tall in ((5, 2, 28), (11, -1, 31), (16, 1, 24), (22, -2, 30), (27, 1, 26)):
        centre = root + lean * height / 31
        width = 2.0 * (1.0 - height / (tall + 1))
        if height <= tall and abs(x - centre) <= width:
            return (150, 230, 90, 255)
    return (0, 0, 0, 0)


def shaded(light, dark):
    return lambda x, y: light if (x // 4 + y // 4) % 2 == 0 else dark


if __name__ == "__main__":
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write_grey16_png(os.path.join(folder, "Height.png"), SIDE, SIDE, height_sample)
    write_grey16_png(os.path.join(folder, "LeftHeight.png"), SIDE, SIDE, left_height_sample)
    write_rgba_png(os.path.join(folder, "Alpha.png"), ALPHA_SIDE, ALPHA_SIDE, alpha_pixel)
    write_rgba_png(os.path.join(folder, "Grass.png"), 32, 32, shaded((90, 170, 60, 255), (70, 150, 45, 255)))
    write_rgba_png(os.path.join(folder, "Sand.png"), 32, 32, shaded((220, 200, 130, 255), (200, 180, 110, 255)))
    write_rgba_png(os.path.join(folder, "Ground.png"), 32, 32, lambda x, y: (255, 255, 255, 255))
    write_rgba_png(os.path.join(folder, "GrassTuft.png"), 32, 32, grass_tuft)
    write_rgba_png(os.path.join(folder, "GrassDensity.png"), DETAIL_SIDE, DETAIL_SIDE, grass_density)
