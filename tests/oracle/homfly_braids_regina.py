#!/usr/bin/env python3
"""HOMFLY-PT of closed braids and random polygons: the program (which simplifies the diagram before
the HOMFLY-PT program sees it) against the same program on the raw crossings and against Regina.

Seeded random braid words on 2 to 6 strands (knots, connected sums made of two words joined by one
generator, split links made of two words on separate strands, and links of many components), some
refined to hundreds or thousands of beads, and random polygons. For each, the program writes the
raw crossings of the xy projection (`homfly FILE`, which still prints the polynomial of the
simplified diagram); the HOMFLY-PT program run on that raw file, and Regina on the projection of the
saved VECT file, must give the program's polynomial. A refined closure must give its unrefined
word's polynomial (the same knot, too many beads for the projection reader here). A build with the
tests checks every simplification move for planarity and aborts when one fails. The words of the
four closures once simplified into codes of no plane diagram lead every shard's list.

Run by regina-python:  homfly_braids_regina.py QUIXORAN HOMFLY SHARD SHARDS  (exit 77 = skipped)
"""
import os, random, subprocess, sys, tempfile

try:
    import regina
except ImportError:
    print("regina-python is not available: skipped")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[0])))
from diagram_regina import parse_polynomial  # noqa: E402
from tangle_regina import link_of, read_vect  # noqa: E402

REPORTED = ["AAABBB", "dDbaacCBaaa", "dBBdBBdCCDd", "cABbcAAbcAaB", "AAABaBCdCd"]


def random_word(rng, strands, length):
    return "".join(rng.choice("abcdef"[:strands - 1] + "ABCDEF"[:strands - 1]) for _ in range(length))


def shifted(word, by):
    return "".join(chr(ord(c) + by) for c in word)


def cases(shard, shards):
    """(name, command lines that build it, word whose polynomial it must have or None)."""
    rng = random.Random(1091 + shard)
    out = []
    for word in REPORTED:
        out.append(("reported %s" % word, ["braid -closed " + word], None))
        out.append(("reported %s at 600 beads" % word, ["braid -closed " + word, "refine nbeads 600"], word))
    for k in range(64):
        kind = k % 4
        if kind == 0:  # any word: knots and links
            word = random_word(rng, rng.randint(2, 6), rng.randint(3, 13))
        elif kind == 1:  # a connected sum: two words joined by one generator
            left = random_word(rng, 3, rng.randint(3, 6))
            word = left + rng.choice("cC") + shifted(random_word(rng, 3, rng.randint(3, 6)), 3)
        elif kind == 2:  # a split link: two words on strands that never meet
            word = random_word(rng, 3, rng.randint(3, 6)) + shifted(random_word(rng, 3, rng.randint(3, 6)), 3)
        else:  # many components: pure-ish words of squares
            word = "".join(rng.choice(["aa", "AA", "bb", "BB", "cc", "CC", "ab", "BA"]) for _ in range(rng.randint(2, 5)))
        out.append((word, ["braid -closed " + word], None))
        if k % 8 < 2:
            beads = 300 + 700 * (k % 3)
            out.append(("%s at %d beads" % (word, beads), ["braid -closed " + word, "refine nbeads %d" % beads], word))
    for k in range(6):
        seed = 100 * shard + k
        out.append(("random polygon seed %d" % seed, ["seed %d" % seed, "random uniform %d" % rng.randint(22, 32)], None))
    return out


def run_program(quixoran, script, work):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN")}
    env.update({"HOME": work, "LC_ALL": "C"})
    env.pop("DISPLAY", None)
    return subprocess.run([quixoran, "-nographics"], input="\n".join(script) + "\n", capture_output=True,
                          text=True, cwd=work, env=env, timeout=280)


def helper_polynomial(homfly, path):
    run = subprocess.run([homfly, path], capture_output=True, text=True, timeout=60)
    lines = run.stdout.split("\n")
    if run.returncode != 0 or not lines[0].startswith("The poly"):
        return None
    return parse_polynomial(" ".join(lines[1:]).strip())


def main():
    quixoran, homfly = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    shard, shards = int(sys.argv[3]), int(sys.argv[4])
    if not os.access(homfly, os.X_OK):
        print("the HOMFLY-PT program was not built: skipped")
        return 77
    todo = cases(shard, shards)
    # The settings need a knot to act on.
    script = ["verbose = 0", "sformat = 19", "braid -closed aaa", "homfly legacy", "homfly option oneline"]
    for k, (_, lines, _) in enumerate(todo):
        script += lines + ["about x 0.37", "about y 0.23", "save case%d.vect" % k, "echo case %d" % k,
                           "homfly raw%d.txt" % k]
    failures = 0
    by_word = {}
    with tempfile.TemporaryDirectory() as work:
        run = run_program(quixoran, script, work)
        if run.returncode != 0:
            print("FAIL the program ended with status %d\n%s" % (run.returncode, run.stderr[-2000:]))
            return 1
        ours, current = {}, None
        for line in run.stdout.split("\n"):
            line = line.replace("Quixoran> ", "")
            if line.startswith("case "):
                current = int(line.split()[1])
            elif line.startswith("@") and current is not None:
                ours[current] = parse_polynomial(line.strip("@ "))
        counts = {}
        for k, (name, lines, same_as) in enumerate(todo):
            vect = os.path.join(work, "case%d.vect" % k)
            raw = os.path.join(work, "raw%d.txt" % k)
            if k not in ours or not os.path.exists(raw):
                failures += 1
                print("FAIL %s: no polynomial or no crossing file" % name)
                continue
            problems = []
            helper = helper_polynomial(homfly, raw)
            if helper != ours[k]:
                problems.append("the HOMFLY-PT program on the raw crossings gives %s" % helper)
            if same_as is None:
                comps = read_vect(vect)
                link = link_of(comps)
                link.intelligentSimplify()
                expected = parse_polynomial(str(link.homflyLM()))
                if name.startswith("reported "):
                    by_word[name.split()[1]] = expected
                elif not name.startswith("random"):
                    by_word[name] = expected
                counts[len(comps)] = counts.get(len(comps), 0) + 1
            else:
                expected = by_word.get(same_as)
            if expected is None or ours[k] != expected:
                problems.append("Regina gives %s" % expected)
            if problems:
                failures += 1
                print("FAIL %s: the program gives %s; %s" % (name, ours[k], "; ".join(problems)))
        print("shard %d of %d: %d diagrams (components: %s), %d failures" % (
            shard + 1, shards, len(todo), ", ".join("%d x %d" % (n, c) for c, n in sorted(counts.items())), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
