#!/usr/bin/env python3
"""Random knots, chains, Gaussian walks and Lorenz stretches against their definitions: the knots
are written with sformat=19 as VECT files and read back here. Boxes and ellipsoids hold every bead,
chains and walks step as asked from the origin, walks keep their clearance, Lorenz beads match an
Euler integration done here, and coordinates and step directions pass chi-square bounds.
Usage: random_files.py QUIXORAN
"""
import math, os, re, subprocess, sys, tempfile

BIN = sys.argv[1]
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def run(folder, lines):
    r = subprocess.run([BIN, "-nographics"], input="\n".join(lines) + "\n", capture_output=True, text=True,
                       cwd=folder, env=dict(os.environ, HOME=folder, LC_ALL="C", TZ="UTC"), timeout=200)
    return r.stdout


def read_vect(path):
    """[(points, closed)] of a VECT file; a negative count marks a closed component."""
    words = open(path).read().split()
    nc, nv = int(words[1]), int(words[2])
    counts = [int(w) for w in words[4:4 + nc]]
    coords = [float(w) for w in words[4 + 2 * nc:4 + 2 * nc + 3 * nv]]
    pts = [tuple(coords[3 * k:3 * k + 3]) for k in range(nv)]
    comps, at = [], 0
    for c in counts:
        comps.append((pts[at:at + abs(c)], c < 0))
        at += abs(c)
    return comps


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def norm(v):
    return math.sqrt(v[0] ** 2 + v[1] ** 2 + v[2] ** 2)


def seg_dist(p, q, a, b):
    """Distance between segments pq and ab (sampled closely enough for a lower bound test)."""
    best = float("inf")
    n = 24
    for i in range(n + 1):
        s = i / n
        x = (p[0] + s * (q[0] - p[0]), p[1] + s * (q[1] - p[1]), p[2] + s * (q[2] - p[2]))
        d = sub(b, a)
        dd = d[0] ** 2 + d[1] ** 2 + d[2] ** 2
        t = 0 if dd == 0 else max(0, min(1, ((x[0] - a[0]) * d[0] + (x[1] - a[1]) * d[1] + (x[2] - a[2]) * d[2]) / dd))
        best = min(best, norm(sub(x, (a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]))))
    return best


def chi_square(counts):
    e = sum(counts) / len(counts)
    return sum((c - e) ** 2 / e for c in counts)


def dodecahedron():
    phi = (1 + math.sqrt(5)) / 2
    v = [(x, y, z) for x in (-1, 1) for y in (-1, 1) for z in (-1, 1)]
    for s1 in (-1, 1):
        for s2 in (-1, 1):
            v += [(0, s1 / phi, s2 * phi), (s1 / phi, s2 * phi, 0), (s1 * phi, 0, s2 / phi)]
    return v


def euler(p, n, skip=20, dt=0.001, sigma=10.0, b=2.666666666, r=28.0, offset=(0, 0, 0)):
    beads = []
    x, y, z = p
    for _ in range(n):
        beads.append((x - offset[0], y - offset[1], z - offset[2]))
        for _ in range(skip):
            dx, dy, dz = dt * sigma * (y - x), dt * (x * (r - z) - y), dt * (x * y - b * z)
            x, y, z = x + dx, y + dy, z + dz
    return beads, (x, y, z)


BOXES = [  # (command, beads, per-axis bounds, ellipsoid)
    ("random uniform 50 2.5", 50, [(-2.5, 2.5)] * 3, False),
    ("random euniform 1000 -1 1", 1000, [(-1, 1)] * 3, True),
    ("random uniform 50 0 1 0 2 0 3", 50, [(0, 1), (0, 2), (0, 3)], False),
    ("random uniform -1 1 -2 2 -3 3", 80, [(-1, 1), (-2, 2), (-3, 3)], False),
    ("random euniform 300 0 4 0 2 0 1", 300, [(0, 4), (0, 2), (0, 1)], True),
    ("random uniform 40", 40, [(-10, 10)] * 3, False),
    ("random uniform", 80, [(-10, 10)] * 3, False),
]

with tempfile.TemporaryDirectory() as work:
    script = ["verbose = 0", "sformat = 19", "seed 11"]
    for k, (cmd, _, _, _) in enumerate(BOXES):
        script += [cmd, "save box%d.vect" % k]
    script += ["random chain 10 2", "save chain.vect", "random chain 3000", "save longchain.vect",
               "random gaussian 150", "save walk.vect", "random gaussian 40 2 0", "save steady.vect",
               "random gaussian 10 0.01 0 5", "save crowded.vect",
               "random uniform 20000 0 1", "save big.vect",
               "nlorenz 100", "save lor1.vect", "nlorenz 100", "save lor2.vect",
               "nlorenz offset 0 0 27", "nlorenz buffer 1000", "nlorenz 200", "save lor3.vect",
               "nlorenz setback 1", "nlorenz 5", "save lor4.vect", "nlorenz offset 0 0 0",
               "seed 11", "random uniform 50 2.5", "save again.vect"]
    script += ["seed 9", "random tangle", "save tangle.vect"]
    out = run(work, script)
    # The tangle's cylinders are split by 2.0: every segment is shorter than 2.
    tangle = read_vect(os.path.join(work, "tangle.vect"))
    longest = max(norm(sub(pts[(i + 1) % len(pts)], pts[i])) for pts, closed in tangle
                  for i in range(len(pts) if closed else len(pts) - 1))
    check(tangle and longest < 2.0, "random tangle leaves a cylinder of length %g" % longest)
    for k, (cmd, n, bounds, ell) in enumerate(BOXES):
        comps = read_vect(os.path.join(work, "box%d.vect" % k))
        check(len(comps) == 1 and comps[0][1] and len(comps[0][0]) == n, "%s: one closed component of %d" % (cmd, n))
        for p in comps[0][0]:
            check(all(lo <= p[a] <= hi for a, (lo, hi) in enumerate(bounds)), "%s: %s outside the box" % (cmd, p))
            if ell:
                s = sum(((p[a] - (lo + hi) / 2) / ((hi - lo) / 2)) ** 2 for a, (lo, hi) in enumerate(bounds))
                check(s <= 1 + 1e-9, "%s: %s outside the ellipsoid" % (cmd, p))
    check(open(os.path.join(work, "box0.vect")).read() == open(os.path.join(work, "again.vect")).read(),
          "the same seed gives another uniform knot")

    (pts, closed), = read_vect(os.path.join(work, "chain.vect"))
    check(len(pts) == 10 and not closed and pts[0] == (0, 0, 0), "chain 10 2: open, 10 beads, bead 0 at the origin")
    check(all(abs(norm(sub(pts[i + 1], pts[i])) - 2) < 1e-9 for i in range(9)), "chain 10 2: steps of 2")

    (pts, closed), = read_vect(os.path.join(work, "longchain.vect"))
    steps = [sub(pts[i + 1], pts[i]) for i in range(len(pts) - 1)]
    check(len(pts) == 3000 and all(abs(norm(s) - 1) < 1e-9 for s in steps), "chain 3000: steps of 1")
    dirs = dodecahedron()
    bins = [0] * 20
    for s in steps:
        bins[max(range(20), key=lambda j: s[0] * dirs[j][0] + s[1] * dirs[j][1] + s[2] * dirs[j][2])] += 1
    # 19 degrees of freedom: P(chi2 > 50) is below 1e-4.
    check(chi_square(bins) < 50, "chain step directions fail the chi-square bound: %s" % bins)

    (pts, closed), = read_vect(os.path.join(work, "walk.vect"))
    check(not closed and len(pts) == 150 and pts[0] == (0, 0, 0) and pts[1] == (3, 0, 0),
          "gaussian 150: open, 150 beads from the origin and (3, 0, 0)")
    segs = [(pts[i], pts[i + 1]) for i in range(len(pts) - 1)]
    close_pairs = [(i, j) for i in range(len(segs)) for j in range(i + 2, len(segs))
                   if seg_dist(segs[i][0], segs[i][1], segs[j][0], segs[j][1]) < 0.12 - 1e-6]
    check(not close_pairs, "gaussian walk segments closer than `close': %s" % close_pairs[:3])
    (pts, closed), = read_vect(os.path.join(work, "steady.vect"))
    check(len(pts) == 40 and all(abs(norm(sub(pts[i + 1], pts[i])) - 2) < 1e-9 for i in range(39)),
          "gaussian 40 2 0: steps of exactly 2")
    (pts, closed), = read_vect(os.path.join(work, "crowded.vect"))
    check(len(pts) == 3, "a walk that cannot place bead 3 keeps its 3 beads, not %d" % len(pts))
    check("*** can't place bead after 5 attempts" in out, "the crowded walk names its 5 attempts")

    (pts, _), = read_vect(os.path.join(work, "big.vect"))
    for a in range(3):
        bins = [0] * 10
        for p in pts:
            bins[min(9, int(p[a] * 10))] += 1
        # 9 degrees of freedom: P(chi2 > 33) is below 1e-4.
        check(chi_square(bins) < 33, "uniform coordinates %d fail the chi-square bound: %s" % (a, bins))

    expect1, point = euler((1, 0, 0), 100)
    expect2, point = euler(point, 100)
    expect3, point = euler(point, 200, offset=(0, 0, 27))
    last_start = (expect3[-1][0], expect3[-1][1], expect3[-1][2] + 27)
    expect4, _ = euler(last_start, 5, offset=(0, 0, 27))
    for name, expect in (("lor1", expect1), ("lor2", expect2), ("lor3", expect3), ("lor4", expect4)):
        (pts, closed), = read_vect(os.path.join(work, name + ".vect"))
        check(not closed and len(pts) == len(expect), "%s: open, %d beads" % (name, len(expect)))
        err = max(max(abs(p[a] - q[a]) for a in range(3)) for p, q in zip(pts, expect))
        check(err < 1e-6 * (1 + max(abs(c) for q in expect for c in q)), "%s: beads differ from Euler by %g" % (name, err))

    # The direction test's counts against a uniform law.
    out = run(work, ["seed 3", "random test 20000"])
    counts = [int(m.group(2)) for m in re.finditer(r"(\d+): (\d+)", out)]
    check(len(counts) == 20 and sum(counts) == 20000 and "   ----------\n   20000" in out,
          "random test 20000 prints 20 counts and their total")
    check(len(counts) == 20 and chi_square(counts) < 50, "random test counts fail the chi-square bound: %s" % counts)

# The composed command texts over many seeds: braid lines (strings and length drawn in range, only
# the generators of the strings, never a letter beside its inverse, a blank after every 50th) and
# tangle strings (six tangles of the calculator's elementary characters, then 'c').
with tempfile.TemporaryDirectory() as work:
    script = ["verbose = 1"]
    for s in range(1, 41):
        script += ["seed %d" % s, "random braid", "random braid 3 120", "random braid 4", "random tangle"]
    out = run(work, script)
    lines = [l.replace("Quixoran> ", "") for l in out.split("\n")]
    braids = [re.fullmatch(r"braid -str (\d+) ([a-zA-Z ]+)", l) for l in lines if l.startswith("braid -str ")]
    tangles = [re.fullmatch(r"constructing `tangle (.*)'", l) for l in lines if l.startswith("constructing `tangle")]
    check(len(braids) == 120 and all(braids), "every random braid line has the form `braid -str S LETTERS'")
    check(len(tangles) == 40 and all(tangles), "every random tangle prints its string")
    for k, m in enumerate(b for b in braids if b):
        strings, text = int(m.group(1)), m.group(2)
        letters = text.replace(" ", "")
        kind = k % 3
        words = text.split(" ")
        if kind == 0:
            check(2 <= strings <= 14 and 5 <= len(letters) <= 20, "random braid: %d strings, %d letters" % (strings, len(letters)))
        elif kind == 1:
            check(strings == 3 and [len(w) for w in words] == [50, 50, 20], "random braid 3 120: words %s" % words)
        else:
            check(strings == 4 and 5 <= len(letters) <= 20, "random braid 4: %d letters" % len(letters))
        allowed = "".join(chr(ord("a") + j) for j in range(strings - 1))
        check(all(c.lower() in allowed for c in letters), "letters beyond the %d strings: %s" % (strings, letters))
        check(all(letters[i] != letters[i + 1].swapcase() for i in range(len(letters) - 1)),
              "a letter beside its inverse: %s" % letters)
    for m in (t for t in tangles if t):
        ops = m.group(1)
        elementary = sum(ops.count(c) for c in "0i123")
        check(re.fullmatch(r"([0i123]([0i123][*#])?r?Z?){6}c", ops) is not None and 6 <= elementary <= 12,
              "random tangle string %s" % ops)
    check("***" not in out, "messages in the random texts: %s" % [l for l in lines if "***" in l][:3])
    again = run(work, ["verbose = 1", "seed 7", "random braid", "random tangle", "seed 7", "random braid", "random tangle"])
    texts = [l for l in again.replace("Quixoran> ", "").split("\n") if l.startswith("braid -str") or l.startswith("constructing")]
    check(len(texts) == 4 and texts[:2] == texts[2:], "the same seed gives other random texts: %s" % texts)

for f in failures:
    print("FAIL: " + f)
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
