"""Checks three screenshots of the sample game's Figure: two while it idles, half a second apart, and one
after W was held for two seconds.

The Figure is lit white (one mesh skinned to its bones) in the lower left of the 640 x 480 picture, left of
the primitives' row and below the title, in front of a colour-changing box whose white stripe moves across
it. Idling, its arms sway, so its bright pixels differ between the two idle pictures. The windmill's green
trail sweeps across the Figure and, fading, tints its white: pixels the trail's green touches in either
picture (and their neighbours, for its soft edge) are left out of that comparison, so that only the
Figure's own moving edges count. The box's rectangle is left out of every comparison: its stripe is as
bright as the Figure and moves on its own, so outside it the bright pixels are the Figure's, and the arm
that swings clear of the box (its left one) shows the sway.
Walking, it goes away from the camera (up +z, towards the middle of the picture) to the box's right edge
or past it: seen from behind, its back is in shade and only its lit parts (legs, hips, head) stay bright:
their centre moves 90 to 110 pixels right and their count drops. The point lamp's pool on the floor in
front of it is as bright as the Figure and still: what is bright in the idle and the walking picture alike
is left out of both.

usage: SampleGameFigure.py IDLE_FIRST IDLE_SECOND WALKING   (all checks)
       SampleGameFigure.py --swayed IDLE_FIRST IDLE_SECOND  (exit status 0 once the arms have moved)
"""
import sys

from PIL import Image

REGION = (0, 120, 212, 340)  # left, top, right, bottom
# The colour-changing box behind the Figure's start (its square and a moving white stripe), with a margin
# for its antialiased edge. Its white stripe is as bright as the Figure, so every check is made without
# it: only the Figure's own pixels count there.
BOX = (69, 180, 156, 267)  # left, top, right, bottom


# Outside the box, the left arm's swing gives some 45 to 230 pixels; a dust mote drifting over a leg, up to
# about 20. Twice that keeps two motes from passing for a swing.
SWAYED_PIXELS = 40
WALK_PIXELS = 100  # walking away, the Figure's lit parts give some 300 to 900
WALK_MOVE = 60  # two seconds' walk takes its centre 90 to 110 pixels right, from the box's left to its right


def region_pixels(path):
    """The region's pixels outside the box."""
    image = Image.open(path).convert("RGB")
    left, top, right, bottom = REGION
    return {(x, y): image.getpixel((x, y)) for y in range(top, bottom) for x in range(left, right)
            if not in_box(x, y)}


def in_box(x, y):
    left, top, right, bottom = BOX
    return left <= x < right and top <= y < bottom


def bright_pixels(pixels):
    return {xy for xy, (r, g, b) in pixels.items() if min(r, g, b) > 200}


def trail_pixels(pixels):
    """The pixels the green trail touches, and their neighbours: the Figure is grey, so a green lead is its."""
    green = [(x, y) for (x, y), (r, g, b) in pixels.items() if g - max(r, b) > 12]
    return {(x + dx, y + dy) for x, y in green for dx in (-1, 0, 1) for dy in (-1, 0, 1)}


def swayed_pixels(first, second):
    """The bright pixels of one idle picture that are not bright in the other, away from the trail."""
    return len((bright_pixels(first) ^ bright_pixels(second)) - trail_pixels(first) - trail_pixels(second))


def swayed_main(idle_first, idle_second):
    return 0 if swayed_pixels(region_pixels(idle_first), region_pixels(idle_second)) >= SWAYED_PIXELS else 1


def main(idle_first, idle_second, walking):
    first_pixels, second_pixels = region_pixels(idle_first), region_pixels(idle_second)
    # What is bright where the Figure stood and where it walked to alike is the scene's (the point lamp's
    # pool on the floor in front of it), not the Figure's: the Figure left one place for the other.
    standing, walking_pixels = bright_pixels(first_pixels), bright_pixels(region_pixels(walking))
    first, walk = standing - walking_pixels, walking_pixels - standing
    problems = []
    if len(first) < 500:
        problems.append("the idle Figure shows %d bright pixels, expected at least 500" % len(first))
    swayed = swayed_pixels(first_pixels, second_pixels)
    if swayed < SWAYED_PIXELS:
        problems.append("the idle Figure's arms moved %d pixels, expected at least %d" % (swayed, SWAYED_PIXELS))
    if len(walk) < WALK_PIXELS:
        problems.append("the walking Figure shows %d bright pixels, expected at least %d" % (len(walk), WALK_PIXELS))
    else:
        before = sum(x for x, _ in first) / max(len(first), 1)
        after = sum(x for x, _ in walk) / len(walk)
        if after - before < WALK_MOVE:
            problems.append("the walking Figure's centre moved from x=%.0f to x=%.0f, expected %d pixels right"
                            % (before, after, WALK_MOVE))
        if len(walk) > 0.8 * len(first):
            problems.append("the walking Figure shows %d bright pixels against %d idle: it did not go away" % (len(walk), len(first)))
    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    if sys.argv[1] == "--swayed":
        sys.exit(swayed_main(*sys.argv[2:4]))
    sys.exit(main(*sys.argv[1:4]))
