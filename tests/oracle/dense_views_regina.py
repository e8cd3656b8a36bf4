#!/usr/bin/env python3
"""Knots whose z projection is no diagram, read at any bead density; Regina is the oracle.

A `braid -closed` knot has strands that overlap along lines in the z view; refined, every bead on
such a line makes the overlap worse. The crossing commands must read the knot in a generic view:
the DT code at 10^4 and 2 x 10^4 beads has about the crossings it has at 400 beads (no refusal as
"too many crossings", no crossings made up all along where strands overlap), and its Jones
polynomial is that of the knot the braid word closes to (up to mirror image: a DT code does not
keep it). The writhe of the projection keeps its value.

Run by regina-python:  dense_views_regina.py QUIXORAN  (exit 77 = skipped: no Regina)
"""
import os, re, subprocess, sys, tempfile

try:
    import regina
except ImportError:
    print("regina-python is not available: skipped")
    sys.exit(77)

QX = sys.argv[1]
failures = []

# Braid words and the DT code of the knot their closure is.
CASES = [
    ("aaa", [4, 6, 2]),               # trefoil
    ("abab", [4, 6, 2]),              # (s1 s2)^2 on three strands: the trefoil
    ("aBaB", [4, 6, 8, 2]),           # figure eight
    ("aaaaa", [6, 8, 10, 2, 4]),      # 5_1
    ("abc", []),                      # unknot
]
DENSITIES = (400, 10000, 20000)


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def jones_pair(code):
    link = regina.Link.fromDT(code) if code else regina.Link(1)
    mirror = regina.Link(link)
    mirror.reflect()
    return {str(link.jones()), str(mirror.jones())}


def main():
    with tempfile.TemporaryDirectory() as work:
        for word, known in CASES:
            lines = ["mxbx = 30000", "verbose = 0"]
            for n in DENSITIES:
                lines += ["braid -closed " + word, "refine nbeads %d" % n, "echo DT", "dowker", "writhe"]
            p = subprocess.run([QX, "-nographics"], input="\n".join(lines) + "\n", capture_output=True, text=True,
                               cwd=work, timeout=600, env=dict(os.environ, HOME=work))
            out = p.stdout.replace("Quixoran> ", "")
            check("too many crossings" not in out, "%s: refused: %s" % (word, out[-500:]))
            codes = re.findall(r"^DT\n((?:-?\d+ )*)\s*\n", out, re.M)
            writhes = re.findall(r"writhe is (-?\d+)", out)
            check(len(codes) == len(DENSITIES) and len(writhes) == len(DENSITIES),
                  "%s: %d codes, %d writhes in\n%s" % (word, len(codes), len(writhes), out[-1500:]))
            if len(codes) != len(DENSITIES):
                continue
            want = jones_pair(known)
            for n, code, writhe in zip(DENSITIES, codes, writhes):
                dt = [int(x) for x in code.split()]
                # Where strands overlapped, they now run side by side: where one leaves the line it
                # may cross the other and back (a pair that cancels), never again and again.
                first = len(codes[0].split())
                check(first <= len(dt) <= first + 4 and (len(dt) - first) % 2 == 0,
                      "%s at %d beads: %d crossings, %d at %d beads" % (word, n, len(dt), first, DENSITIES[0]))
                check(writhe == writhes[0], "%s at %d beads: writhe %s, %s at %d beads" % (word, n, writhe, writhes[0], DENSITIES[0]))
                try:
                    got = jones_pair(dt)
                except Exception as e:  # Regina refuses a code no diagram has
                    check(False, "%s at %d beads: Regina refuses %s (%s)" % (word, n, dt, e))
                    continue
                check(got == want, "%s at %d beads: DT %s is not the knot of %s" % (word, n, dt, known))
    if failures:
        print("%d failed" % len(failures))
        return 1
    print("all dense-view checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
