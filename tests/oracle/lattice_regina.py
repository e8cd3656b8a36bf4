#!/usr/bin/env python3
"""Lattice knots against Regina, which serves only as the oracle here.

The lattice set of home/tables/mscl (unit-square, trefoil-24, figure-eight-30) must be the unknot,
a trefoil and the figure-eight; a lattice trefoil grown from its minimal length through many BFACF batches, and through
the fixed-length KJC method, must keep its HOMFLY-PT exactly (chirality included: the moves never
pass a strand through another). The program prints each state as its NEWS string (`bfacf news');
this script builds the walk, projects it in a generic direction, reads the oriented Gauss code off
the projection, and Regina computes the HOMFLY-PT from it.

Run by regina-python:  lattice_regina.py QUIXORAN   (exit 77 = skipped: no Regina)
"""
import math, os, re, subprocess, sys, tempfile

try:
    import regina
except ImportError:
    print("regina-python is not available: skipped")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[0])))
from diagram_regina import parse_polynomial  # noqa: E402


# The walk of a NEWS string, turned by a rotation no lattice direction is special for, and the
# oriented Gauss code of its projection on the xy-plane (+ over, - under; < the other strand
# passes from right to left, > from left to right).
STEP = {"N": (0, 1, 0), "E": (1, 0, 0), "W": (-1, 0, 0), "S": (0, -1, 0), "U": (0, 0, 1), "D": (0, 0, -1)}


def walk_points(news):
    p, pts = (0, 0, 0), []
    for c in news:
        pts.append(p)
        d = STEP[c]
        p = (p[0] + d[0], p[1] + d[1], p[2] + d[2])
    return pts


def turned(v, a=0.3719, b=0.5237, c=0.2113):
    x, y, z = v
    y, z = y * math.cos(a) - z * math.sin(a), y * math.sin(a) + z * math.cos(a)
    x, z = x * math.cos(b) + z * math.sin(b), -x * math.sin(b) + z * math.cos(b)
    x, y = x * math.cos(c) - y * math.sin(c), x * math.sin(c) + y * math.cos(c)
    return (x, y, z)


def homfly_of_news(news):
    pts = [turned(p) for p in walk_points(news)]
    n = len(pts)
    passes = {i: [] for i in range(n)}  # segment -> (parameter, crossing, over/under, side)
    crossing = 0
    for i in range(n):
        a, b = pts[i], pts[(i + 1) % n]
        for j in range(i + 1, n):
            if (j + 1) % n == i or (i + 1) % n == j:
                continue
            c, d = pts[j], pts[(j + 1) % n]
            r, s = (b[0] - a[0], b[1] - a[1]), (d[0] - c[0], d[1] - c[1])
            den = r[0] * s[1] - r[1] * s[0]
            if abs(den) < 1e-12:
                continue
            q = (c[0] - a[0], c[1] - a[1])
            t, u = (q[0] * s[1] - q[1] * s[0]) / den, (q[0] * r[1] - q[1] * r[0]) / den
            if 0 < t < 1 and 0 < u < 1:
                i_over = a[2] + t * (b[2] - a[2]) > c[2] + u * (d[2] - c[2])
                crossing += 1
                # r x s > 0: seen along segment i the other strand passes from right to left.
                passes[i].append((t, crossing, "+" if i_over else "-", "<" if den > 0 else ">"))
                passes[j].append((u, crossing, "-" if i_over else "+", "<" if den < 0 else ">"))
    tokens = [o + side + str(k) for i in range(n) for _, k, o, side in sorted(passes[i])]
    if not tokens:
        return {(0, 0): 1}
    return parse_polynomial(str(regina.Link.fromOrientedGauss(tokens).homflyLM()))


def mirror(poly):
    return {(-l, m): c for (l, m), c in poly.items()}


def main():
    quixoran = sys.argv[1]
    trefoil = parse_polynomial(str(regina.ExampleLink.trefoil().homflyLM()))
    eight = parse_polynomial(str(regina.ExampleLink.figureEight().homflyLM()))
    cases = [("unit-square", [{(0, 0): 1}]), ("trefoil-24", [trefoil, mirror(trefoil)]),
             ("figure-eight-30", [eight])]
    script = ["verbose = 0", "seed 20261227"]
    for i, (name, _) in enumerate(cases):
        script += ["echo case set%d" % i, "bfacf load " + name, "bfacf news"]
    # The minimal trefoil grown by batches of BFACF at the default z, then moved by KJC.
    script += ["bfacf load trefoil-24", "echo case long0", "bfacf news"]
    batches = 12
    for b in range(1, batches + 1):
        if b == batches // 2 + 1:
            script.append("bfacf method kjc")
        script += ["bfacf step 1000000", "echo case long%d" % b, "par nbeads", "bfacf news"]
    with tempfile.TemporaryDirectory() as work:
        run = subprocess.run([quixoran, "-nographics"], input="\n".join(script) + "\n", capture_output=True,
                             text=True, cwd=work, timeout=280, env=dict(os.environ, HOME=work))
    chunks = re.split(r"case (\w+)\n", run.stdout)
    results = {chunks[k]: chunks[k + 1] for k in range(1, len(chunks) - 1, 2)}

    def news(key):
        lines = [l.replace("Quixoran> ", "").strip() for l in results.get(key, "").split("\n")]
        walks = [l for l in lines if re.fullmatch(r"[NEWSUD]{4,}", l)]
        return walks[-1] if walks else ""

    failures = 0
    for i, (name, expected) in enumerate(cases):
        got = homfly_of_news(news("set%d" % i))
        if got not in expected:
            failures += 1
            print("FAIL %s: HOMFLY-PT %s, expected one of %s" % (name, got, expected))
    first = homfly_of_news(news("long0"))
    if first not in (trefoil, mirror(trefoil)):
        failures += 1
        print("FAIL long trefoil at the start: %s" % first)
    lengths = []
    for b in range(1, batches + 1):
        got = homfly_of_news(news("long%d" % b))
        m = re.search(r"nbeads = (\d+)", results.get("long%d" % b, ""))
        lengths.append(int(m.group(1)) if m else -1)
        if got != first:
            failures += 1
            print("FAIL long trefoil after batch %d: %s, expected %s" % (b, got, first))
    kjc = lengths[batches // 2:]
    if len(set(kjc)) != 1:
        failures += 1
        print("FAIL KJC changed the length: %s" % kjc)
    if len(set(lengths[:batches // 2])) == 1:
        failures += 1
        print("FAIL BFACF never changed the length: %s" % lengths)
    print("%d lattice knots and %d batches, %d failures (lengths %s)" % (len(cases), batches, failures, lengths))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
