#!/usr/bin/env python3
"""HOMFLY-PT of random polygons against Regina, which serves only as the oracle here.

The program simplifies the projection's crossing diagram by Reidemeister moves before it hands it
to the HOMFLY-PT program. Each polygon (random beads in a box, 40-130 crossings in the xy
projection) is written as a VECT file; Regina gets the unsimplified diagram of that projection,
its crossings computed here from the coordinates, and its polynomial must be the program's.
Knots and two-component links. (Larger polygons would do as well for the program, but Regina's
own polynomial takes minutes and gigabytes past twenty crossings after its simplification.)

Run by regina-python:  homfly_simplify_regina.py QUIXORAN   (exit 77 = skipped: no Regina)
"""
import os, subprocess, sys, tempfile

try:
    import regina
except ImportError:
    print("regina-python is not available: skipped")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[0])))
from diagram_regina import parse_polynomial  # noqa: E402
from tangle_regina import link_of, read_vect  # noqa: E402

# (command lines that make the polygon, a name)
CASES = [("seed %d; random uniform %d" % (seed, beads), "%d beads, seed %d" % (beads, seed))
         for seed, beads in [(1, 30), (2, 30), (4, 30), (5, 30), (2, 25), (4, 25), (5, 25), (7, 35), (8, 35)]]
CASES += [("seed 9; random uniform 18; duplicate; translate 1 3 0.5 0.2", "two components"),
          ("seed 10; random uniform 16; duplicate; translate 1 -2 1 0.4", "two components")]


def main():
    quixoran = os.path.abspath(sys.argv[1])
    script = ["verbose = 0", "sformat = 19", "homfly legacy"]
    for k, (line, _) in enumerate(CASES):
        script += [line, "about x 0.37", "about y 0.23", "save case%d.vect" % k, "echo case %d" % k,
                   "homfly option oneline", "homfly"]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN")}
        env.update({"HOME": work, "LC_ALL": "C"})
        env.pop("DISPLAY", None)
        run = subprocess.run([quixoran, "-nographics"], input="\n".join(script) + "\n", capture_output=True,
                             text=True, cwd=work, env=env, timeout=240)
        ours = {}
        current = None
        for line in run.stdout.split("\n"):
            line = line.replace("Quixoran> ", "")
            if line.startswith("case "):
                current = int(line.split()[1])
            elif line.startswith("@") and current is not None:
                ours[current] = parse_polynomial(line.strip("@ "))
        for k, (_, name) in enumerate(CASES):
            path = os.path.join(work, "case%d.vect" % k)
            if not os.path.exists(path) or k not in ours:
                print("FAIL %s: no knot or no polynomial\n%s" % (name, run.stdout[-2000:]))
                failures += 1
                continue
            link = link_of(read_vect(path))
            raw = link.size()
            link.intelligentSimplify()
            expected = parse_polynomial(str(link.homflyLM()))
            if ours[k] != expected:
                failures += 1
                print("FAIL %s (%d crossings): %s, expected %s" % (name, raw, ours[k], expected))
            else:
                print("ok %s: %d crossings, %d components" % (name, raw, link.countComponents()))
    print("%d polygons, %d failures" % (len(CASES), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
