#!/usr/bin/env python3
"""Knot types of curves the L-system turtle draws, against Regina (the oracle only).

Lattice walks: table knots are put on the cubic lattice, their NEWSUD walks written to files and
drawn again by `news`; the drawn knot must be that knot (HOMFLY-PT equal to Regina's, up to
mirror, since a walk fixes no handedness convention). Closed planar L-system curves (a hexagon,
the Koch snowflake, two squares side by side) must be the unknot and the two-component unlink.

Run by regina-python:  lsystem_regina.py QUIXORAN   (exit 77 = skipped: no Regina)
"""
import os, re, subprocess, sys, tempfile

try:
    import regina
except ImportError:
    print("regina-python is not available: skipped")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[0])))
from diagram_regina import parse_polynomial  # noqa: E402


def mirror(poly):
    # The mirror image exchanges L and -1/L: L^a M^b -> (-1)^a L^-a M^b.
    return {(-a, b): (c if a % 2 == 0 else -c) for (a, b), c in poly.items()}


def run(quixoran, lines, work):
    p = subprocess.run([quixoran, "-nographics"], input="\n".join(lines) + "\n", capture_output=True, text=True,
                       cwd=work, timeout=120, env=dict(os.environ, HOME=work))
    return [l.replace("Quixoran> ", "").strip() for l in p.stdout.split("\n")]


def polynomial_after(lines, marker):
    i = lines.index(marker)
    for l in lines[i + 1:]:
        if l and ("L" in l or "M" in l or re.fullmatch(r"-?\d+", l)):
            return parse_polynomial(l)
    return None


def main():
    quixoran = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        walks = {}
        for number, name, link in ((2, "trefoil", regina.ExampleLink.trefoilRight()),
                                   (3, "figure-eight", regina.ExampleLink.figureEight())):
            lines = run(quixoran, ["verbose = 0", "knot number %d" % number, "embed clk", "echo walk", "getnews"], work)
            walk = lines[lines.index("walk") + 1]
            if not re.fullmatch(r"[NEWSUD]+", walk):
                print("FAIL: no walk for %s: %r" % (name, walk))
                failures += 1
                continue
            walks[name] = (walk, parse_polynomial(str(link.homflyLM())))
        cases = []
        script = ["verbose = 0"]
        for name, (walk, expected) in walks.items():
            with open(os.path.join(work, name + ".txt"), "w") as f:
                f.write("walk of the %s\n%s\n" % (name, walk))
            cases.append((name, expected))
            script += ["news %s.txt" % name, "echo case %s" % name, "homfly"]
        unknot = parse_polynomial(str(regina.Link(1).homflyLM()))
        unlink = parse_polynomial(str(regina.Link(2).homflyLM()))
        planar = [("hexagon", ["lsys init", "lsys F-F-F-F-F-F"], unknot),
                  ("snowflake", ["lsys init", "lsys axiom F--F--F", "lsys F F+F--F+F", "lsys 3"], unknot),
                  ("two squares", ["lsys init", "lsys delta 90", "lsys F-F-F-Fffff-F-F-F-F"], unlink)]
        for name, lines, expected in planar:
            cases.append((name, expected))
            script += lines + ["echo case %s" % name, "homfly"]
        out = run(quixoran, script, work)
        for name, expected in cases:
            got = polynomial_after(out, "case " + name)
            if got is None or (got != expected and mirror(got) != expected):
                print("FAIL %s: HOMFLY-PT %s, expected %s (or its mirror)" % (name, got, expected))
                failures += 1
            else:
                print("ok %s" % name)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
