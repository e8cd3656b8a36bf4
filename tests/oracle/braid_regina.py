#!/usr/bin/env python3
"""Closed braids of `braid -closed` and of `random braid` against Regina (the oracle only).

Each braid is built and closed by the program, turned slightly so that the xy projection is
generic, written with sformat=19 as a VECT file and read back as a Regina link (the projection
reader of tangle_regina.py). Known closures: aaa the trefoil (AAA its mirror image), aBaB the
figure-eight knot, abAB the unknot, aa the Hopf link, ababab the three-component torus link
T(3,3); for random braid words the printed word is read back, and the number of components must
equal the number of cycles of the braid's permutation.

Run by regina-python:  braid_regina.py QUIXORAN   (exit 77 = skipped: no Regina)
"""
import os, random, re, subprocess, sys, tempfile

try:
    import regina
except ImportError:
    print("regina-python is not available: skipped")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[0])))
from tangle_regina import read_vect, link_of, determinant  # noqa: E402


def mirror_homfly(link):
    m = regina.Link(link)
    m.reflect()
    return str(m.homflyLM())


def cycles(strings, letters):
    """Cycles of the permutation of the braid: generator k (a = 1) swaps positions k and k+1."""
    perm = list(range(strings))
    for c in letters:
        k = ord(c.lower()) - ord("a")
        perm[k], perm[k + 1] = perm[k + 1], perm[k]
    seen, count = set(), 0
    for s in range(strings):
        if s in seen:
            continue
        count += 1
        while s not in seen:
            seen.add(s)
            s = perm[s]
    return count


def run(quixoran, script, work):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN")}
    env.update({"HOME": work, "LC_ALL": "C"})
    env.pop("DISPLAY", None)
    return subprocess.run([quixoran, "-nographics"], input="\n".join(script) + "\n", capture_output=True,
                          text=True, cwd=work, env=env, timeout=240).stdout


def main():
    quixoran = os.path.abspath(sys.argv[1])
    trefoil = regina.ExampleLink.trefoilRight()
    known = [  # (word, components, expected HOMFLY-PT up to mirror or None, determinant)
        ("aaa", 1, str(trefoil.homflyLM()), 3),
        ("AAA", 1, str(trefoil.homflyLM()), 3),
        ("aBaB", 1, str(regina.ExampleLink.figureEight().homflyLM()), 5),
        ("abAB", 1, str(regina.ExampleLink.unknot().homflyLM()), 1),
        ("aa", 2, None, 2),
        ("ababab", 3, None, 4),
        # The closing turn is a quarter turn whatever the angle unit of the rotation commands.
        ("about inunits 1r;braid -closed aBaB;about inunits 1d", 1,
         str(regina.ExampleLink.figureEight().homflyLM()), 5),
    ]
    seeds = list(range(1, 13))
    script = ["verbose = 0", "sformat = 19", "braid -closed"]
    for k, (word, _, _, _) in enumerate(known):
        script += [word if ";" in word else "braid -closed " + word, "about x 0.37", "about y 0.23", "save known%d.vect" % k]
    for s in seeds:
        script += ["seed %d" % s, "echo \" *** word %d\"" % s, "random braid", "about x 0.37", "about y 0.23",
                   "save random%d.vect" % s]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        out = run(quixoran, script, work)
        lines = [l.replace("Quixoran> ", "").strip() for l in out.split("\n")]
        homfly = {}
        for k, (word, comps, expected, det) in enumerate(known):
            path = os.path.join(work, "known%d.vect" % k)
            if not os.path.exists(path):
                print("FAIL %s: no knot written" % word)
                failures += 1
                continue
            vect = read_vect(path)
            problems = []
            if any(not closed for _, closed in vect):
                problems.append("an open component")
            link = link_of(vect)
            if len(vect) != comps:
                problems.append("%d components, expected %d" % (len(vect), comps))
            if expected and str(link.homflyLM()) != expected and mirror_homfly(link) != expected:
                problems.append("HOMFLY-PT %s, expected %s up to mirror" % (link.homflyLM(), expected))
            if determinant(link) != det:
                problems.append("determinant %d, expected %d" % (determinant(link), det))
            homfly[word] = str(link.homflyLM())
            if problems:
                failures += 1
                print("FAIL braid -closed %s: %s" % (word, "; ".join(problems)))
        if "aaa" in homfly and "AAA" in homfly and homfly["aaa"] == homfly["AAA"]:
            failures += 1
            print("FAIL aaa and AAA give the same trefoil, not mirror images")
        for s in seeds:
            try:
                at = lines.index("*** word %d" % s)
            except ValueError:
                at = -1
            m = re.fullmatch(r"braid -str (\d+) ([a-zA-Z ]+)", lines[at + 1]) if at >= 0 else None
            path = os.path.join(work, "random%d.vect" % s)
            if not m or not os.path.exists(path):
                print("FAIL random braid after seed %d: no word or no knot" % s)
                failures += 1
                continue
            strings, letters = int(m.group(1)), m.group(2).replace(" ", "")
            vect = read_vect(path)
            link = link_of(vect)
            want = cycles(strings, letters)
            if len(vect) != want or link.countComponents() != want or any(not c for _, c in vect):
                failures += 1
                print("FAIL random braid %s on %d strings: %d components, %d cycles" %
                      (letters, strings, len(vect), want))
    print("%d closed braids, %d failures" % (len(known) + len(seeds), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
