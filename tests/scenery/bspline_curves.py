#!/usr/bin/env python3
"""B-spline curves of the `spline` command against an independent evaluator (de Boor's algorithm,
written here from the textbook): the beads of `spline eval`, the curve length of `spline length`
(the same 10000/9999-step polyline, to 1e-6 relative), clamped curves starting at their first
control point, and the refusals of the curve checks and the OBJ reader as a table.

Usage: bspline_curves.py QUIXORAN
"""
import math, os, re, subprocess, sys, tempfile


def de_boor(x, points, p, t):
    k = max(i for i in range(p, len(x) - p - 1) if x[i] <= t)
    d = [list(points[j + k - p]) for j in range(p + 1)]
    for r in range(1, p + 1):
        for j in range(p, r - 1, -1):
            a = (t - x[j + k - p]) / (x[j + 1 + k - r] - x[j + k - p])
            d[j] = [(1 - a) * d[j - 1][c] + a * d[j][c] for c in range(3)]
    return d[p]


def obj_text(points, degree, t_min, t_max, knots):
    lines = ["v %r %r %r" % tuple(p) for p in points]
    lines += ["cstype bspline", "deg %d" % degree,
              "curv %r %r %s" % (t_min, t_max, " ".join(str(i + 1) for i in range(len(points)))),
              "parm u " + " ".join(repr(k) for k in knots), "end"]
    return "\n".join(lines) + "\n"


def run(quixoran, work, lines):
    p = subprocess.run([quixoran, "-nographics"], input="\n".join(lines) + "\n", capture_output=True, text=True,
                       cwd=work, timeout=120, env=dict(os.environ, HOME=work))
    return p.stdout.replace("Quixoran> ", "")


def read_vect(path):
    words = open(path).read().split()
    assert words[0] == "VECT"
    ncomp, nverts = int(words[1]), int(words[2])
    counts = [int(w) for w in words[4:4 + ncomp]]
    start = 4 + 2 * ncomp
    coords = [float(w) for w in words[start:start + 3 * nverts]]
    out, at = [], 0
    for c in counts:
        out.append([coords[3 * (at + i):3 * (at + i) + 3] for i in range(abs(c))])
        at += abs(c)
    return counts, out


CURVES = [
    # name, degree, control points, knots, tMin, tMax, open
    ("clamped3", 3, [(0, 0, 0), (1, 2, 0), (3, 2, 1), (4, 0, 0), (5, -1, 2), (7, 1, 1)],
     [0, 0, 0, 0, 1, 2, 3, 3, 3, 3], 0.0, 3.0, True),
    ("uniform3", 3, [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1)],
     list(range(11)), 3.0, 7.0, False),
    ("clamped2", 2, [(0, 0, 0), (2, 1, 0), (1, 3, 1), (-1, 2, 0), (-2, 0, 1)],
     [0, 0, 0, 0.5, 1.2, 2, 2, 2], 0.0, 2.0, True),
]

REFUSALS = [
    # degree, knots, tMin, tMax, expected message (4 control points each unless more are needed)
    (3, [0, 0, 0, 0, 1, 1, 1, 1], 1.0, 1.0, r"tMin \(1\.000000\) not less than tMax \(1\.000000\)"),
    (3, [0, 0, 0, 0, 0.5, 0.4, 1, 1, 1, 1], 0.0, 1.0, r"x \[4\] \(0\.500000\) > x \[5\] \(0\.400000\)"),
    (3, [0, 0, 0, 0, 0, 1, 1, 1], 0.0, 1.0, r"x \[0\] \(0\.000000\) >= x \[4\] \(0\.000000\)"),
    (3, [0, 0, 0, 0, 1, 1, 1, 1, 1, 1], 0.0, 1.0, r"x \[5\] \(1\.000000\) >= x \[9\] \(1\.000000\)"),
    (3, [0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2], 0.0, 2.0, r"x \[4\] \(1\.000000\) >= x \[7\] \(1\.000000\)"),
    (3, [0, 0, 0, 0, 1, 1, 1, 1], -0.5, 1.0, r"x \[3\] \(0\.000000\) > tMin \(-0\.500000\)"),
    (3, [0, 0, 0, 0, 1, 1, 1, 1], 0.0, 1.5, r"tMax \(1\.500000\) > x \[4\] \(1\.000000\)"),
]


def main():
    quixoran = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        n_beads = 40
        for name, deg, pts, knots, t0, t1, is_open in CURVES:
            with open(os.path.join(work, name + ".obj"), "w") as f:
                f.write(obj_text(pts, deg, t0, t1, knots))
            out = run(quixoran, work, ["spline centre 0", "spline load " + name, "spline length",
                                       "spline eval %d" % n_beads, "save %s.vect" % name])
            m = n_beads - 1 if is_open else n_beads
            counts, comps = read_vect(os.path.join(work, name + ".vect"))
            want_count = m if is_open else -m
            if counts != [want_count]:
                failures += 1
                print("FAIL %s: component of %s beads, expected %d" % (name, counts, want_count))
                continue
            for k, bead in enumerate(comps[0]):
                want = de_boor(knots, pts, deg, t0 + k * (t1 - t0) / m)
                if max(abs(a - b) for a, b in zip(bead, want)) > 1e-9 * (1 + max(map(abs, want))):
                    failures += 1
                    print("FAIL %s bead %d: %s, de Boor %s" % (name, k, bead, want))
                    break
            if is_open and max(abs(a - b) for a, b in zip(comps[0][0], pts[0])) > 1e-12:
                failures += 1
                print("FAIL %s: starts at %s, not at its first control point" % (name, comps[0][0]))
            steps = 9999 if is_open else 10000
            samples = [de_boor(knots, pts, deg, t0 + k * (t1 - t0) / steps) for k in range(steps)]
            length = sum(math.dist(a, b) for a, b in zip(samples, samples[1:]))
            got = re.search(r"^%s: ([0-9.]+)$" % name, out, re.M)
            if not got or abs(float(got.group(1)) - length) > 1e-6 * length:
                failures += 1
                print("FAIL %s length: %s, de Boor polyline %.6f" % (name, got and got.group(1), length))
            kind = "open" if is_open else "closed"
            if not re.search(r"^%s degree %d bspline `%s' with %d control points added$" % (kind, deg, name, len(pts)),
                             out, re.M):
                failures += 1
                print("FAIL %s: no '%s' creation line in\n%s" % (name, kind, out))
        for k, (deg, knots, t0, t1, message) in enumerate(REFUSALS):
            count = len(knots) - deg - 1
            pts = [(i, i * i % 3, 0) for i in range(count)]
            with open(os.path.join(work, "bad%d.obj" % k), "w") as f:
                f.write(obj_text(pts, deg, t0, t1, knots))
            out = run(quixoran, work, ["spline load bad%d" % k, "spline list"])
            if not re.search(message, out) or "bspline read from" in out or "deg %d," % deg in out:
                failures += 1
                print("FAIL refusal %d (%s): got\n%s" % (k, message, out))
    print("%d curves and %d refusals, %d failures" % (len(CURVES), len(REFUSALS), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
