#!/usr/bin/env python3
"""Writes the 4-polytope files of the resource folder, "%dcell.ascii": the regular 5-, 8-, 16-, 24-,
120- and 600-cells from their standard coordinates, and two duoprisms as the further sets 108 (the
3-3 duoprism) and 109 (the 5-5 duoprism). Each file: the vertex count V, V lines "w x y z", the edge
count E, E lines "a b" of 0-based vertex indices. Edges join the vertices at the smallest distance.
Every set is scaled to circumradius 6. Usage: make_polytopes.py [FOLDER] (default home/resource).
"""
import itertools, math, os, sys

PHI = (1 + math.sqrt(5)) / 2
RADIUS = 6.0


def signs(v):
    """Every sign change of the non-zero coordinates."""
    nz = [i for i, x in enumerate(v) if x != 0]
    for s in itertools.product((1, -1), repeat=len(nz)):
        w = list(v)
        for i, si in zip(nz, s):
            w[i] *= si
        yield tuple(w)


def parity(p):
    p, n = list(p), 0
    for i in range(len(p)):
        while p[i] != i:
            j = p[i]
            p[i], p[j] = p[j], p[i]
            n += 1
    return n % 2


def permutations(v, even_only=False):
    out = set()
    for p in itertools.permutations(range(4)):
        if even_only and parity(p):
            continue
        out.add(tuple(v[p[i]] for i in range(4)))
    return out


def all_of(v, even_only=False):
    out = set()
    for w in permutations(v, even_only):
        out.update(signs(w))
    return out


def rounded(points):
    """The same point reached two ways (e.g. -0.0 and 0.0) is kept once."""
    seen, out = set(), []
    for p in points:
        key = tuple(round(x, 9) + 0.0 for x in p)
        if key not in seen:
            seen.add(key)
            out.append(p)
    return sorted(out)


def five_cell():
    r = 1 / math.sqrt(5)
    return [(1, 1, 1, -r), (1, -1, -1, -r), (-1, 1, -1, -r), (-1, -1, 1, -r), (0, 0, 0, 4 * r)]


def eight_cell():
    return list(signs((1, 1, 1, 1)))


def sixteen_cell():
    return list(all_of((1, 0, 0, 0)))


def twenty_four_cell():
    return list(all_of((1, 1, 0, 0)))


def six_hundred_cell():
    pts = set(all_of((1, 0, 0, 0))) | set(signs((0.5, 0.5, 0.5, 0.5)))
    pts |= all_of((PHI / 2, 0.5, 1 / (2 * PHI), 0), even_only=True)
    return list(pts)


def hundred_twenty_cell():
    s5, ip = math.sqrt(5), 1 / PHI
    pts = set()
    for v in [(0, 0, 2, 2), (1, 1, 1, s5), (ip * ip, PHI, PHI, PHI), (ip, ip, ip, PHI * PHI)]:
        pts |= all_of(v)
    for v in [(0, ip * ip, 1, PHI * PHI), (0, ip, PHI, s5), (ip, 1, PHI, 2)]:
        pts |= all_of(v, even_only=True)
    return list(pts)


def duoprism(p, q):
    return [(math.cos(2 * math.pi * i / p), math.sin(2 * math.pi * i / p), math.cos(2 * math.pi * j / q),
             math.sin(2 * math.pi * j / q)) for i in range(p) for j in range(q)]


def nearest_edges(points):
    d = lambda a, b: math.dist(a, b)
    pairs = [(d(points[i], points[j]), i, j) for i in range(len(points)) for j in range(i + 1, len(points))]
    shortest = min(p[0] for p in pairs)
    return [(i, j) for (l, i, j) in pairs if l < shortest * (1 + 1e-6)]


def write(folder, number, points):
    points = rounded(points)
    r = max(math.sqrt(sum(x * x for x in p)) for p in points)
    points = [tuple(x * RADIUS / r for x in p) for p in points]
    edges = nearest_edges(points)
    with open(os.path.join(folder, "%dcell.ascii" % number), "w") as f:
        f.write("%d\n" % len(points))
        for x, y, z, w in points:
            f.write("%.9f %.9f %.9f %.9f\n" % (w, x, y, z))
        f.write("%d\n" % len(edges))
        for a, b in edges:
            f.write("%d %d\n" % (a, b))
    return len(points), len(edges)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "home", "resource")
    sets = [(5, five_cell()), (8, eight_cell()), (16, sixteen_cell()), (24, twenty_four_cell()),
            (120, hundred_twenty_cell()), (600, six_hundred_cell()), (108, duoprism(3, 3)), (109, duoprism(5, 5))]
    for number, points in sets:
        v, e = write(folder, number, points)
        print("%dcell.ascii: %d vertices, %d edges" % (number, v, e))


if __name__ == "__main__":
    main()
