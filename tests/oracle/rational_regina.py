#!/usr/bin/env python3
"""The names of the rational knot table against Regina, which serves only as the oracle here.

For each named entry p/q of the table (crossing number c, number i, a star for the mirror image)
with a knot table file c.i, the four-plat of p/q must have the HOMFLY-PT polynomial of table entry
c.i, or of its mirror image when the entry is starred. Which of a four-plat and its mirror image is
"p/q" is a convention: the table's example 3/1 = 3.1 fixes it (the table file 3.1 is the trefoil
of the closed braid s1^3), which is the mirror of the plat drawn by tables_regina.four_plat; once
fixed it must hold for every entry, chiral ones included (8_13 = 29/18 and 10_27 = 71/50 too, whose
published braids show the other chirality and are mirrored in the table). And the knot the program builds with
`tangle (p/q)` must have the four-plat's own HOMFLY-PT (so "tangle (p/q)" and "load c.i;refl z"
name one knot), and the id command must name it c.i, or c.i* when the entry is starred: its table
home/resource/poly.txt has the same convention, and every key of that table is a polynomial.

Run by regina-python:  rational_regina.py QUIXORAN NAMES_DUMP TABLES   (exit 77 = skipped: no Regina)
"""
import os, re, subprocess, sys

try:
    import regina  # noqa: F401
except ImportError:
    print("regina-python is not available: skipped")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[0])))
from diagram_regina import parse_polynomial  # noqa: E402
from tables_regina import four_plat, mirror_poly, read_entries, run_program  # noqa: E402



def main():
    quixoran, dump, tables = sys.argv[1:4]
    names = [tuple(int(x) for x in line.split()) for line in subprocess.run(
        [dump], capture_output=True, text=True, check=True).stdout.split("\n") if line.strip()]
    entries = {name: link for name, comps, link in read_entries(tables) if comps == 1}
    checked = [(p, q, c, i, star) for p, q, c, i, star in names if "%d_%d" % (c, i) in entries]
    failures = 0
    # Every knot of the classical part up to ten crossings with a rational fraction has a name.
    if len([n for n in checked if n[2] <= 10]) < 150:
        print("FAIL: only %d named entries have table files" % len(checked))
        failures += 1
    script = ["verbose = 0"]
    for n, (p, q, _, _, _) in enumerate(checked):
        script += ["echo case %d" % n, "unknot", "tangle (%d/%d)" % (p, q), "homfly", "id"]
    built = run_program(quixoran, tables, script)
    for n, (p, q, c, i, star) in enumerate(checked):
        want = parse_polynomial(str(entries["%d_%d" % (c, i)].homflyLM()))
        if star:
            want = mirror_poly(want)
        plat = mirror_poly(parse_polynomial(str(four_plat(p, q).homflyLM())))
        if plat != want:
            failures += 1
            print("FAIL %d/%d named %d.%d%s: four-plat HOMFLY-PT %s, table %s" % (p, q, c, i, "*" if star else "", plat, want))
        lines = [l.replace("Quixoran> ", "").strip() for l in built.get(n, "").split("\n")]
        named = [l[len("knot is "):].split(" or ") for l in lines if l.startswith("knot is ")]
        if not named or "%d.%d%s" % (c, i, "*" if star else "") not in named[-1]:
            failures += 1
            print("FAIL id after tangle (%d/%d): %s, expected %d.%d%s" % (p, q, named, c, i, "*" if star else ""))
        lines = [l for l in lines if not l.startswith("knot is ")]
        polys = [l for l in lines if "L" in l or "M" in l or re.fullmatch(r"-?\d+", l)]
        got = parse_polynomial(polys[-1]) if polys else None
        if got != plat:
            failures += 1
            print("FAIL tangle (%d/%d): HOMFLY-PT %s, four-plat %s" % (p, q, polys[-1:], plat))
    poly_table = os.path.join(os.path.dirname(os.path.abspath(tables)), "resource", "poly.txt")
    for number, line in enumerate(open(poly_table).read().split("\n")[:-1], 1):
        key = line.split("|")[0]
        if not re.fullmatch(r"[-+ 0-9LM^]+", key) or not parse_polynomial(key):
            failures += 1
            print("FAIL poly.txt line %d: key `%s' is no polynomial" % (number, key))
    print("%d named entries checked, %d failures" % (len(checked), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
