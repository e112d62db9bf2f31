"""Checks the sample terrain's trees in two screenshots taken a second or two apart: the near tree, a
mesh bent by the terrain's wind zone, sways between them while the sky above the trees stays as it was,
and the two far trees, billboards of the imposter texture, show their leaves where they stand.

The terrain's trees (SampleGame.folder) stand right of the crate near its far edge: the near one at (6.25, 0.07, -1.8),
10.3 m from the camera, nearer than the billboard distance of 10.8 m; the far ones at (6.6, 0.06, -0.9)
(1.2 times as high) and (7, 0.06, -0.6). Each is a 1.6 m tree, a trunk under a cone of leaves 0.8 m
wide from 0.4 m up, drawn in green (0.15, 0.6, 0.1) and lit, so a leaf pixel's green channel stands well
above its red and blue ones.
"""
import sys

from SampleGameScreen import load_screenshots, project

NEAR_TREE = (6.25, 0.07, -1.8, 1.0)
FAR_TREES = ((6.6, 0.06, -0.9, 1.2), (7.0, 0.06, -0.6, 1.0))
# A pixel counts as changed when a channel moved by more than this.
CHANGE = 24
MINIMUM_SWAY = 20
MINIMUM_LEAVES = 20


def crown_box(tree, width, height):
    """The pixel box (left, top, right, bottom) of the tree's cone of leaves, clipped to the window."""
    x, y, z, scale = tree
    left, bottom = project(x - 0.4, y + 0.4 * scale, z)
    right, top = project(x + 0.4, y + 1.6 * scale, z)
    return (max(0, int(left)), max(0, int(top)), min(width, int(right) + 1), min(height, int(bottom) + 1))


def changed_pixels(first, second, box):
    a, b = first.load(), second.load()
    return sum(1 for y in range(box[1], box[3]) for x in range(box[0], box[2])
               if max(abs(a[x, y][i] - b[x, y][i]) for i in range(3)) > CHANGE)


def leaf_pixels(image, box):
    pixels = image.load()
    return sum(1 for y in range(box[1], box[3]) for x in range(box[0], box[2])
               if pixels[x, y][1] > pixels[x, y][0] + 40 and pixels[x, y][1] > pixels[x, y][2] + 40)


def main(first_shot, second_shot):
    images = load_screenshots(first_shot, second_shot)
    if images is None:
        return 1
    first, second = images
    width, height = first.size
    problems = []
    near = crown_box(NEAR_TREE, width, height)
    sway = changed_pixels(first, second, near)
    if sway < MINIMUM_SWAY:
        problems.append(f"the near tree: only {sway} pixels of its crown {near} changed between the shots")
    # The sky right above the trees: nothing there moves.
    tops = [crown_box(tree, width, height)[1] for tree in (NEAR_TREE,) + FAR_TREES]
    sky = (near[0] - 30, min(tops) - 60, near[2], min(tops) - 10)
    if changed_pixels(first, second, sky):
        problems.append(f"the sky above the trees {sky} changed between the shots")
    for tree in FAR_TREES:
        # The part of the far tree's crown left of the near tree, which stands in front of it.
        box = crown_box(tree, width, height)
        box = (box[0], box[1], min(box[2], near[0]), box[3])
        leaves = leaf_pixels(second, box)
        if leaves < MINIMUM_LEAVES:
            problems.append(f"the billboard of the tree at {tree[:3]}: only {leaves} leaf pixels in {box}")
    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
