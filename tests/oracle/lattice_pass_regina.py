#!/usr/bin/env python3
"""Strand passage and recombination on the lattice knot against Regina, which serves only as the
oracle here; the expected types come from the mathematics, not from earlier output.

- T-clasp pass on a Hopf link whose only crossings are one clasp (tests/fixtures/lattice/hopf-clasp.txt):
  pulling both hairpins straight leaves two components with no crossing between them, the unlink.
- T-clasp pass on a 26-step trefoil: the pass removes 4 steps, and every lattice polygon of fewer
  than 24 steps is unknotted (the trefoil's minimal step number is 24), so the result is the unknot.
- Recombination (direct and inverted) on the minimal trefoil, figure-eight and the Hopf fixture: the
  site count must be that of an independent enumeration of the site plaquettes here, and the knot
  afterwards must be one of the band surgeries along those plaquettes (the cut and rejoin of the
  polygon's vertex list, computed here), with the component count changed by one for direct sites.

Run by regina-python:  lattice_pass_regina.py QUIXORAN   (exit 77 = skipped: no Regina)
"""
import os, re, subprocess, sys, tempfile

try:
    import regina
except ImportError:
    print("regina-python is not available: skipped")
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(sys.argv[0]))
sys.path.insert(0, HERE)
from diagram_regina import parse_polynomial  # noqa: E402
from lattice_regina import homfly_of_news, turned, mirror  # noqa: E402
from tangle_regina import read_vect, link_of  # noqa: E402

HOPF = os.path.join(HERE, "..", "fixtures", "lattice", "hopf-clasp.txt")
# A trefoil of 26 steps holding a T-clasp (reached by BFACF from the minimal trefoil).
CLASPED_TREFOIL = "DDEDSSWUUNENNWWDSSEEEUUWNW"


def homfly_of_rings(rings):
    """HOMFLY-PT of closed lattice polygons (vertex lists), projected in a generic direction."""
    comps = [([turned(p) for p in ring], True) for ring in rings]
    return parse_polynomial(str(link_of(comps).homflyLM()))


def rings_of_vect(path):
    return [[tuple(int(round(c)) for c in p) for p in pts] for pts, closed in read_vect(path)]


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def unit(v):
    return sorted(abs(c) for c in v) == [0, 0, 1]


def surgeries(rings, direct, lo=0, hi=10 ** 9):
    """Every recombination site and the rings after it. A site is a unit plaquette p, p+d, p+s+d,
    p+s with one edge p -> p+d and another either p+s+d -> p+s (direct: the rings are cut and
    rejoined along the plaquette's other two sides) or p+s -> p+s+d in the same ring (inverted:
    the stretch between the two edges is traversed backwards); a plaquette whose side joining the
    two edges is itself an edge is no site. With a window, only sites whose edges lie lo to hi steps
    apart along their ring are kept (edges of different rings are 10^9 apart)."""
    edges = {}
    for r, ring in enumerate(rings):
        for i, p in enumerate(ring):
            edges[(p, ring[(i + 1) % len(ring)])] = (r, i)
    results = []
    seen = set()
    for (a, b), (r, i) in edges.items():
        d = sub(b, a)
        for s in [(1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1)]:
            if sum(x * y for x, y in zip(s, d)) != 0:
                continue
            c, e = add(a, s), add(b, s)
            other = (e, c) if direct else (c, e)
            if other not in edges or (b, e) in edges or (e, b) in edges or (a, c) in edges or (c, a) in edges:
                continue
            key = frozenset([(a, b), other])
            if key in seen:
                continue
            seen.add(key)
            r2, j = edges[other]
            n = len(rings[r])
            apart = min((j - i) % n, (i - j) % n) if r2 == r else 10 ** 9
            if apart < lo or apart > hi:
                continue
            if direct:
                results.append(cut_and_join(rings, r, i, r2, j))
            elif r2 == r:
                results.append(reverse_stretch(rings, r, i, j))
    return results


def cut_and_join(rings, r, i, r2, j):
    # Edge i of ring r runs v[i] -> v[i+1]; edge j of ring r2 runs w[j] -> w[j+1] beside it backwards.
    if r == r2:
        v = rings[r]
        n = len(v)
        one, two, k = [], [], (i + 1) % n
        while k != (j + 1) % n:
            two.append(v[k])
            k = (k + 1) % n
        while k != (i + 1) % n:
            one.append(v[k])
            k = (k + 1) % n
        return [x for q, x in enumerate(rings) if q != r] + [one, two]
    v, w = rings[r], rings[r2]
    joined = v[:i + 1] + w[j + 1:] + w[:j + 1] + v[i + 1:]
    return [x for q, x in enumerate(rings) if q not in (r, r2)] + [joined]


def reverse_stretch(rings, r, i, j):
    v = list(rings[r])
    n = len(v)
    v = v[i:] + v[:i]  # the first edge now starts the list; the second starts at k
    k = (j - i) % n
    v[1:k + 1] = reversed(v[1:k + 1])
    return [x for q, x in enumerate(rings) if q != r] + [v]


def unlink_homfly(n):
    comps = [([turned((2 * k, 0, 0)), turned((2 * k + 1, 0, 0)), turned((2 * k + 1, 1, 0)), turned((2 * k, 1, 0))],
              True) for k in range(n)]
    return parse_polynomial(str(link_of(comps).homflyLM()))


def main():
    quixoran = os.path.abspath(sys.argv[1])
    hopf = os.path.abspath(HOPF)
    script = ["verbose = 1", "seed 20261227", "sformat = 19", "bfacf size 32",
              "echo case hopf", "load " + hopf, "bfacf load", "save hopf0.vect", "bfacf tclasp",
              "bfacf tclasp strpass", "bfacf copy", "save hopf1.vect", "bfacf tclasp", "par nbeads",
              "echo case trefoil", "bfacf news " + CLASPED_TREFOIL, "bfacf load", "bfacf tclasp", "bfacf news",
              "bfacf tclasp strpass", "echo after", "bfacf news"]
    # Grown knots (BFACF at z near its critical value) give tens of sites; the window 3..12 leaves
    # some out.
    recombos = []
    grow = ["bfacf z 0.21", "bfacf step 4000"]
    knots = [("trefoil-24", ["bfacf load trefoil-24"]), ("figure-eight-30", ["bfacf load figure-eight-30"]),
             ("hopf", ["load " + hopf, "bfacf load"]), ("grown trefoil", ["bfacf load trefoil-24"] + grow),
             ("grown figure-eight", ["bfacf load figure-eight-30"] + grow)]
    for direct, window in ((1, None), (0, None), (1, (3, 12)), (0, (3, 12))):
        script.append("bfacf recombo direct %s" % ("on" if direct else "off"))
        script.append("bfacf recombo distance %d %d" % (window if window else (0, 0)))
        for n, (name, load) in enumerate(knots):
            for k in range(3):
                key = "r%d_%d_%d_%d" % (direct, 1 if window else 0, n, k)
                recombos.append((key, name, direct, window or (0, 10 ** 9)))
                script += ["echo case " + key] + load + ["save %s_0.vect" % key, "bfacf recombo",
                                                         "save %s_1.vect" % key]
    with tempfile.TemporaryDirectory() as work:
        run = subprocess.run([quixoran, "-nographics"], input="\n".join(script) + "\n", capture_output=True,
                             text=True, cwd=work, timeout=280, env=dict(os.environ, HOME=work))
        chunks = re.split(r"case (\w+)\n", run.stdout)
        out = {chunks[k]: chunks[k + 1] for k in range(1, len(chunks) - 1, 2)}
        failures = 0

        def fail(text):
            nonlocal failures
            failures += 1
            print("FAIL " + text)

        hopf_link = parse_polynomial(str(regina.ExampleLink.hopf().homflyLM()))
        before, after = rings_of_vect(os.path.join(work, "hopf0.vect")), rings_of_vect(os.path.join(work, "hopf1.vect"))
        if homfly_of_rings(before) not in (hopf_link, mirror(hopf_link)):
            fail("the Hopf fixture is not a Hopf link")
        if "kount is 1" not in out.get("hopf", ""):
            fail("the Hopf fixture's clasp was not counted: %s" % out.get("hopf"))
        if len(after) != 2 or homfly_of_rings(after) != unlink_homfly(2):
            fail("T-clasp pass on the Hopf link: %d components, HOMFLY-PT %s" % (len(after), homfly_of_rings(after)))
        if "nbeads = 20" not in out.get("hopf", "") or out["hopf"].count("kount is") != 1:
            fail("T-clasp pass on the Hopf link left: %s" % out.get("hopf"))

        trefoil = parse_polynomial(str(regina.ExampleLink.trefoil().homflyLM()))
        parts = out.get("trefoil", "").split("after")
        walks = [re.findall(r"[NEWSUD]{4,}", p) for p in parts]
        if homfly_of_news(CLASPED_TREFOIL) not in (trefoil, mirror(trefoil)):
            fail("the clasped fixture is not a trefoil")
        if len(walks) != 2 or not walks[1] or len(walks[1][-1]) != 22:
            fail("T-clasp pass on the trefoil: %s" % out.get("trefoil"))
        elif homfly_of_news(walks[1][-1]) != {(0, 0): 1}:
            fail("T-clasp pass on the trefoil gave %s, not the unknot" % homfly_of_news(walks[1][-1]))

        for key, name, direct, (lo, hi) in recombos:
            rings = rings_of_vect(os.path.join(work, key + "_0.vect"))
            got = rings_of_vect(os.path.join(work, key + "_1.vect"))
            expected = surgeries(rings, direct, lo, hi)
            m = re.search(r"number of sites is: (\d+)", out.get(key, ""))
            sites = int(m.group(1)) if m else -1
            if sites != len(expected):
                fail("%s %s: %d sites, the plaquettes give %d" % (key, name, sites, len(expected)))
                continue
            if not expected:
                continue
            want = [len(rings) + (1 if len(rings) == 1 else -1)] if direct else [len(rings)]
            if len(got) not in want:
                fail("%s %s: %d components after recombination" % (key, name, len(got)))
            types = [homfly_of_rings(e) for e in expected]
            if os.environ.get("QX_ORACLE_DEBUG"):
                print(key, name, sites, len(rings), len(got), homfly_of_rings(got), len(set(map(str, types))))
            if homfly_of_rings(got) not in types:
                fail("%s %s: HOMFLY-PT %s is no band surgery of a site" % (key, name, homfly_of_rings(got)))
    print("%d recombinations and 2 passes, %d failures" % (len(recombos), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
