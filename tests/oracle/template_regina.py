#!/usr/bin/env python3
"""Polyhedral Conway notation through the tangle templates, against Regina as the oracle.

Each basic polyhedron whose template file ships in home/ is filled with the integer tangle 1 at
every vertex (the calculator string of n 1s and the polyhedron's letter, which loads the file
"<name>tpoly.k"). The link must be the one the Conway tables name for the polyhedron: its
determinant and component count are the known ones, and its HOMFLY-PT polynomial is that of the
named table knot (read from home/tables and turned into a Regina link the same way), or of
Regina's own example link where it has one.

The one-crossing polyhedron 1* (file 1stpoly.k) cannot sit under its own letter, N, which is the
calculator's numerator closure: it is loaded and installed under 'u', and each tangle T placed in
it must give exactly the link of TN (HOMFLY-PT with its chirality, determinant, components).

Conway notations that put other tangles at the vertices (8_16 = .2.20, 9_34 = 8*20 ...) must give
the Rolfsen table's knots: these fix how each vertex is numbered and turned.

Run by regina-python:  template_regina.py QUIXORAN HOME   (exit 77 = skipped: no Regina)
"""
import os, subprocess, sys, tempfile

try:
    import regina
except ImportError:
    print("regina-python is not available: skipped")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[0])))
from tangle_regina import read_vect, link_of, determinant  # noqa: E402

# (letter, vertices, table knot, determinant, components, Regina example or None)
CASES = [
    ("S", 3, "3_1", 3, 1, regina.ExampleLink.trefoil),
    ("a", 6, "6_2_3", 16, 3, regina.ExampleLink.borromean),
    ("b", 6, "6_2_3", 16, 3, regina.ExampleLink.borromean),
    ("f", 8, "8_18", 45, 1, None),
    ("g", 9, "9_40", 75, 1, None),
    ("h", 10, "10_123", 121, 1, None),
]

# Polyhedral knots of the Rolfsen table by their Conway notation: a tangle other than 1 tells how
# each vertex is turned and numbered, which the all-1 fillings cannot. 9_34 is 8*20 with the 20 at
# any of the eight vertices of 8*.
NOTATIONS = [(".2.2", "8_17"), (".2.20", "8_16"), (".2.20.2", "9_29"), (".21.20", "9_32"), (".21.2", "9_33"),
             (".2.2.2", "9_38"), ("2:2:20", "9_39"), ("20:20:20", "9_41")] + \
            [("8*" + "1." * k + "20", "9_34") for k in range(8)]

# Tangles placed in the 1* template, each against its numerator closure by the calculator.
ONE_STAR = ["1", "2", "3", "4", "5", "(-3)", "(5/2)", "(7/3)", "23"]


def homfly_text(link):
    return str(link.homflyLM())


def main():
    quixoran, home = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    script = ["verbose = 0", "tgas = 0", "sformat = 19"]
    for k, (letter, n, table, _, _, _) in enumerate(CASES):
        script += ["tangle clear", "tangle " + "1" * n + letter, "about x 0.37", "about y 0.23",
                   "save case%d.vect" % k, "load %s" % table, "about x 0.37", "about y 0.23",
                   "save table%d.vect" % k]
    for k, (notation, table) in enumerate(NOTATIONS):
        script += ["tangle clear", "conway " + notation, "about x 0.37", "about y 0.23", "save note%d.vect" % k,
                   "load %s" % table, "about x 0.37", "about y 0.23", "save notetable%d.vect" % k]
    script += ["load 1stpoly.k", "tholder install u"]
    for k, t in enumerate(ONE_STAR):
        for kind, letter in (("one", "u"), ("num", "N")):
            script += ["tangle clear", "tangle %s%s" % (t, letter), "about x 0.37", "about y 0.23",
                       "save %s%d.vect" % (kind, k)]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN")}
        env.update({"HOME": work, "LC_ALL": "C", "QUIXORAN_HOME": home})
        env.pop("DISPLAY", None)
        run = subprocess.run([quixoran, "-nographics"], input="\n".join(script) + "\n", capture_output=True,
                             text=True, cwd=work, env=env, timeout=240)
        if "***" in run.stdout:
            print("messages:\n" + "\n".join(l for l in run.stdout.split("\n") if "***" in l))
            failures += 1
        for k, (letter, n, table, det, comps, example) in enumerate(CASES):
            name = "%d 1s in %s (%s)" % (n, letter, table)
            path = os.path.join(work, "case%d.vect" % k)
            if not os.path.exists(path):
                print("FAIL %s: no link written" % name)
                failures += 1
                continue
            pieces = read_vect(path)
            ours = link_of(pieces)
            expected = example() if example else link_of(read_vect(os.path.join(work, "table%d.vect" % k)))
            problems = []
            if len(pieces) != comps:
                problems.append("%d components, expected %d" % (len(pieces), comps))
            if determinant(ours) != det:
                problems.append("determinant %d, expected %d" % (determinant(ours), det))
            ours_h, want = homfly_text(ours), homfly_text(expected)
            mirror = expected.__class__(expected)
            mirror.reflect()
            if ours_h != want and ours_h != homfly_text(mirror):
                problems.append("HOMFLY-PT %s, expected %s (or its mirror)" % (ours_h, want))
            if problems:
                failures += 1
                print("FAIL %s: %s" % (name, "; ".join(problems)))
        for k, (notation, table) in enumerate(NOTATIONS):
            path = os.path.join(work, "note%d.vect" % k)
            if not os.path.exists(path):
                print("FAIL %s: no link written" % notation)
                failures += 1
                continue
            pieces = read_vect(path)
            ours = link_of(pieces)
            expected = link_of(read_vect(os.path.join(work, "notetable%d.vect" % k)))
            mirror = expected.__class__(expected)
            mirror.reflect()
            if len(pieces) != 1 or homfly_text(ours) not in (homfly_text(expected), homfly_text(mirror)):
                failures += 1
                print("FAIL %s: %d components, HOMFLY-PT %s; %s has %s" %
                      (notation, len(pieces), homfly_text(ours), table, homfly_text(expected)))
        for k, t in enumerate(ONE_STAR):
            name = "%s in 1*" % t
            paths = [os.path.join(work, "%s%d.vect" % (kind, k)) for kind in ("one", "num")]
            if not all(os.path.exists(p) for p in paths):
                print("FAIL %s: no link written" % name)
                failures += 1
                continue
            ours, want = (read_vect(p) for p in paths)
            lo, lw = link_of(ours), link_of(want)
            if (len(ours), determinant(lo), homfly_text(lo)) != (len(want), determinant(lw), homfly_text(lw)):
                failures += 1
                print("FAIL %s: %d components, det %d, HOMFLY-PT %s; %sN gives %d, %d, %s" %
                      (name, len(ours), determinant(lo), homfly_text(lo), t, len(want), determinant(lw),
                       homfly_text(lw)))
    print("%d template cases, %d failures" % (len(CASES) + len(NOTATIONS) + len(ONE_STAR), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
