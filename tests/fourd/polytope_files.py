#!/usr/bin/env python3
"""The polytope files of the resource folder against the mathematics: vertex and edge counts of the
regular 4-polytopes (and the two duoprisms), every edge of one length, every vertex of the same
degree, all vertices on one sphere about the origin, no repeated vertex or edge, and the file
format (w first) read as the program reads it. Usage: polytope_files.py RESOURCE_FOLDER
"""
import math, os, sys

FOLDER = sys.argv[1]
# file number: (vertices, edges, degree); a regular polytope's edge graph is regular.
EXPECTED = {5: (5, 10, 4), 8: (16, 32, 4), 16: (8, 24, 6), 24: (24, 96, 8), 120: (600, 1200, 4),
            600: (120, 720, 12), 108: (9, 18, 4), 109: (25, 50, 4)}
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def read(number):
    with open(os.path.join(FOLDER, "%dcell.ascii" % number)) as f:
        lines = [l for l in f.read().split("\n") if l.strip()]
    v = int(lines[0])
    verts = []
    for line in lines[1:1 + v]:
        w, x, y, z = map(float, line.split())
        verts.append((x, y, z, w))
    e = int(lines[1 + v])
    edges = [tuple(map(int, l.split())) for l in lines[2 + v:2 + v + e]]
    check(len(lines) == 2 + v + e, "%d: trailing lines" % number)
    return verts, edges


for number, (nv, ne, degree) in EXPECTED.items():
    verts, edges = read(number)
    check(len(verts) == nv, "%d-cell: %d vertices, want %d" % (number, len(verts), nv))
    check(len(edges) == ne, "%d-cell: %d edges, want %d" % (number, len(edges), ne))
    check(all(0 <= a < len(verts) and 0 <= b < len(verts) and a != b for a, b in edges), "%d: edge index" % number)
    check(len({frozenset(e) for e in edges}) == len(edges), "%d: repeated edge" % number)
    check(len({tuple(round(c, 6) for c in p) for p in verts}) == len(verts), "%d: repeated vertex" % number)
    lengths = [math.dist(verts[a], verts[b]) for a, b in edges]
    check(max(lengths) - min(lengths) < 1e-6 * max(lengths), "%d: edge lengths differ" % number)
    # No two vertices closer than an edge: the edges are the nearest pairs.
    shortest = min(math.dist(p, q) for i, p in enumerate(verts) for q in verts[i + 1:])
    check(abs(shortest - min(lengths)) < 1e-6 * shortest, "%d: a pair closer than the edges" % number)
    deg = [0] * len(verts)
    for a, b in edges:
        deg[a] += 1
        deg[b] += 1
    check(set(deg) == {degree}, "%d: degrees %s, want %d" % (number, sorted(set(deg)), degree))
    radii = [math.sqrt(sum(c * c for c in p)) for p in verts]
    check(max(radii) - min(radii) < 1e-6, "%d: not on one sphere" % number)
    # Euler's relation for the boundary of a convex 4-polytope, V - E + F - C = 0, with the known
    # face and cell counts of the regular ones.
    faces_cells = {5: (10, 5), 8: (24, 8), 16: (32, 16), 24: (96, 24), 120: (720, 120), 600: (1200, 600)}
    if number in faces_cells:
        f, c = faces_cells[number]
        check(len(verts) - len(edges) + f - c == 0, "%d: Euler" % number)

# The edge length of the regular ones against the circumradius R: 5-cell sqrt(5/2) R, tesseract R,
# 16-cell sqrt(2) R, 24-cell R, 600-cell R / phi, 120-cell R / (phi^2 sqrt 2).
phi = (1 + math.sqrt(5)) / 2
ratio = {5: math.sqrt(5 / 2), 8: 1.0, 16: math.sqrt(2), 24: 1.0, 600: 1 / phi, 120: 1 / (phi * phi * math.sqrt(2))}
for number, r in ratio.items():
    verts, edges = read(number)
    R = math.sqrt(sum(c * c for c in verts[0]))
    l = math.dist(verts[edges[0][0]], verts[edges[0][1]])
    check(abs(l / R - r) < 1e-6, "%d: edge / radius %f, want %f" % (number, l / R, r))

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("polytope files: all checks passed")
