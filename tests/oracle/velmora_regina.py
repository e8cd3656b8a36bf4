#!/usr/bin/env python3
"""Solutions of the Velmora tangle solver against Regina, which serves only as the oracle here.

For each problem the in-process solver runs (tsolver legacy 0; tsolver A B Z V with the tool's
fractions set by its Velmora-R flags through the four-numbers command), and every solution shown is
checked two ways: each rational equation "N(a/b + c/d) = N(e/f)" of the script holds by Regina's
Tangle.add and numClosure (HOMFLY-PT for knots, which also fixes the chirality; determinant and
component count for links), and the four stored views, written as VECT files, are N(A/B) (.ul,
.ur) and N(Z/V) (.ll, .lr), embedded: no two segments that share no bead closer than a small
fraction of the tube (a sweep of crossing changes from the unknot to every two-bridge knot N(Z/V)
with Z below 24 adds to the problems).

Run by regina-python:  velmora_regina.py QUIXORAN   (exit 77 = skipped: no Regina)
"""
import math, os, re, subprocess, sys, tempfile

try:
    import regina
except ImportError:
    print("regina-python is not available: skipped")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[0])))
from tangle_regina import read_vect, link_of, determinant, min_gap  # noqa: E402

# Crossing changes from and between two-bridge knots (the Velmora-X edition of the command).
PROBLEMS = [(1, 1, 3, 1), (1, 1, 5, 2), (1, 1, 7, 3), (1, 1, 9, 2), (1, 1, 11, 2), (3, 1, 5, 2), (1, 1, 13, 5),
            (5, 2, 7, 2)]
PROBLEMS += [(1, 1, Z, V) for Z in range(3, 24, 2) for V in range(1, Z // 2 + 1)
             if math.gcd(Z, V) == 1 and (1, 1, Z, V) not in PROBLEMS]
MIN_GAP = 0.03  # as for the calculator's strings: far below the tube, above strands that meet
MEMBER = re.compile(r'^tsolver annote "N\((-?\d+)/(-?\d+) \+ (-?\d+)/(-?\d+)\) = N\((-?\d+)/(-?\d+)\)"$')


def same_type(ours, expected, numerator):
    if ours.countComponents() != expected.countComponents():
        return "%d components, expected %d" % (ours.countComponents(), expected.countComponents())
    if ours.countComponents() == 1 and str(ours.homflyLM()) != str(expected.homflyLM()):
        return "HOMFLY-PT %s, expected %s" % (ours.homflyLM(), expected.homflyLM())
    if determinant(ours) != abs(numerator):
        return "determinant %d, expected %d" % (determinant(ours), abs(numerator))
    return None


def main():
    quixoran = os.path.abspath(sys.argv[1])
    script = ["verbose = 0", "sformat = 19", "tsolver legacy 0"]
    for k, (A, B, Z, V) in enumerate(PROBLEMS):
        script += ["tsolver %d %d %d %d" % (A, B, Z, V), "tsolver last"]
        for view in ("ul", "ur", "ll", "lr"):
            script += ["tsolver get " + view, "about x 0.37", "about y 0.23", "save p%d%s.vect" % (k, view)]
        script += ["echo velmora-problem-end"]
    failures = checked = 0
    with tempfile.TemporaryDirectory() as work:
        env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN")}
        env.update({"HOME": work, "LC_ALL": "C"})
        env.pop("DISPLAY", None)
        run = subprocess.run([quixoran, "-nographics"], input="\n".join(script) + "\n", capture_output=True,
                             text=True, cwd=work, env=env, timeout=240)
        for line in run.stdout.split("\n"):
            m = MEMBER.match(line.replace("Quixoran> ", ""))
            if not m:
                continue
            a, b, c, d, e, f = (int(x) for x in m.groups())
            t = regina.Tangle(a, b)
            t.add(regina.Tangle(c, d))
            problem = same_type(t.numClosure(), regina.Tangle(e, f).numClosure(), e)
            checked += 1
            if problem:
                failures += 1
                print("FAIL %s: %s" % (line, problem))
        # Only a problem whose script showed a solution has views of its own (an error screen
        # leaves the last display's knots).
        segments = run.stdout.split("velmora-problem-end")
        shown = [k < len(segments) and "tsolver new" in segments[k] for k in range(len(PROBLEMS))]
        if not any(shown):
            print("FAIL no solution shown at all")
            failures += 1
        for k, (A, B, Z, V) in enumerate(PROBLEMS):
            if not shown[k]:
                continue
            for view in ("ul", "ur", "ll", "lr"):
                p, q = (A, B) if view in ("ul", "ur") else (Z, V)
                path = os.path.join(work, "p%d%s.vect" % (k, view))
                if not os.path.exists(path):
                    print("FAIL N(%d/%d) -> N(%d/%d) .%s: no knot written" % (A, B, Z, V, view))
                    failures += 1
                    continue
                comps = read_vect(path)
                gap, where = min_gap(comps)
                if gap < MIN_GAP:
                    failures += 1
                    print("FAIL N(%d/%d) -> N(%d/%d) .%s: segments %s and %s are %.3g apart" %
                          (A, B, Z, V, view, where[0], where[1], gap))
                    continue
                problem = same_type(link_of(comps), regina.Tangle(p, q).numClosure(), p)
                checked += 1
                if problem:
                    failures += 1
                    print("FAIL N(%d/%d) -> N(%d/%d) .%s is not N(%d/%d): %s" % (A, B, Z, V, view, p, q, problem))
    print("%d checks, %d failures" % (checked, failures))
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
