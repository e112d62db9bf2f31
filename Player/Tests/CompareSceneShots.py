"""Compares the sample game's scene shot on one device with the OpenGL shot of the same frame.

usage: CompareSceneShots.py REFERENCE.png PICTURE.png DEVICE

Edges aside (the pixels within one pixel of a step of more than 24 in a channel, in either picture), the
frame is compared region by region: each 80 x 80 tile, and the places whose light a device may draw wrong
while the rest of the frame is right: the point lamp's floor (its pool), the spot lamp's stage (its pool
through the cookie and the spot cube's shadow in it) and the shadow view (the second camera's render
texture, where the sun throws a crate's shadow towards its top). Each region passes when at most 1 % of
its pixels are off by more than 24 in a channel and its mean difference (levels per channel) is under 3;
the figures of every failing region, and of the worst one, are printed. Pixels a device draws differently
by design are left out, by DEVICE:

- every device: the HUD's device name, down right above the yellow lines, which is each device's own
  version text (SystemInfo.graphicsDeviceVersion).
- gles20: the outline of the sun's hard shadow. A pixel within 4 pixels of an edge that either picture
  shows in the shadow's colour may show the other the same surface lit. On the OpenGL ES 2.0 device
  directional shadows use one cascade, where OpenGL uses the quality level's two, so the map's texels fall
  elsewhere on the ground and the outline steps differ.
- gles11: the sun's shadow, the shadow view and the spot lamp's stage. That device draws no real-time
  shadows: they need shader level 20 and depth render textures, and it has shader level 6 and neither
  programs nor depth textures.
- gles11: the probe ball, the tree and the grass at its foot, and both lamps' pools. That device runs no
  GPU programs, so the "Diffuse" ball falls back to fixed-function vertex lighting, which has no light
  probes (the ball stays white where OpenGL shows the probes' red), the lamps light the corners of their
  boards alone, and the sample's tree shader and the terrain's grass detail shaders, programs with no
  fallback, draw with the error shader.
- d3d9: pixel centres. Direct3D 9 samples each pixel where four OpenGL pixels meet (its centres lie on
  whole coordinates, OpenGL's half a pixel further right and down), so each pixel is compared with the
  closest of those four and edges half a pixel apart count as equal.
"""
import sys

import numpy as np
from PIL import Image

# (left, top, right, bottom), right and bottom excluded, in the 640 x 480 shot.
DEVICE_NAME = (396, 406, 640, 454)
LIGHT_REGIONS = {"point lamp's floor": (60, 290, 320, 350), "spot lamp's stage": (530, 290, 600, 350),
                 "shadow view": (285, 103, 356, 174)}
GLES11_OBJECTS = {"probe ball": (380, 290, 482, 388), "tree and grass": (585, 190, 640, 292)}
TILE = 80
STEP = 24
MOST_OFF = 0.01
MEAN_UNDER = 3


def load(path):
    return np.asarray(Image.open(path).convert("RGB")).astype(int)


def near(mask, distance):
    """The pixels within distance (in x and in y) of a pixel of mask."""
    height, width = mask.shape
    padded = np.pad(mask, distance)
    side = 2 * distance + 1
    return np.stack([padded[y : y + height, x : x + width] for y in range(side) for x in range(side)]).any(0)


def steps(image):
    """The pixels within one pixel of a step of more than STEP between neighbours."""
    mask = np.zeros(image.shape[:2], bool)
    across = np.abs(image[:, 1:] - image[:, :-1]).max(-1) > STEP
    down = np.abs(image[1:] - image[:-1]).max(-1) > STEP
    mask[:, 1:] |= across
    mask[:, :-1] |= across
    mask[1:] |= down
    mask[:-1] |= down
    return near(mask, 1)


def in_shadow(image):
    """The white surfaces in the sun's shadow: the ambient light's bluish grey, (76, 76, 102) near the
    camera and darker with distance."""
    red, green, blue = image[..., 0], image[..., 1], image[..., 2]
    return (np.abs(red - green) <= 2) & (blue - red >= 20) & (blue - red <= 30) & (red <= 80)


def designed_differences(reference, picture, device):
    left_out = np.zeros(reference.shape[:2], bool)
    shadow = in_shadow(reference) | in_shadow(picture)
    boxes = [DEVICE_NAME]
    if device == "gles20":
        left_out |= shadow & near(steps(reference), 4)
    elif device == "gles11":
        left_out |= shadow
        boxes += list(GLES11_OBJECTS.values()) + list(LIGHT_REGIONS.values())
    for left, top, right, bottom in boxes:
        left_out[top:bottom, left:right] = True
    return left_out


def difference_from(reference, picture, device):
    """Per pixel and channel, how far the picture is from the reference (for d3d9: from the closest of
    the four OpenGL pixels around its sample point)."""
    if device != "d3d9":
        return np.abs(picture - reference)
    height, width = reference.shape[:2]
    padded = np.pad(reference, ((1, 0), (1, 0), (0, 0)), mode="edge")
    around = [padded[y : y + height, x : x + width] for y in range(2) for x in range(2)]
    distances = np.stack([np.abs(picture - pixels).sum(-1) for pixels in around])
    closest = np.take_along_axis(np.stack(around), distances.argmin(0)[None, ..., None], 0)[0]
    return np.abs(picture - closest)


def regions(height, width):
    named = dict(LIGHT_REGIONS)
    for top in range(0, height, TILE):
        for left in range(0, width, TILE):
            named[f"tile at ({left}, {top})"] = (left, top, min(left + TILE, width), min(top + TILE, height))
    return named


def main():
    reference, picture, device = load(sys.argv[1]), load(sys.argv[2]), sys.argv[3]
    if picture.shape != reference.shape:
        print(f"FAIL: {device}: the shot is {picture.shape[1]}x{picture.shape[0]}, OpenGL's "
              f"{reference.shape[1]}x{reference.shape[0]}")
        return 1
    left_out = designed_differences(reference, picture, device)
    compared = ~left_out & ~steps(reference) & ~steps(picture)
    difference = difference_from(reference, picture, device)
    results = []
    for name, (left, top, right, bottom) in regions(*reference.shape[:2]).items():
        inside = compared[top:bottom, left:right]
        if not inside.any():
            continue
        pixels = difference[top:bottom, left:right][inside]
        off = (pixels.max(-1) > STEP).mean()
        results.append((off > MOST_OFF or pixels.mean() >= MEAN_UNDER, off, pixels.mean(), name))
    failing = [result for result in results if result[0]]
    worst = max(results, key=lambda result: (result[1], result[2]))
    for _, off, mean, name in failing:
        print(f"FAIL: {device} against OpenGL: {name}: {off:.2%} of its pixels off by more than {STEP}, "
              f"mean {mean:.2f}")
    print(f"{'FAIL' if failing else 'ok'}: {device} against OpenGL: {len(failing)} of {len(results)} regions "
          f"fail; the worst, {worst[3]}: {worst[1]:.2%} off by more than {STEP}, mean {worst[2]:.2f} "
          f"({left_out.sum()} pixels left out by design)")
    return 1 if failing else 0


sys.exit(main())
