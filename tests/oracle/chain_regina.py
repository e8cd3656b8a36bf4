#!/usr/bin/env python3
"""Chains against Regina, which serves only as the oracle here.

Each `chain` is turned slightly (so that the xy projection is generic) and written as a VECT file;
the crossings of the projection, over and under decided by z, give Regina links. Every ring must
be an unknot (HOMFLY-PT of the unknot), each ring must link each of its two neighbours once
(|lk| = 1) and no other ring (lk = 0).

Run by regina-python:  chain_regina.py QUIXORAN   (exit 77 = skipped: no Regina)
"""
import os, subprocess, sys, tempfile

try:
    import regina
except ImportError:
    print("regina-python is not available: skipped")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[0])))
from tangle_regina import link_of, read_vect  # noqa: E402

# (command line, number of rings). Four rings are left out: with the default d-chain the two
# opposite rings lie in one plane and overlap, so they meet in space.
CASES = [("chain", 12), ("chain 5", 5), ("chain 6 9", 6), ("chain 7 12", 7), ("chain 8 10 2", 8),
         ("chain 5 16 1 30", 5), ("chain 9 11 3", 9)]


def main():
    quixoran = os.path.abspath(sys.argv[1])
    script = ["verbose = 0", "sformat = 19"]
    for k, (line, _) in enumerate(CASES):
        script += [line, "about x 0.37", "about y 0.23", "save case%d.vect" % k]
    unknot = str(regina.Link(1).homflyLM())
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
        for k, (line, n) in enumerate(CASES):
            path = os.path.join(work, "case%d.vect" % k)
            if not os.path.exists(path):
                print("FAIL %s: no knot written" % line)
                failures += 1
                continue
            comps = read_vect(path)
            problems = []
            if len(comps) != n:
                problems.append("%d rings, expected %d" % (len(comps), n))
            else:
              try:
                for i in range(n):
                    if str(link_of([comps[i]]).homflyLM()) != unknot:
                        problems.append("ring %d is knotted" % i)
                    for j in range(i + 1, n):
                        lk = abs(link_of([comps[i], comps[j]]).linking())
                        want = 1 if (j - i) % n in (1, n - 1) else 0
                        if lk != want:
                            problems.append("rings %d and %d: |lk| %d, expected %d" % (i, j, lk, want))
              except ValueError as e:
                problems.append(str(e))
            if problems:
                failures += 1
                print("FAIL %s: %s" % (line, "; ".join(problems[:6])))
    print("%d chain cases, %d failures" % (len(CASES), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
