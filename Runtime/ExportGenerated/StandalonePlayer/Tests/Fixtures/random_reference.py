#!/usr/bin/env python3
"""Reference sequences of the script random generator, written from its formulas alone.

Usage: random_reference.py SEED COUNT KIND...
Prints, per kind, one line: the kind and the bit patterns (hexadecimal) of every float (or the
32-bit integers) that COUNT draws of that kind give, the generator reseeded with SEED before each
kind. Kinds: value, range, rangeint, rangeintdown, onsphere, insphere, incircle, rotation, uniform.
"""
import math
import struct
import sys

MASK = 0xFFFFFFFF
TWO_PI = struct.unpack("f", struct.pack("f", 2 * math.pi))[0]
SCALE = struct.unpack("f", struct.pack("f", 1.0 / 8388607.0))[0]
CUBE_ROOT = struct.unpack("f", struct.pack("f", 1.0 / 3.0))[0]


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def bits(value):
    return "%08x" % struct.unpack("I", struct.pack("f", value))[0]


class Generator:
    def __init__(self, seed):
        s = seed & MASK
        self.x = s
        self.y = (s * 1812433253 + 1) & MASK
        self.z = (s * 88293849 + 1812433254) & MASK
        self.w = (s * 1790253981 + 1900727103) & MASK

    def step(self):
        t = (self.x ^ (self.x << 11)) & MASK
        self.x, self.y, self.z = self.y, self.z, self.w
        self.w = (self.w ^ (self.w >> 19) ^ t ^ (t >> 8)) & MASK
        return self.w

    def draw(self):
        return f32((self.step() & 0x7FFFFF) * SCALE)


def range_int(g, low, high):
    if low < high:
        return (low + g.step() % (high - low)) & MASK
    if low > high:
        return (low - g.step() % (low - high)) & MASK
    return low & MASK


def on_sphere(g):
    u1, u2 = g.draw(), g.draw()
    z = f32(1.0 - 2.0 * u1)
    r = f32(math.sqrt(1.0 - z * z))
    a = f32(TWO_PI * (1.0 - u2))
    return [f32(r * math.cos(a)), f32(r * math.sin(a)), z]


def in_sphere(g):
    point = on_sphere(g)
    scale = f32(math.pow(g.draw(), CUBE_ROOT))
    return [f32(c * scale) for c in point]


def in_circle(g):
    u1, u2 = g.draw(), g.draw()
    a = f32(TWO_PI * (1.0 - u1))
    r = f32(math.sqrt(1.0 - u2))
    return [f32(math.cos(a) * r), f32(math.sin(a) * r)]


def keep_w_non_negative(q):
    return [-c for c in q] if q[3] < 0 else q


def rotation(g):
    q = [f32(1.0 - 2.0 * g.draw()) for _ in range(4)]
    length = math.sqrt(sum(c * c for c in q))
    if length < f32(0.00001):
        return [0.0, 0.0, 0.0, 1.0]
    return keep_w_non_negative([f32(c / length) for c in q])


def rotation_uniform(g):
    u1, u2, u3 = g.draw(), g.draw(), g.draw()
    r = f32(1.0 - u1)
    s1 = f32(math.sqrt(f32(1.0 - r)))
    s2 = f32(math.sqrt(r))
    a1 = f32(TWO_PI * (1.0 - u2))
    a2 = f32(TWO_PI * (1.0 - u3))
    q = [f32(s1 * math.sin(a1)), f32(s1 * math.cos(a1)), f32(s2 * math.sin(a2)), f32(s2 * math.cos(a2))]
    return keep_w_non_negative(q)


def range_float(g, low, high):
    u = g.draw()
    return f32((1.0 - u) * high + u * low)


KINDS = {
    "value": lambda g: [g.draw()],
    "range": lambda g: [range_float(g, -3.5, 12.25)],
    "rangeint": lambda g: [range_int(g, -7, 1000)],
    "rangeintdown": lambda g: [range_int(g, 5, 2)],
    "onsphere": on_sphere,
    "insphere": in_sphere,
    "incircle": in_circle,
    "rotation": rotation,
    "uniform": rotation_uniform,
}


def main():
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    for kind in sys.argv[3:]:
        g = Generator(seed)
        words = []
        for _ in range(count):
            for value in KINDS[kind](g):
                words.append("%08x" % value if isinstance(value, int) else bits(value))
        print(kind, " ".join(words))


if __name__ == "__main__":
    main()
