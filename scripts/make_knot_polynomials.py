#!/usr/bin/env python3
"""Makes home/resource/poly.txt, the table the id command looks knots and links up in: each line is
a HOMFLY-PT polynomial as the homfly command prints it (single blanks between words, as the id script
joins them), then the names that have it.

- Every entry of the knot table, and its mirror image (reflect z, marked '*') where that differs.
- Links in every orientation of their components: component 0 keeps its direction and each set of
  the others is reversed (revbeads); a name says which components of the table file were reversed,
  e.g. "4.2.1 (component 1 reversed)", unless the table's own orientation has the same polynomial.
- A chiral knot whose HOMFLY-PT equals its mirror image's is named once, "(chirality not decided)",
  never with '*'. Chirality is that of the published table (the amphichiral knots below).
- A connected sum of table knots whose HOMFLY-PT (the product) equals a table knot's is named beside
  it, e.g. "5.2 # 4.1": the polynomial does not decide between them.

Every polynomial of a link orientation, every mirror coincidence and every connected sum named is
checked against Regina on the program's own geometry (the projection of the saved VECT file).

    regina-python scripts/make_knot_polynomials.py BUILD/quixoran
"""
import itertools, os, re, subprocess, sys, tempfile

here = os.path.dirname(os.path.abspath(sys.argv[0]))
out_path = os.path.join(here, "..", "home", "resource", "poly.txt")
sys.path.insert(0, os.path.join(here, "..", "tests", "oracle"))

import regina  # noqa: E402
from diagram_regina import parse_polynomial  # noqa: E402
from tangle_regina import link_of, read_vect  # noqa: E402

# The amphichiral prime knots to ten crossings (the symmetry types of the Rolfsen table).
AMPHICHIRAL = {"0.1", "4.1", "6.3", "8.3", "8.9", "8.12", "8.17", "8.18", "10.17", "10.33", "10.37", "10.43",
               "10.45", "10.79", "10.81", "10.88", "10.99", "10.109", "10.115", "10.118", "10.123"}
ENTRIES = 384


def run(quixoran, script, work):
    out = subprocess.run([quixoran, "-nographics"], input="\n".join(script + ["echo end of entries"]) + "\n",
                         capture_output=True, text=True, cwd=work, env=dict(os.environ, HOME=work), timeout=3000).stdout
    out = out.replace("Quixoran> ", "")
    if "\nend of entries\n" not in out:
        sys.exit("the program stopped before the last entry")
    return out.split("\nend of entries\n", 1)[0] + "\n"


def poly_text(text):
    lines = [l.strip() for l in text.split("\n") if l.strip() and not l.startswith(" ***")]
    return " ".join(" ".join(lines).split())


def key_of(poly):
    return frozenset(poly.items())


def multiply(a, b):
    out = {}
    for (la, ma), ca in a.items():
        for (lb, mb), cb in b.items():
            k = (la + lb, ma + mb)
            out[k] = out.get(k, 0) + ca * cb
    return {k: v for k, v in out.items() if v}


def regina_homfly(path, mirror=False):
    link = link_of(read_vect(path))
    if mirror:
        link.reflect()
    link.intelligentSimplify()
    return parse_polynomial(str(link.homflyLM()))


def main():
    quixoran = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        # Names and component counts.
        script = ["sformat = 19"]
        for i in range(1, ENTRIES + 1):
            script += ["echo entry %d" % i, "knot number %d" % i, "info"]
        names, comps = {}, {}
        out = run(quixoran, script, work)
        parts = re.split(r"^entry (\d+)\n", out, flags=re.M)
        for i, chunk in zip(parts[1::2], parts[2::2]):
            loaded = re.search(r"(?:knot|link) loaded from `([^']+)'", chunk)
            count = re.search(r"^ *(\d+) components?,", chunk, flags=re.M)
            if loaded and count:
                names[int(i)] = os.path.basename(loaded.group(1))
                comps[int(i)] = int(count.group(1))
        # Every orientation (the sets of reversed components from 1 up), plain and mirror.
        script = ["sformat = 19"]
        jobs = []
        for i in sorted(names):
            n = comps[i]
            subsets = [s for size in range(n) for s in itertools.combinations(range(1, n), size)]
            for s in subsets:
                for mirror in (False, True):
                    tag = "%d_%s_%d" % (i, "-".join(map(str, s)) or "o", mirror)
                    jobs.append((tag, i, s, mirror))
                    script += ["knot number %d" % i] + ["revbeads %d" % k for k in s]
                    if mirror:
                        script.append("reflect z")
                    if n > 1 or s == ():
                        script.append("save %s.vect" % tag)
                    script += ["echo job %s" % tag, "homfly", "echo end of job"]
        out = run(quixoran, script, work)
        parts = re.split(r"^job (\S+)\n", out, flags=re.M)
        polys = {tag: poly_text(text.split("end of job\n", 1)[0]) for tag, text in zip(parts[1::2], parts[2::2])}
        table, order, knot_keys = {}, [], set()

        def add(key, label, base):
            if not key:
                return
            if key not in table:
                table[key] = []
                order.append(key)
            # One name a link and chirality: the orientation with the fewest reversals.
            if all(b != base for _, b in table[key]):
                table[key].append((label, base))

        for tag, i, s, mirror in jobs:
            name, n = names[i], comps[i]
            p = polys.get(tag, "")
            other = polys.get(tag[:-1] + ("0" if mirror else "1"), "")
            symmetric = p == other
            if n > 1:
                path = os.path.join(work, tag + ".vect")
                if parse_polynomial(p) != regina_homfly(path):
                    failures.append("%s: the program gives %s, Regina %s" % (tag, p, regina_homfly(path)))
            if mirror and symmetric:
                continue
            suffix = "" if not s else " (component%s %s reversed)" % ("s" if len(s) > 1 else "", " ".join(map(str, s)))
            if n == 1 and symmetric and name not in AMPHICHIRAL:
                # The same polynomial as the mirror image: checked with Regina, named without a star.
                path = os.path.join(work, tag + ".vect")
                if regina_homfly(path) != regina_homfly(path, mirror=True):
                    failures.append("%s: Regina separates the mirror images" % name)
                add(p, name + " (chirality not decided)", (name, "?"))
                knot_keys.add(p)
                continue
            star = "*" if mirror else ""
            add(p, name + star + suffix, (name, star))
            if n == 1:
                knot_keys.add(p)

        # Connected sums of two or three prime knots that share a table knot's polynomial.
        knots = {}
        for tag, i, s, mirror in jobs:
            if comps[i] == 1 and names[i] != "0.1" and polys.get(tag):
                knots[(names[i], mirror)] = (parse_polynomial(polys[tag]), tag)
        table_knots = {key_of(parse_polynomial(k)): k for k in order if k in knot_keys}
        crossings = lambda name: int(name.split(".")[0])
        prime = sorted(knots)
        for size, cap in ((2, 14), (3, 12)):
            for combo in itertools.combinations_with_replacement(prime, size):
                if sum(crossings(n) for n, _ in combo) > cap:
                    continue
                product = {(0, 0): 1}
                for c in combo:
                    product = multiply(product, knots[c][0])
                key = table_knots.get(key_of(product))
                if key is None:
                    continue
                label = " # ".join(n + ("*" if m and knots[(n, True)][0] != knots[(n, False)][0] else "")
                                   for n, m in combo)
                # Regina: the sum made of the program's own knots against the table knot itself.
                summed = None
                for n, m in combo:
                    link = link_of(read_vect(os.path.join(work, knots[(n, False)][1] + ".vect")))
                    if m:
                        link.reflect()
                    if summed is None:
                        summed = link
                    else:
                        summed.composeWith(link)
                summed.intelligentSimplify()
                if parse_polynomial(str(summed.homflyLM())) != parse_polynomial(key):
                    failures.append("%s: Regina's sum does not have %s" % (label, key))
                add(key, label, (label, "#"))
    if failures:
        sys.exit("not written:\n" + "\n".join(failures))
    with open(out_path, "w") as f:
        for key in order:
            f.write("%s|%s\n" % (key, ",".join(label for label, _ in table[key])))
    print("%d polynomials written to %s" % (len(order), out_path))


if __name__ == "__main__":
    main()
