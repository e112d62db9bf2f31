"""What the sample game's screenshot checks share: the camera at (0, 1, -10) looking down +z with a
vertical field of view of 60 degrees on a 640 x 480 window, and the loading of two screenshots."""
import math

from PIL import Image

WIDTH, HEIGHT = 640, 480


def project(x, y, z):
    """The pixel (column, row from the top) where the world point is seen."""
    depth = z + 10.0
    tan_half = math.tan(math.radians(30))
    ndc_x = x / depth / (tan_half * WIDTH / HEIGHT)
    ndc_y = (y - 1.0) / depth / tan_half
    return (1.0 + ndc_x) / 2.0 * WIDTH, (1.0 - ndc_y) / 2.0 * HEIGHT


def load_screenshots(*paths):
    """The screenshots as RGB images, or None (with the reason printed) when one has the wrong size."""
    images = [Image.open(path).convert("RGB") for path in paths]
    for image in images:
        if image.size != (WIDTH, HEIGHT):
            print(f"FAIL: screenshot is {image.size[0]} x {image.size[1]}, not {WIDTH} x {HEIGHT}")
            return None
    return images
