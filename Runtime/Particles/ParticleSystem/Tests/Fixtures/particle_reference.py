#!/usr/bin/env python3
"""Independent references for the particle system's tests.

  random      Marsaglia's xor128 in plain integers with float32 rounding of the draws (the script
              random generator's reference); prints the raw draws of a few seeds and the point
              functions' outputs as float bit patterns.
  integrals   reads curves from standard input (one per line: "t0 v0 s0 t1 v1 s1 ... | x1 x2 ..."),
              keys with equal in and out slopes; prints the first and second integrals from 0 of each
              curve at each x (scipy.integrate.quad over a CubicHermiteSpline, constant outside the keys).
  chisquare   reads lines of observed counts; prints scipy.stats.chisquare's p-value of each against
              an even spread.
"""
import math
import os
import sys

# The script random generator's reference holds the generator and the sphere and circle functions.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', '..',
                                'ExportGenerated', 'StandalonePlayer', 'Tests', 'Fixtures'))
from random_reference import (TWO_PI, Generator, bits, f32, in_circle as inside_circle,  # noqa: E402
                              in_sphere as inside_sphere, on_sphere, range_int)

SEEDS = (0, 1, 0xFFFFFFFF, 1234)
DRAWS = 1000


def on_circle(r):
    a = f32(TWO_PI * (1.0 - r.draw()))
    return [f32(math.cos(a)), f32(math.sin(a))]


def inside_cube(r):
    extents = (1.5, 0.25, 4.0)
    u1, u2, u3 = r.draw(), r.draw(), r.draw()

    def lerp(e, u):
        return f32(f32(e * f32(1.0 - u)) + f32(u * -e))
    return [lerp(extents[0], u3), lerp(extents[1], u2), lerp(extents[2], u1)]


def barycentric(r):
    u1, u2 = r.draw(), r.draw()
    if f32(u1 + u2) > 1.0:
        u1, u2 = f32(1.0 - u1), f32(1.0 - u2)
    return [u1, u2, f32(f32(1.0 - u1) - u2)]


def barycentric_on_edge(r):
    w = barycentric(r)
    k = range_int(r, 0, 3)
    half = f32(w[k] * 0.5)
    for i in range(3):
        w[i] = 0.0 if i == k else f32(w[i] + half)
    return w


POINT_FUNCTIONS = (('OnUnitSphere', on_sphere), ('InsideUnitSphere', inside_sphere),
                   ('OnUnitCircle', on_circle), ('InsideUnitCircle', inside_circle),
                   ('InsideCube', inside_cube), ('Barycentric', barycentric),
                   ('BarycentricOnEdge', barycentric_on_edge))


def print_random():
    for seed in SEEDS:
        r = Generator(seed)
        print('Get %u %s' % (seed, ' '.join('%08x' % r.step() for _ in range(DRAWS))))
        r = Generator(seed)
        print('GetFloat %u %s' % (seed, ' '.join(bits(r.draw()) for _ in range(DRAWS))))
        for name, function in POINT_FUNCTIONS:
            r = Generator(seed)
            values = []
            for _ in range(DRAWS):
                values.extend(bits(c) for c in function(r))
            # The generator's state after the draws shows that the draw count matches too.
            print('%s %u %s next %08x' % (name, seed, ' '.join(values), r.step()))


def print_integrals():
    from scipy.integrate import quad
    from scipy.interpolate import CubicHermiteSpline
    for line in sys.stdin:
        keys_text, xs_text = line.split('|')
        numbers = [float(v) for v in keys_text.split()]
        times, values, slopes = numbers[0::3], numbers[1::3], numbers[2::3]
        spline = CubicHermiteSpline(times, values, slopes) if len(times) > 1 else None

        def f(x):
            if spline is None:
                return values[0] if values else 0.0
            if x <= times[0]:
                return values[0]
            if x >= times[-1]:
                return values[-1]
            return float(spline(x))
        out = []
        for x in (float(v) for v in xs_text.split()):
            breaks = [t for t in times if 0.0 < t < x]
            once = quad(f, 0.0, x, points=breaks or None, epsabs=1e-10, epsrel=1e-10, limit=200)[0]
            twice = quad(lambda s: (x - s) * f(s), 0.0, x, points=breaks or None, epsabs=1e-10,
                         epsrel=1e-10, limit=200)[0]
            out.append('%.9g %.9g' % (once, twice))
        print(' '.join(out))


def print_chisquare():
    from scipy.stats import chisquare
    for line in sys.stdin:
        counts = [int(v) for v in line.split()]
        print('%.9g' % chisquare(counts).pvalue)


if __name__ == '__main__':
    {'random': print_random, 'integrals': print_integrals, 'chisquare': print_chisquare}[sys.argv[1]]()
