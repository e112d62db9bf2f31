"""Checks the sample game's HUD in two screenshots, one before and one after a click on "Paint" and
"zelta" typed into the text field, both taken while the camera sways, and with a third, of the game's
second start, its start count.

The HUD's box is the rectangle (10, 350, 160, 130) of the 640 x 480 window (y down), painted green
(0.2, 0.6, 0.2), then orange (0.9, 0.5, 0.1) after the click; its label "Frame N" sits in
(20, 354, 140, 20), "Frame" in white and the digits in yellow (#ffd000) through rich-text markup; the label
"Start n" in white sits in (20, 450, 140, 20). The camera's GUI layer draws the clay texture as a 48-pixel square centred at
(0.9, 0.85) of the window (y up) and the caption "Zelta HUD" in white with its bottom centre at
(0.5, 0.05). The device's name (SystemInfo.graphicsDeviceVersion) sits in dark text in
(400, 410, 236, 40), right aligned at its bottom. In the third, whose camera is held on its first view, the camera's flare layer draws the
directional lens flare "Sun Glare" as a square about 42 pixels wide around (450, 36), its colour
(0.4, 0.3, 0.2) added to the sky.
"""
import sys

from PIL import Image

SKY = (26, 51, 76)
# The flare element's colour as the vertex bytes the engine writes: round(channel x 255).
FLARE = tuple(int(channel * 255 + 0.5) for channel in (0.4, 0.3, 0.2))


def near(pixel, colour, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def white(pixel):
    return min(pixel) >= 200


def yellow(pixel):
    red, green, blue = pixel
    return red >= 200 and 170 <= green <= 230 and blue <= 40


def label_pixels(image, kind):
    return {(x, y) for y in range(354, 374) for x in range(20, 160) if kind(image.getpixel((x, y)))}


def label_problems(image, name):
    """The white word and the yellow digits right of it, none of the digits white."""
    word, digits = label_pixels(image, white), label_pixels(image, yellow)
    if len(digits) < 5:
        return [f"the label's digits are not yellow in the {name} screenshot ({len(digits)} yellow pixels)"]
    if not word or max(x for x, _ in word) >= min(x for x, _ in digits):
        return [f"the label in the {name} screenshot is not a white word followed by yellow digits"]
    return []


def start_label_problems(first, second):
    """The white "Start 1" of the first run and "Start 2" of the second differ."""
    labels = [{(x, y) for y in range(450, 470) for x in range(20, 160) if white(image.getpixel((x, y)))}
              for image in (first, second)]
    if min(len(label) for label in labels) < 10:
        return [f"the start label shows {len(labels[0])} and {len(labels[1])} white pixels in the two runs"]
    if labels[0] == labels[1]:
        return ["the start label is the same in the first and the second run"]
    return []


def main(before_path, after_path, second_path):
    before = Image.open(before_path).convert("RGB")
    after = Image.open(after_path).convert("RGB")
    failures = []
    if before.size != (640, 480) or after.size != (640, 480):
        return print(f"FAIL: screenshots of {before.size} and {after.size}, not 640 x 480") or 1
    for image, colour, name in ((before, (51, 153, 51), "green"), (after, (230, 128, 26), "orange")):
        corner = image.getpixel((15, 455))
        if not near(corner, colour, 12):
            failures.append(f"the HUD box is {corner}, not {name}")
    failures += label_problems(before, "first") + label_problems(after, "second")
    if label_pixels(before, yellow) == label_pixels(after, yellow):
        failures.append("the label's digits did not change between the screenshots")

    # The badge: 48 x 48 pixels around (576, 72) (y down), none of them sky; sky right beside it.
    badge = [after.getpixel((x, y)) for y in range(50, 94) for x in range(554, 598)]
    covered = sum(1 for pixel in badge if not near(pixel, SKY, 20))
    if covered < len(badge) * 0.95:
        failures.append(f"only {covered} of {len(badge)} badge pixels show the texture")
    beside = [after.getpixel((605, y)) for y in range(52, 92)]
    if not all(near(pixel, SKY, 20) for pixel in beside):
        failures.append("the badge reaches past its 48-pixel square")

    # The caption: white text above y = 456 around the centre, nothing white below its baseline band.
    caption = sum(1 for y in range(430, 458) for x in range(260, 380) if white(after.getpixel((x, y))))
    below = sum(1 for y in range(462, 480) for x in range(260, 380) if white(after.getpixel((x, y))))
    if caption < 40 or below:
        failures.append(f"caption pixels: {caption} in its place, {below} below it")

    # The device's name: dark text on the light ground, right aligned, none of it left of its rectangle.
    dark = lambda pixel: max(pixel) <= 90
    name = [(x, y) for y in range(410, 450) for x in range(400, 636) if dark(after.getpixel((x, y)))]
    if len(name) < 100 or max(x for x, _ in name) < 600:
        failures.append(f"the device's name shows {len(name)} dark pixels in its place")

    # The lens flare, where the first view puts it: sky plus the flare's colour over its middle, plain sky
    # just below its square.
    second = Image.open(second_path).convert("RGB")
    lit = tuple(min(255, sky + added) for sky, added in zip(SKY, FLARE))
    middle = [second.getpixel((x, y)) for y in range(26, 47) for x in range(440, 461)]
    if not all(near(pixel, lit, 4) for pixel in middle):
        failures.append(f"the flare's middle is {second.getpixel((450, 36))}, not the sky plus {FLARE} = {lit}")
    if not near(second.getpixel((450, 70)), SKY, 20):
        failures.append(f"below the flare is {second.getpixel((450, 70))}, not sky")
    failures += start_label_problems(before, second)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3]))
