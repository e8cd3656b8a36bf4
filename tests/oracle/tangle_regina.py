#!/usr/bin/env python3
"""Knots of the tangle calculator against Regina, which serves only as the oracle here.

Each operation string is built with `tangle`, turned slightly (so that the xy projection is
generic), written with sformat=19 as a VECT file, and read back here: the crossings of the xy
projection, over and under decided by z, give a Regina link. Its knot type must be that of the
numerator closure N(p/q) of the fraction the tangle algebra predicts ('#' adds, '*' adds to the
reciprocal of the lower tangle, 'r' inverts, '@' gives -1/F, mirrors negate, 'D' closes -1/F);
where neither summand is an integer, N(a/b + c/d) is the two-bridge link of numerator ad + bc: HOMFLY-PT for knots (which also fixes the chirality), the determinant |p| and the
component count for links.

Run by regina-python:  tangle_regina.py QUIXORAN   (exit 77 = skipped: no Regina)
"""
import cmath, math, os, subprocess, sys, tempfile

try:
    import regina
except ImportError:
    print("regina-python is not available: skipped")
    sys.exit(77)

# (operation string, predicted p, q); the string runs as `tangle STRING`, closed by 'N' unless
# it closes itself.
CASES = [
    ("3", 3, 1), ("(-3)", -3, 1), ("2", 2, 1), ("5", 5, 1), ("4", 4, 1),
    ("(5/2)", 5, 2), ("(7/3)", 7, 3), ("(-7/3)", -7, 3), ("(7/-2)", -7, 2), ("(13/8)", 13, 8),
    ("(2,3)", 7, 3), ("(2,1,2)", 8, 3), ("(3,-2)", 5, 2),
    ("23#", 5, 1), ("3(5/2)#", 11, 2), ("(5/2)3#", 11, 2), ("3Z5#", 2, 1),
    ("32*", 7, 3), ("(3/2)2*", 8, 3), ("(5/2)(7/3)*", 41, 17),
    ("3r2#", 7, 3), ("(5/2)r3#", 17, 5), ("(5/2)@3#", 13, 5), ("2@4#", 7, 2), ("(7/3)@@", 7, 3),
    ("(7/3)Z", -7, 3), ("(7/3)z", -7, 3), ("(7/3)x", -7, 3), ("(7/3)y", -7, 3), ("(7/3)xx", 7, 3),
    ("23&", 6, 5), ("(1/2)3&", 3, 7), ("(2/7)D", -7, 2), ("3D", -1, 3),
    ("3!#", 6, 1), ("(5/2)!#", 20, 11), ("234o", 30, 7), ("235o", 37, 7), ("2345o", 110, 21),
    ("|", 0, 1),
]
# Lines run before a case, with the fraction the tangle then has.
SETUPS = [("tangle sense biology", "3", -3, 1), ("tgspace=1.1;tgzlow=-0.9", "(7/3)", 7, 3),
          ("tangle padding 1", "2@3#", 5, 2), ("tangle padding 1", "(5/2)2@#", 8, 5)]


def read_vect(path):
    words = open(path).read().split()
    assert words[0] == "VECT"
    nc, nv = int(words[1]), int(words[2])
    counts = [int(w) for w in words[4:4 + nc]]
    coords = [float(w) for w in words[4 + 2 * nc:4 + 2 * nc + 3 * nv]]
    points = [tuple(coords[3 * k:3 * k + 3]) for k in range(nv)]
    comps, at = [], 0
    for c in counts:
        n = abs(c)
        comps.append((points[at:at + n], c < 0))
        at += n
    return comps


def segments(comps):
    segs = []  # (component, index along it, start, end)
    for ci, (pts, closed) in enumerate(comps):
        n = len(pts)
        for k in range(n if closed else n - 1):
            segs.append((ci, k, pts[k], pts[(k + 1) % n]))
    return segs


def min_gap(comps):
    """The least distance between two segments that do not share a bead (strands passing through
    each other give 0), with the pair of segments it was found on."""
    segs = segments(comps)
    boxes = [tuple(min(a[k], b[k]) for k in range(3)) + tuple(max(a[k], b[k]) for k in range(3))
             for _, _, a, b in segs]
    sizes = [len(pts) for pts, _ in comps]
    best, where = float("inf"), None
    for i in range(len(segs)):
        ci, ki, a, b = segs[i]
        bi = boxes[i]
        for j in range(i + 1, len(segs)):
            cj, kj, c, d = segs[j]
            if ci == cj and (kj - ki == 1 or (comps[ci][1] and ki == 0 and kj == sizes[ci] - 1)):
                continue
            bj = boxes[j]
            if any(bj[k] - bi[k + 3] >= best or bi[k] - bj[k + 3] >= best for k in range(3)):
                continue
            g = segment_distance(a, b, c, d)
            if g < best:
                best, where = g, (segs[i][:2], segs[j][:2])
    return best, where


def segment_distance(p1, q1, p2, q2):
    d1 = [q1[k] - p1[k] for k in range(3)]
    d2 = [q2[k] - p2[k] for k in range(3)]
    r = [p1[k] - p2[k] for k in range(3)]
    dot = lambda u, v: u[0] * v[0] + u[1] * v[1] + u[2] * v[2]
    a, e, f = dot(d1, d1), dot(d2, d2), dot(d2, r)
    c, b = dot(d1, r), dot(d1, d2)
    clamp = lambda x: min(1.0, max(0.0, x))
    if a <= 1e-300 and e <= 1e-300:
        s = t = 0.0
    elif a <= 1e-300:
        s, t = 0.0, clamp(f / e)
    elif e <= 1e-300:
        s, t = clamp(-c / a), 0.0
    else:
        den = a * e - b * b
        s = clamp((b * f - c * e) / den) if den > 1e-300 else 0.0
        t = (b * s + f) / e
        if t < 0:
            s, t = clamp(-c / a), 0.0
        elif t > 1:
            s, t = clamp((b - c) / a), 1.0
    w = [r[k] + s * d1[k] - t * d2[k] for k in range(3)]
    return dot(w, w) ** 0.5


def intersect(a, b, c, d):
    """Parameters (s, t) where ab meets cd in the xy plane, or None."""
    rx, ry = b[0] - a[0], b[1] - a[1]
    sx, sy = d[0] - c[0], d[1] - c[1]
    den = rx * sy - ry * sx
    if abs(den) < 1e-12:
        return None
    qx, qy = c[0] - a[0], c[1] - a[1]
    s = (qx * sy - qy * sx) / den
    t = (qx * ry - qy * rx) / den
    if 0 < s < 1 and 0 < t < 1:
        return s, t
    return None


def link_of(comps):
    """The Regina link of the xy projection: crossings numbered from 1, each component the list
    of its passes (+i over, -i under), signs from the directions of over and under strands."""
    segs = segments(comps)
    passes = {ci: [] for ci in range(len(comps))}
    signs = []
    for i in range(len(segs)):
        for j in range(i + 1, len(segs)):
            ci, ki, a, b = segs[i]
            cj, kj, c, d = segs[j]
            hit = intersect(a, b, c, d)
            if not hit:
                continue
            s, t = hit
            za = a[2] + s * (b[2] - a[2])
            zc = c[2] + t * (d[2] - c[2])
            if abs(za - zc) < 1e-6:
                raise ValueError("strands meet in space")
            over_first = za > zc
            o, u = ((a, b), (c, d)) if over_first else ((c, d), (a, b))
            ox, oy = o[1][0] - o[0][0], o[1][1] - o[0][1]
            ux, uy = u[1][0] - u[0][0], u[1][1] - u[0][1]
            signs.append(1 if ox * uy - oy * ux > 0 else -1)
            n = len(signs)
            passes[ci].append((ki + s, n if over_first else -n))
            passes[cj].append((kj + t, -n if over_first else n))
    data = [[p for _, p in sorted(passes[ci])] for ci in range(len(comps))]
    return regina.Link.fromData(signs, data)


def determinant(link):
    """|V(-1)|: Regina's Jones polynomial is in x = t^(1/2), so t = -1 is x = i."""
    jones = link.jones()
    value = sum(int(str(jones[e])) * (1j) ** e for e in range(jones.minExp(), jones.maxExp() + 1))
    return round(abs(value))


def main():
    quixoran = os.path.abspath(sys.argv[1])
    runs = [("", ops, p, q) for ops, p, q in CASES] + SETUPS
    script = ["verbose = 0", "tgas = 0", "sformat = 19"]
    for k, (setup, ops, _, _) in enumerate(runs):
        script += ["tangle clear", "tangle push"] + ([setup] if setup else [])
        script += ["tangle " + ops, "about x 0.37", "about y 0.23", "save case%d.vect" % k,
                   "tangle pop", "tangle sense math", "tangle padding 0"]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN")}
        env.update({"HOME": work, "LC_ALL": "C"})
        env.pop("DISPLAY", None)
        run = subprocess.run([quixoran, "-nographics"], input="\n".join(script) + "\n", capture_output=True,
                             text=True, cwd=work, env=env, timeout=240)
        if "***" in run.stdout:
            print("messages:\n" + "\n".join(l for l in run.stdout.split("\n") if "***" in l))
            failures += 1
        # Regina's Tangle(p, q) has our sense: positive-slope strands over make 3/1 the trefoil of
        # writhe -3 in both.
        for k, (setup, ops, p, q) in enumerate(runs):
            name = (setup + "; " if setup else "") + ops
            path = os.path.join(work, "case%d.vect" % k)
            if not os.path.exists(path):
                print("FAIL %s: no knot written" % name)
                failures += 1
                continue
            comps = read_vect(path)
            ours = link_of(comps)
            expected = regina.Tangle(p, q).numClosure()
            problems = []
            if len(comps) != expected.countComponents():
                problems.append("%d components, expected %d" % (len(comps), expected.countComponents()))
            elif len(comps) == 1 and str(ours.homflyLM()) != str(expected.homflyLM()):
                problems.append("HOMFLY-PT %s, expected %s" % (ours.homflyLM(), expected.homflyLM()))
            elif determinant(ours) != abs(p):
                problems.append("determinant %d, expected %d" % (determinant(ours), abs(p)))
            if problems:
                failures += 1
                print("FAIL %s (N(%d/%d)): %s" % (name, p, q, "; ".join(problems)))
    print("%d tangle cases, %d failures" % (len(runs), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
