#!/usr/bin/python3
"""Checks images the engine wrote against readers nobody here wrote.

Reads <folder>/manifest.txt, one image a line:
  png  <file> <width> <height> <expected> <tol>   pngcheck accepts the file; Pillow reads the expected
                                                  RGBA pixels (top row first), each channel within <tol>
  dds  <file> <width> <height> <source> <bound>   Pillow's DDS decoder gives pixels within an RMS of
                                                  <bound> per channel of the RGBA source (colour
                                                  channels only for DXT1)
  jpeg <file> <width> <height> <ours>             djpeg (or, where it is not installed, Pillow, which
                                                  runs the same library with the same defaults) decodes
                                                  the RGB pixels we decoded, top row first
Prints every disagreement and exits 1 when there was one.
"""
import io
import math
import os
import shutil
import subprocess
import sys

from PIL import Image

folder = sys.argv[1]
failures = []


def read(name):
    with open(os.path.join(folder, name), 'rb') as f:
        return f.read()


def check_png(name, width, height, expected, tolerance):
    if shutil.which('pngcheck'):
        run = subprocess.run(['pngcheck', os.path.join(folder, name)], capture_output=True, text=True)
        if run.returncode != 0:
            failures.append('%s: pngcheck: %s' % (name, run.stdout.strip()))
    image = Image.open(os.path.join(folder, name))
    if image.size != (width, height):
        failures.append('%s: Pillow reads %r' % (name, image.size))
        return
    pixels, reference = image.convert('RGBA').tobytes(), read(expected)
    if len(pixels) != len(reference) or any(abs(a - b) > tolerance for a, b in zip(pixels, reference)):
        failures.append('%s: Pillow reads other pixels' % name)


def check_dds(name, width, height, source, bound):
    image = Image.open(os.path.join(folder, name)).convert('RGBA')
    if image.size != (width, height):
        failures.append('%s: Pillow reads %r' % (name, image.size))
        return
    decoded, original = image.tobytes(), read(source)
    # DXT1 blocks keep no alpha: only the colour channels are compared.
    channels = 3 if read(name)[84:88] == b'DXT1' else 4
    for channel in range(channels):
        error = sum((decoded[i] - original[i]) ** 2 for i in range(channel, len(original), 4))
        rms = math.sqrt(error / (width * height))
        if rms > bound:
            failures.append('%s: channel %d RMS %.2f > %.2f' % (name, channel, rms, bound))


def check_jpeg(name, width, height, ours):
    path = os.path.join(folder, name)
    if shutil.which('djpeg'):
        run = subprocess.run(['djpeg', '-pnm', path], capture_output=True, check=True)
        reference = Image.open(io.BytesIO(run.stdout))
    else:
        reference = Image.open(path)
    reference = reference.convert('RGB')
    if reference.size != (width, height):
        failures.append('%s: the reference reads %r' % (name, reference.size))
    elif reference.tobytes() != read(ours):
        failures.append('%s: our pixels differ from the reference decoder' % name)


checks = {'png': check_png, 'dds': check_dds, 'jpeg': check_jpeg}
for line in read('manifest.txt').decode().splitlines():
    kind, name, width, height, *rest = line.split()
    arguments = [rest[0]] + [float(value) for value in rest[1:]]
    checks[kind](name, int(width), int(height), *arguments)
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
