"""Compares the sample game's scene shot on one device with the OpenGL shot of the same frame.

usage: CompareSceneShots.py REFERENCE.png PICTURE.png DEVICE

Prints the mean difference (levels per channel) and the largest difference off edges, where an edge is a
pixel whose 3x3 neighbourhood in the reference varies by more than 16 in a channel; fails when the mean is
above 2 or the largest difference off edges above 16. Pixels a device draws differently by design are left
out of both figures, by DEVICE:

- every device: the HUD's device name, down right above the yellow lines, which is each device's own
  version text (SystemInfo.graphicsDeviceVersion).
- gles20: the outline of the sun's hard shadow. A pixel within 4 pixels of an edge that either picture
  shows in the shadow's colour may show the other the same surface lit. On the OpenGL ES 2.0 device
  directional shadows use one cascade, where OpenGL uses the quality level's two, so the map's texels fall
  elsewhere on the ground and the outline steps differ.
- gles11: the sun's shadow. That device draws no real-time shadows: they need shader level 20 and depth
  render textures, and it has shader level 6 and neither programs nor depth textures.
- d3d9: pixel centres. Direct3D 9 samples each pixel where four OpenGL pixels meet (its centres lie on
  whole coordinates, OpenGL's half a pixel further right and down), so each pixel is compared with the
  closest of those four and edges half a pixel apart count as equal.
- gles11: the probe ball, the tree and the grass at its foot. That device runs no GPU programs, so the
  "Diffuse" ball falls back to fixed-function vertex lighting, which has no light probes (the ball stays
  white where OpenGL shows the probes' red), and the sample's tree shader and the terrain's grass detail
  shaders, programs with no fallback, draw with the error shader.
"""
import sys

import numpy as np
from PIL import Image

# (left, top, right, bottom), right and bottom excluded, in the 640 x 480 shot.
DEVICE_NAME = (396, 406, 640, 454)
GLES11_OBJECTS = {"probe ball": (380, 290, 482, 388), "tree and grass": (585, 190, 640, 292)}


def load(path):
    return np.asarray(Image.open(path).convert("RGB")).astype(int)


def edges(reference):
    height, width = reference.shape[:2]
    padded = np.pad(reference, ((1, 1), (1, 1), (0, 0)), mode="edge")
    around = np.stack([padded[y : y + height, x : x + width] for y in range(3) for x in range(3)])
    return (around.max(0) - around.min(0)).max(-1) > 16


def in_shadow(image):
    """The white surfaces in the sun's shadow: the ambient light's bluish grey, (76, 76, 102) near the
    camera and darker with distance."""
    red, green, blue = image[..., 0], image[..., 1], image[..., 2]
    return (np.abs(red - green) <= 2) & (blue - red >= 20) & (blue - red <= 30) & (red <= 80)


def near(mask, distance):
    """The pixels within distance (in x and in y) of a pixel of mask."""
    height, width = mask.shape
    padded = np.pad(mask, distance)
    side = 2 * distance + 1
    return np.stack([padded[y : y + height, x : x + width] for y in range(side) for x in range(side)]).any(0)


def designed_differences(reference, picture, device):
    shadow = in_shadow(reference) | in_shadow(picture)
    if device == "gles20":
        left_out = shadow & near(edges(reference), 4)
    else:
        left_out = shadow
        for left, top, right, bottom in GLES11_OBJECTS.values():
            left_out[top:bottom, left:right] = True
    left, top, right, bottom = DEVICE_NAME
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


def main():
    reference, picture, device = load(sys.argv[1]), load(sys.argv[2]), sys.argv[3]
    if picture.shape != reference.shape:
        print(f"FAIL: {device}: the shot is {picture.shape[1]}x{picture.shape[0]}, OpenGL's "
              f"{reference.shape[1]}x{reference.shape[0]}")
        return 1
    compared = ~designed_differences(reference, picture, device)
    difference = difference_from(reference, picture, device)
    mean = difference[compared].mean()
    off_edges = difference.max(-1)[compared & ~edges(reference)]
    largest = int(off_edges.max()) if off_edges.size else 0
    verdict = "ok" if mean <= 2 and largest <= 16 else "FAIL"
    print(f"{verdict}: {device} against OpenGL: mean {mean:.3f}, max off edges {largest} "
          f"({(off_edges > 16).sum()} pixels above 16; {(~compared).sum()} pixels left out by design)")
    return 0 if verdict == "ok" else 1


sys.exit(main())
