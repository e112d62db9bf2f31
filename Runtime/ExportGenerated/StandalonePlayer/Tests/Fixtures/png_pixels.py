"""Prints a PNG file's size and its pixels as RGBA bytes, bottom row first (the row order of texture data),
decoded by PIL: an independent reading of what the engine's encoder wrote."""
import sys

from PIL import Image

image = Image.open(sys.argv[1]).convert("RGBA")
width, height = image.size
pixels = list(image.getdata())
rows = [pixels[y * width:(y + 1) * width] for y in range(height)]
print(width, height)
print(" ".join(",".join(str(c) for c in pixel) for row in reversed(rows) for pixel in row))
