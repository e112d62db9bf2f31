"""Checks the image effect game's screenshots: with the tint on, the camera's light grey (0.8) comes out
multiplied by (1, 0.5, 0.25); with it off, as cleared. Each within 2 of 255.

usage: ImageEffectGame.py DATA_FOLDER  (reads DATA_FOLDER/tinted.png and DATA_FOLDER/plain.png)
"""
import sys

from PIL import Image

GREY = 0.8 * 255
EXPECTED = {"tinted": (GREY, GREY * 0.5, GREY * 0.25), "plain": (GREY, GREY, GREY)}


def main(folder):
    failed = False
    for name, expected in EXPECTED.items():
        image = Image.open(f"{folder}/{name}.png").convert("RGB")
        pixel = image.getpixel((image.width // 2, image.height // 2))
        if any(abs(a - b) > 2 for a, b in zip(pixel, expected)):
            print(f"{name}.png: the middle pixel is {pixel}, not {tuple(round(v) for v in expected)}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
