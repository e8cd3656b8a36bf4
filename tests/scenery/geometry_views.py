#!/usr/bin/env python3
"""The Delaunay export and the proximity-map exports against independent oracles.

Delaunay: the OBJ file of beads in general position against scipy.spatial.Delaunay (Qhull) on the
same projected points, the empty-circle property in exact arithmetic (fractions of the printed
coordinates), duplicates and collinear sets. Proximity: the CSV of the bead, lattice and edge
measures against numpy and a segment-segment distance written here; symmetry and the zero diagonal;
the PPM header and its bottom-up rows.

Usage: geometry_views.py QUIXORAN
"""
import math, os, random, subprocess, sys, tempfile
from fractions import Fraction

try:
    import numpy as np
    from scipy.spatial import Delaunay
except ImportError:
    print("numpy or scipy missing: skipped")
    sys.exit(77)

QX = sys.argv[1]
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def run(work, lines):
    p = subprocess.run([QX, "-nographics"], input="\n".join(lines) + "\n", capture_output=True, text=True,
                       cwd=work, timeout=120, env=dict(os.environ, HOME=work))
    return p.stdout


def write_knot(work, name, pts):
    with open(os.path.join(work, name), "w") as f:
        f.write("%d\n" % len(pts))
        for p in pts:
            f.write("%.4f %.4f %.4f\n" % p)


def read_obj(path):
    verts, faces = [], []
    with open(path) as f:
        for line in f:
            w = line.split()
            if w and w[0] == "v":
                verts.append(tuple(Fraction(x) for x in w[1:4]))
            elif w and w[0] == "f":
                faces.append(tuple(int(x) - 1 for x in w[1:4]))
    return verts, faces


def incircle_exact(a, b, c, d):
    """> 0 when d is strictly inside the circle through a, b, c taken counter-clockwise."""
    rows = [(p[0] - d[0], p[1] - d[1]) for p in (a, b, c)]
    m = [(x, y, x * x + y * y) for x, y in rows]
    return (m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) - m[0][1] * (m[1][0] * m[2][2] - m[2][0] * m[1][2])
            + m[0][2] * (m[1][0] * m[2][1] - m[2][0] * m[1][1]))


def orient_exact(a, b, c):
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])


def delaunay_cases(work):
    rng = random.Random(1022)
    sets = {
        "random": [(rng.uniform(-20, 20), rng.uniform(-20, 20), rng.uniform(-3, 3)) for _ in range(250)],
        "jittered circles": [((r + rng.uniform(-0.3, 0.3)) * math.cos(t), (r + rng.uniform(-0.3, 0.3)) * math.sin(t),
                              rng.uniform(-1, 1))
                             for r in (3, 6, 9) for t in [2 * math.pi * k / 37 + rng.uniform(0, 0.05) for k in range(37)]],
    }
    for label, pts in sets.items():
        write_knot(work, "pts.txt", pts)
        out = run(work, ["load pts.txt", "delaunay objout pts"])
        verts, faces = read_obj(os.path.join(work, "pts.obj"))
        check(len(verts) == len(pts), "%s: one vertex line per bead" % label)
        check("number of triangles is %d" % len(faces) in out, "%s: the triangle count is reported" % label)
        # x was mirrored by mult; a reflection maps a Delaunay triangulation to one of the image.
        xy = np.array([(float(v[0]), float(v[1])) for v in verts])
        oracle = {frozenset(map(int, s)) for s in Delaunay(xy).simplices}
        ours = {frozenset(f) for f in faces}
        check(ours == oracle, "%s: the same triangles as Qhull (%d vs %d, %d differ)"
              % (label, len(ours), len(oracle), len(ours ^ oracle)))
        P = [(v[0], v[1]) for v in verts]
        bad = 0
        for f in faces:
            a, b, c = P[f[0]], P[f[1]], P[f[2]]
            if orient_exact(a, b, c) < 0:
                b, c = c, b
            for k, d in enumerate(P):
                if k not in f and incircle_exact(a, b, c, d) > 0:
                    bad += 1
        check(bad == 0, "%s: no point strictly inside a circumcircle (%d found)" % (label, bad))

    # Degenerate sets: a duplicate bead is in no triangle; collinear and too-small sets are refused.
    write_knot(work, "dup.txt", [(0, 0, 0), (4, 0, 1), (4, 4, 0), (0, 4, 2), (4, 4, 5)])
    out = run(work, ["load dup.txt", "delaunay objout dup"])
    verts, faces = read_obj(os.path.join(work, "dup.obj"))
    corners = {c for f in faces for c in f}
    check(len(faces) == 2 and not {2, 4} <= corners, "a bead with the projection of another is in no triangle")
    for name, pts in (("line", [(k, 2 * k, 0) for k in range(6)]), ("pair", [(0, 0, 0), (1, 0, 0), (0, 0, 3)])):
        write_knot(work, name + ".txt", pts)
        out = run(work, ["load %s.txt" % name, "delaunay objout %s" % name])
        check("operation failed for reasons unknown (but time will tell)" in out, "%s: refused" % name)
        check(not os.path.exists(os.path.join(work, name + ".obj")), "%s: no file written" % name)


def seg_dist(p0, p1, q0, q1):
    """Closest distance of two segments: the interior stationary point when it lies inside both,
    else the best of the four end-to-segment distances."""
    def point_seg(p, a, b):
        ab = b - a
        L = ab @ ab
        t = 0.0 if L == 0 else min(1.0, max(0.0, (p - a) @ ab / L))
        return np.linalg.norm(p - (a + t * ab))
    best = min(point_seg(p0, q0, q1), point_seg(p1, q0, q1), point_seg(q0, p0, p1), point_seg(q1, p0, p1))
    u, v, w = p1 - p0, q1 - q0, p0 - q0
    a, b, c, d, e = u @ u, u @ v, v @ v, u @ w, v @ w
    den = a * c - b * b
    if den > 1e-12 * a * c:
        s, t = (b * e - c * d) / den, (a * e - b * d) / den
        if 0 <= s <= 1 and 0 <= t <= 1:
            best = min(best, np.linalg.norm(w + s * u - t * v))
    return best


def read_csv(path):
    with open(path) as f:
        return np.array([[float(x) for x in line.split(",")] for line in f if line.strip()])


def proximity_cases(work):
    rng = random.Random(5)
    pts = [(7 * math.cos(2 * math.pi * k / 30) + rng.uniform(-1, 1), 7 * math.sin(4 * math.pi * k / 30),
            3 * math.sin(2 * math.pi * k / 10)) for k in range(30)]
    write_knot(work, "ring.txt", pts)
    P = np.array([[float("%.4f" % c) for c in p] for p in pts])
    n = len(P)
    out = run(work, ["load ring.txt", "map mode beads", "map csvout beads", "map mode lattice", "map csvout lattice",
                     "map mode edges", "map csvout edges", "map mode angle", "map csvout angle"])
    check("bead proximity map written to file `beads.csv'" in out, "the bead CSV is announced with its measure")
    check("\n proximity map written to file `angle.csv'" in out.replace("Quixoran> ", "\n"),
          "the angle CSV's confirmation starts with a blank")
    diff = P[:, None, :] - P[None, :, :]
    want = {
        "beads": np.sqrt((diff ** 2).sum(axis=2)),
        "lattice": np.floor(np.abs(diff) + 0.5).sum(axis=2),
        "edges": np.array([[seg_dist(P[i], P[(i + 1) % n], P[j], P[(j + 1) % n]) for j in range(n)] for i in range(n)]),
    }
    for name in ("beads", "lattice", "edges", "angle"):
        M = read_csv(os.path.join(work, name + ".csv"))
        check(M.shape == (n, n), "%s: an n x n table" % name)
        check(np.allclose(M, M.T, atol=1e-6) and np.all(np.diag(M) == 0), "%s: symmetric with a zero diagonal" % name)
        if name in want:
            check(np.allclose(M, want[name], atol=2e-6), "%s: the measure as numpy has it (worst %g)"
                  % (name, np.abs(M - want[name]).max()))

    # The PPM: grey heatmap, so pixel (row r, column j) = 255 (1 - min(d(n-1-r, j) / cldist, 1)).
    out = run(work, ["load ring.txt", "map mode beads", "map heatmap 1", "map cldist 10", "map imgout grey"])
    with open(os.path.join(work, "grey.ppm"), "rb") as f:
        data = f.read()
    header = b"P6\n%d %d\n255\n" % (n, n)
    check(data.startswith(header), "the PPM header")
    pix = np.frombuffer(data[len(header):], dtype=np.uint8).reshape(n, n, 3)
    grey = np.floor(255 * (1 - np.minimum(want["beads"] / 10, 1)) + 0.5)
    check(np.abs(pix[:, :, 0].astype(float) - grey[::-1, :]).max() <= 1, "the PPM rows run from bead n-1 down to 0")
    check("Proximity map image of size %d by %d written to file `grey.ppm'" % (n, n) in out, "the PPM is announced")

    # Three beads: no map, so nothing to write.
    write_knot(work, "tri.txt", [(0, 0, 0), (1, 0, 0), (0, 1, 0)])
    out = run(work, ["load tri.txt", "map csvout t"])
    check("nothing to output!" in out, "a 3-bead knot has no map")


with tempfile.TemporaryDirectory() as work:
    delaunay_cases(work)
    proximity_cases(work)
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
