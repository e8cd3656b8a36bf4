#!/usr/bin/env python3
"""The knot zoo's drawn cells and zangle against Regina, which serves only as the oracle here.

Every entry "name p q" of home/basic/ConwayFractions.txt is drawn as the table zoo draws it in the
"cat" mode (the knot table file of its name, reflected when the entry is marked, or N(p/q) when
there is no file), and loaded by zangle (p/q) for the marked ones; both must have the HOMFLY-PT
polynomial of N(p/q), the mirror image of Regina's four-plat of p/q (the convention fixed by the
table's 3/1 = 3.1, see rational_regina.py). A wrong name or a wrong mark shows as a different
polynomial for every chiral knot. The links table's cells are N(p/q) in both modes (no table file
has their names), which the tangle oracle covers.

Run by regina-python:  zoo_regina.py ZOO_CELLS_PROGRAM TABLES BASIC   (exit 77 = skipped: no Regina)
"""
import os, re, subprocess, sys, tempfile

try:
    import regina  # noqa: F401
except ImportError:
    print("regina-python is not available: skipped")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[0])))
from diagram_regina import parse_polynomial  # noqa: E402
from tables_regina import four_plat, mirror_poly  # noqa: E402


def last_polynomial(text):
    lines = [l.replace("Quixoran> ", "").strip() for l in text.split("\n")]
    polys = [l for l in lines if ("L" in l or "M" in l or re.fullmatch(r"-?\d+", l)) and not l.startswith("cell")]
    return parse_polynomial(polys[-1]) if polys else None


def main():
    program, tables, basic = sys.argv[1:4]
    rows = [l.split() for l in open(os.path.join(basic, "ConwayFractions.txt")).read().split("\n")[1:] if l.strip()]
    script = ["verbose = 0"]
    for n, (name, p, q) in enumerate(rows):
        script += ["echo case %d" % (2 * n), "zoocell 0 %d" % (n + 1), "homfly"]
        if name.startswith("*"):
            script += ["echo case %d" % (2 * n + 1), "zangle (%s/%s)" % (p, q), "homfly"]
    with tempfile.TemporaryDirectory() as work:
        run = subprocess.run([program, "-nographics"], input="\n".join(script) + "\n", capture_output=True,
                             text=True, cwd=work, timeout=280,
                             env=dict(os.environ, HOME=work, QUIXORAN_PATH=tables + "|" + basic))
    chunks = re.split(r"case (\d+)\n", run.stdout)
    built = {int(chunks[k]): chunks[k + 1] for k in range(1, len(chunks) - 1, 2)}
    failures = checked = 0
    for n, (name, p, q) in enumerate(rows):
        p, q = int(p), int(q)
        want = mirror_poly(parse_polynomial(str(four_plat(p, q).homflyLM())))
        routes = [("cell", 2 * n)] + ([("zangle", 2 * n + 1)] if name.startswith("*") else [])
        for route, key in routes:
            got = last_polynomial(built.get(key, ""))
            checked += 1
            if got != want:
                failures += 1
                print("FAIL %s of %s %d/%d: HOMFLY-PT %s, N(p/q) %s" % (route, name, p, q, got, want))
    if len(rows) < 150:
        print("FAIL: only %d table entries" % len(rows))
        failures += 1
    print("%d cells and loads checked, %d failures" % (checked, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
