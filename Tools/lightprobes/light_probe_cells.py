#!/usr/bin/env python3
"""Cells of a light-probe set: the Delaunay tetrahedra of the probes (scipy) and, beyond the convex
hull, one open cell per hull triangle whose corners move outwards along the hull rays.

Writes plain text, one record a line:
  probes N            then N lines "x y z"
  rays N              then N lines "x y z" (zero for probes inside the hull)
  cells M             then M lines "i0 i1 i2 i3 n0 n1 n2 n3 e00 e01 e02 e03 e10 ... e23"
  queries Q           then Q lines "x y z c0 c1 c2 c3 w0 w1 w2 w3": a point inside the hull, the probes of
                      its Delaunay cell and scipy's barycentric weights of them (the checks' oracle)

Inner cells: the 3x3 part maps (P - corner 3) to the weights of corners 0-2. Outer cells: corners 0-2
are the hull triangle, ordered so that (p2 - p0) x (p1 - p0) points out; corner 3 is -1 when the hull
parameter t solves the monic cubic t^3 + a t^2 + b t + c, -2 for a t^2 + b t + c; the rows give a, b and c
from (P, 1). Neighbour k is the cell across the face opposite corner k.

Usage: light_probe_cells.py (--random SEED COUNT QUERIES | --positions "x,y,z;x,y,z;...")
"""
import sys

import numpy as np
from scipy.spatial import Delaunay


def hull_polynomial(p, r, point):
    """Coefficients c0..c3 of det[q1 - q0, q2 - q0, point - q0] with qk = pk + t rk."""
    a, b = p[1] - p[0], r[1] - r[0]
    c, d = p[2] - p[0], r[2] - r[0]
    e, f = point - p[0], -r[0]
    ac, mixed, bd = np.cross(a, c), np.cross(a, d) + np.cross(b, c), np.cross(b, d)
    return np.array([ac @ e, ac @ f + mixed @ e, mixed @ f + bd @ e, bd @ f])


def outer_cell(p, r):
    """The matrix rows (affine in the point) and the corner-3 mark of a hull triangle's open cell."""
    base = hull_polynomial(p, r, np.zeros(3))
    columns = [hull_polynomial(p, r, axis) - base for axis in np.eye(3)]
    # coefficient k of the polynomial at point P = columns . P + base
    affine = np.column_stack(columns + [base])  # rows c0..c3, columns x, y, z, 1
    scale = max(np.abs(affine[:3]).max(), 1e-30)
    if abs(affine[3, 3]) > 1e-6 * scale:
        rows = np.array([affine[2], affine[1], affine[0]]) / affine[3, 3]
        return rows, -1
    return np.array([affine[2], affine[1], affine[0]]), -2


def cells(positions):
    tri = Delaunay(positions)
    inner = len(tri.simplices)
    faces = []  # (inner cell, corner opposite, oriented triangle)
    for s, simplex in enumerate(tri.simplices):
        for k in range(4):
            if tri.neighbors[s][k] == -1:
                triangle = [v for i, v in enumerate(simplex) if i != k]
                p0, p1, p2 = positions[triangle]
                if np.cross(p2 - p0, p1 - p0) @ (positions[simplex[k]] - p0) > 0:
                    triangle = [triangle[0], triangle[2], triangle[1]]
                faces.append((s, k, triangle))
    rays = np.zeros_like(positions)
    for _, _, (i0, i1, i2) in faces:
        p0, p1, p2 = positions[[i0, i1, i2]]
        normal = np.cross(p2 - p0, p1 - p0)
        normal /= np.linalg.norm(normal)
        for v in (i0, i1, i2):
            rays[v] += normal
    for v in range(len(rays)):
        length = np.linalg.norm(rays[v])
        if length > 0:
            rays[v] /= length
    edge_owner = {}
    for f, (_, _, triangle) in enumerate(faces):
        for k in range(3):
            edge = frozenset(v for i, v in enumerate(triangle) if i != k)
            edge_owner.setdefault(edge, []).append(f)
    records = []
    for s, simplex in enumerate(tri.simplices):
        neighbors = list(tri.neighbors[s])
        for f, (owner, k, _) in enumerate(faces):
            if owner == s:
                neighbors[k] = inner + f
        matrix = np.zeros((3, 4))
        matrix[:, :3] = tri.transform[s, :3, :]
        records.append((list(simplex), neighbors, matrix))
    for f, (owner, _, triangle) in enumerate(faces):
        rows, mark = outer_cell(positions[triangle], rays[triangle])
        neighbors = []
        for k in range(3):
            edge = frozenset(v for i, v in enumerate(triangle) if i != k)
            other = [g for g in edge_owner[edge] if g != f]
            neighbors.append(inner + other[0])
        neighbors.append(owner)
        records.append((triangle + [mark], neighbors, rows))
    return tri, rays, records


def main(argv):
    if len(argv) == 4 and argv[0] == "--random":
        rng = np.random.default_rng(int(argv[1]))
        positions = rng.uniform(-5.0, 5.0, size=(int(argv[2]), 3))
        query_count = int(argv[3])
    elif len(argv) == 2 and argv[0] == "--positions":
        positions = np.array([[float(x) for x in p.split(",")] for p in argv[1].split(";")])
        rng, query_count = None, 0
    else:
        sys.stderr.write(__doc__)
        return 2
    tri, rays, records = cells(positions)
    out = [f"probes {len(positions)}"]
    out += [" ".join(f"{x:.9g}" for x in p) for p in positions]
    out.append(f"rays {len(rays)}")
    out += [" ".join(f"{x:.9g}" for x in r) for r in rays]
    out.append(f"cells {len(records)}")
    for indices, neighbors, matrix in records:
        values = [str(int(i)) for i in indices] + [str(int(n)) for n in neighbors]
        values += [f"{x:.9g}" for x in matrix.reshape(-1)]
        out.append(" ".join(values))
    queries = []
    while rng is not None and len(queries) < query_count:
        point = rng.uniform(-5.0, 5.0, size=3)
        s = int(tri.find_simplex(point))
        if s < 0:
            continue
        w = tri.transform[s, :3, :] @ (point - tri.transform[s, 3, :])
        weights = list(w) + [1.0 - w.sum()]
        queries.append(list(point) + list(tri.simplices[s]) + weights)
    out.append(f"queries {len(queries)}")
    for q in queries:
        out.append(" ".join(f"{x:.9g}" if i < 3 or i > 6 else str(int(x)) for i, x in enumerate(q)))
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
