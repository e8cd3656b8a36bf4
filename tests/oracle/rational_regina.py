#!/usr/bin/env python3
"""The names of the rational knot table against Regina, which serves only as the oracle here.

For each named entry p/q of the table (crossing number c, number i, a star for the mirror image)
with a knot table file c.i, the four-plat of p/q must have the HOMFLY-PT polynomial of table entry
c.i, or of its mirror image when the entry is starred. Which of a four-plat and its mirror image is
"p/q" is a convention: the table's example 3/1 = 3.1 fixes it (the table file 3.1 is the trefoil
of the closed braid s1^3), which is the mirror of the plat drawn by tables_regina.four_plat; once
fixed it must hold for every entry, chiral ones included, but two: the table files of 8_13 and 10_27
(the published braids) are the mirror images of the classical fractions 29/18 and 71/50, so there
the unstarred name goes with the file's mirror image. And the knot the program builds with
`tangle (p/q)` must have the four-plat's own HOMFLY-PT (so "tangle (p/q)" and "load c.i;refl z"
name one knot).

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


# Knots whose table file shows the mirror image of the chirality the classical fraction names.
MIRRORED_FILES = {(8, 13), (10, 27)}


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
        script += ["echo case %d" % n, "unknot", "tangle (%d/%d)" % (p, q), "homfly"]
    built = run_program(quixoran, tables, script)
    for n, (p, q, c, i, star) in enumerate(checked):
        want = parse_polynomial(str(entries["%d_%d" % (c, i)].homflyLM()))
        if star != ((c, i) in MIRRORED_FILES):
            want = mirror_poly(want)
        plat = mirror_poly(parse_polynomial(str(four_plat(p, q).homflyLM())))
        if plat != want:
            failures += 1
            print("FAIL %d/%d named %d.%d%s: four-plat HOMFLY-PT %s, table %s" % (p, q, c, i, "*" if star else "", plat, want))
        lines = [l.replace("Quixoran> ", "").strip() for l in built.get(n, "").split("\n")]
        polys = [l for l in lines if "L" in l or "M" in l or re.fullmatch(r"-?\d+", l)]
        got = parse_polynomial(polys[-1]) if polys else None
        if got != plat:
            failures += 1
            print("FAIL tangle (%d/%d): HOMFLY-PT %s, four-plat %s" % (p, q, polys[-1:], plat))
    print("%d named entries checked, %d failures" % (len(checked), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
