#!/usr/bin/env python3
"""The exact ACN and writhe against an independent solid-angle sum in numpy.

The program builds or loads a polygon and prints its exact ACN (at 12 decimals, through the
avxingnum energy) and writhe; the same coordinates, read back from the file the program saved, are
summed here: each pair of non-adjacent segments covers a spherical quadrilateral of directions
(r13, r14, r24, r23), taken as two triangles by van Oosterom and Strackee, one arctan2 each.
Polygons: refined braid closures, torus and catalogue knots (where exactly collinear and nearly
coplanar segments abound), lattice polygons of unit steps (exactly collinear runs and coplanar
pairs everywhere), the same polygons scaled and with every segment cut in two, and a planar knot.

Usage: gauss_integrals.py QUIXORAN
"""
import math, os, re, subprocess, sys, tempfile

try:
    import numpy as np
except ImportError:
    print("numpy missing: skipped")
    sys.exit(77)

QX = sys.argv[1]
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def run(work, lines):
    p = subprocess.run([QX, "-nographics"], input="\n".join(lines) + "\n", capture_output=True, text=True,
                       cwd=work, timeout=600, env=dict(os.environ, HOME=work))
    return p.stdout


def measure(work, build, save=None):
    """Runs the build lines, then the exact ACN (12 decimals) and writhe; saves the knot if asked."""
    lines = list(build) + ['energy model avxingnum', 'energy format "ACN=%.12f"', "energy", "acn"]
    if save:
        lines.append("save " + save)
    out = run(work, lines)
    acn = re.findall(r"ACN=(-?[\d.]+)", out)
    wr = re.findall(r"space writhe = (-?[\d.]+)", out)
    if not acn or not wr:
        raise RuntimeError("no ACN in the output of %s:\n%s" % (build, out[-2000:]))
    return float(acn[-1]), float(wr[-1])


def read_polygon(path):
    with open(path) as f:
        rows = [l.split() for l in f if l.strip()]
    return np.array([[float(x) for x in r[:3]] for r in rows if len(r) >= 3])


def write_polygon(path, pts):
    with open(path, "w") as f:
        for p in pts:
            f.write("%.17g %.17g %.17g\n" % tuple(p))


def triangle(a, b, c):
    la, lb, lc = (np.sqrt((v * v).sum(-1)) for v in (a, b, c))
    num = (a * np.cross(b, c)).sum(-1)
    den = la * lb * lc + (a * b).sum(-1) * lc + (a * c).sum(-1) * lb + (b * c).sum(-1) * la
    return 2 * np.arctan2(num, den)


def solid_angle_sums(pts):
    """ACN and writhe of the closed polygon: sums over pairs of non-adjacent segments, over 2 pi."""
    n = len(pts)
    start, end = pts, np.roll(pts, -1, axis=0)
    acn = wr = 0.0
    for i in range(n):
        j = np.arange(i + 2, n)
        if i == 0:
            j = j[j != n - 1]
        if len(j) == 0:
            continue
        p1, p2, p3, p4 = start[i], end[i], start[j], end[j]
        r13, r14, r23, r24 = p3 - p1, p4 - p1, p3 - p2, p4 - p2
        # The writhe sign: positive where (r34 x r12) . r13 > 0, as a right-handed crossing.
        omega = -(triangle(r13, r14, r24) + triangle(r13, r24, r23))
        acn += np.abs(omega).sum()
        wr += omega.sum()
    return acn / (2 * math.pi), wr / (2 * math.pi)


def agree(label, program, reference):
    (acn, wr), (acn_ref, wr_ref) = program, reference
    # The ACN to 1e-6 relative (printed at 12 decimals); the writhe is printed at 6 decimals.
    check(abs(acn - acn_ref) <= 1e-6 * abs(acn_ref) + 1e-11, "%s: ACN %.12f, solid-angle sum %.12f" % (label, acn, acn_ref))
    check(abs(wr - wr_ref) <= 1e-6 * max(abs(wr_ref), 1.0), "%s: writhe %.6f, solid-angle sum %.9f" % (label, wr, wr_ref))
    check(acn >= abs(wr) - 1e-6, "%s: ACN %.6f below |writhe| %.6f" % (label, acn, abs(wr)))


def lattice_polygon(curve, scale):
    """The points of a closed curve scaled and rounded to the integer lattice, joined by unit steps
    (x, then y, then z); None when the walk visits a lattice point twice."""
    walk = []
    pts = np.rint(np.asarray(curve) * scale).astype(int)
    for k in range(len(pts)):
        a, b = pts[k], pts[(k + 1) % len(pts)]
        p = a.copy()
        for axis in range(3):
            step = 1 if b[axis] > p[axis] else -1
            while p[axis] != b[axis]:
                walk.append(p.copy())
                p[axis] += step
    seen = {tuple(p) for p in walk}
    return np.array(walk, dtype=float) if len(seen) == len(walk) and len(walk) >= 4 else None


def main():
    with tempfile.TemporaryDirectory() as work:
        # The examples seen wrong, on the program's own polygons; each against the sum on the saved
        # coordinates, and the first one against its known values.
        examples = [
            ("braid -closed aaa, 400 beads", ["braid -closed aaa", "refine nbeads 400"], (5.742, 3.156)),
            ("braid -closed abab, 3000 beads", ["braid -closed abab", "refine nbeads 3000"], None),
            ("torus 3 5, 900 beads", ["torus 3 5", "refine nbeads 900"], None),
            ("knot 250, 8000 beads", ["knot number 250", "refine nbeads 8000"], None),
            ("tangle (89/55)", ["tangle (89/55)"], None),
        ]
        polygons = {}
        for label, build, known in examples:
            name = "p%d.txt" % len(polygons)
            built = measure(work, build, save=name)
            pts = read_polygon(os.path.join(work, name))
            loaded = measure(work, ["load " + name])
            agree(label, loaded, solid_angle_sums(pts))
            check(abs(built[0] - loaded[0]) <= 1e-6 * loaded[0], "%s: ACN %f before saving, %f after" % (label, built[0], loaded[0]))
            if known:
                check(abs(built[0] - known[0]) < 1e-3 and abs(built[1] - known[1]) < 1e-3,
                      "%s: ACN %f and writhe %f, known %s" % (label, built[0], built[1], known))
            polygons[label] = pts

        # Lattice polygons of 10^2 to 10^4 unit steps.
        torus = polygons["torus 3 5, 900 beads"]
        for scale in (1.5, 4, 12, 40):
            walk = lattice_polygon(torus, scale)
            if walk is None:
                continue
            write_polygon(os.path.join(work, "lattice.txt"), walk)
            agree("lattice torus 3 5, %d steps" % len(walk), measure(work, ["load lattice.txt"]), solid_angle_sums(walk))
        check(any(lattice_polygon(torus, s) is not None for s in (1.5, 4, 12, 40)), "no lattice polygon was made")

        # Scaling and cutting every segment in two change nothing.
        for label in ("braid -closed aaa, 400 beads", "knot 250, 8000 beads"):
            pts = polygons[label]
            write_polygon(os.path.join(work, "base.txt"), pts)
            base = measure(work, ["load base.txt"])
            halves = np.empty((2 * len(pts), 3))
            halves[0::2] = pts
            halves[1::2] = 0.5 * (pts + np.roll(pts, -1, axis=0))
            variants = [("scaled by 1000", 1000 * pts), ("scaled by 1/1024", pts / 1024), ("every segment halved", halves)]
            for what, q in variants:
                write_polygon(os.path.join(work, "variant.txt"), q)
                acn, wr = measure(work, ["load variant.txt"])
                check(abs(acn - base[0]) <= 1e-9 * base[0] and abs(wr - base[1]) <= 1.5e-6,
                      "%s %s: ACN %.12f writhe %.6f, unchanged %.12f %.6f" % (label, what, acn, wr, base[0], base[1]))

        # A planar knot (every z zero): every pair is coplanar and adds exactly nothing.
        plane = read_polygon(os.path.join(work, "p0.txt")).copy()
        plane[:, 2] = 0
        write_polygon(os.path.join(work, "plane.txt"), plane)
        acn, wr = measure(work, ["load plane.txt"])
        check(acn == 0 and wr == 0, "planar knot: ACN %.12f writhe %.6f" % (acn, wr))

    if failures:
        print("%d failed" % len(failures))
        return 1
    print("all Gauss-integral checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
