#!/usr/bin/env python3
"""The knot zoo's drawn cells and zangle against Regina, which serves only as the oracle here.

Every entry "name p q" of home/basic/ConwayFractions.txt is drawn as the table zoo draws it in the
"cat" mode (the knot table file of its name, reflected when the entry is marked, or N(p/q) when
there is no file), and loaded by zangle (p/q) for the marked ones; both must have the HOMFLY-PT
polynomial of N(p/q), the mirror image of Regina's four-plat of p/q (the convention fixed by the
table's 3/1 = 3.1, see rational_regina.py). A wrong name or a wrong mark shows as a different
polynomial for every chiral knot. The links table's cells (N(p/q) in both modes: no table file has
their names) are checked by the Jones polynomial taken from the HOMFLY-PT polynomial
(l = i t^-1, m = i (t^-1/2 - t^1/2)) up to a power of t^1/2, which is all that the orientation of one
component changes, while a mirror image still shows; and each must be a two-component link.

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


def jones_of_homfly(poly, components=2):
    """m^(c-1) V in s = t^(1/2), normalised to start at s^0, as (power, coefficient) pairs: the
    HOMFLY-PT polynomial of a c-component link has no power of m below 1 - c, so the product with
    m^(c-1) is a polynomial, and it differs between two links exactly when V does."""
    from math import comb
    out = {}
    for (a, b), c in poly.items():
        b += components - 1
        # l^a m^b = i^(a+b) s^(-2a) (s^-1 - s)^b
        unit = (1j ** (a + b)) * c
        for k in range(b + 1):
            power = -2 * a - (b - k) + k
            out[power] = out.get(power, 0) + unit * comb(b, k) * (-1) ** k
    terms = sorted((e, complex(round(v.real), round(v.imag))) for e, v in out.items() if abs(v) > 1e-9)
    low = terms[0][0] if terms else 0
    return tuple((e - low, v) for e, v in terms)


def check_links(program, tables, basic):
    rows = [l.split() for l in open(os.path.join(basic, "ConwayFractionsLinks.txt")).read().split("\n")[1:] if l.strip()]
    script = ["verbose = 0"]
    for n, _ in enumerate(rows):
        script += ["echo case %d" % n, "zoocell 1 %d" % (n + 1), "homfly"]
    built = run(program, tables, basic, script)
    failures = 0
    for n, (name, p, q) in enumerate(rows):
        p, q = int(p), int(q)
        plat = four_plat(p, q)
        if plat.countComponents() != 2:
            failures += 1
            print("FAIL %s %d/%d has %d components" % (name, p, q, plat.countComponents()))
        got = last_polynomial(built.get(n, ""))
        want = mirror_poly(parse_polynomial(str(plat.homflyLM())))
        if got is None or jones_of_homfly(got) != jones_of_homfly(want):
            failures += 1
            print("FAIL cell of link %s %d/%d: HOMFLY-PT %s, N(p/q) %s" % (name, p, q, got, want))
    return len(rows), failures


def run(program, tables, basic, script):
    with tempfile.TemporaryDirectory() as work:
        done = subprocess.run([program, "-nographics"], input="\n".join(script) + "\n", capture_output=True,
                              text=True, cwd=work, timeout=280,
                              env=dict(os.environ, HOME=work, QUIXORAN_PATH=tables + "|" + basic))
    chunks = re.split(r"case (\d+)\n", done.stdout)
    return {int(chunks[k]): chunks[k + 1] for k in range(1, len(chunks) - 1, 2)}


def main():
    program, tables, basic = sys.argv[1:4]
    rows = [l.split() for l in open(os.path.join(basic, "ConwayFractions.txt")).read().split("\n")[1:] if l.strip()]
    script = ["verbose = 0"]
    for n, (name, p, q) in enumerate(rows):
        script += ["echo case %d" % (2 * n), "zoocell 0 %d" % (n + 1), "homfly"]
        if name.startswith("*"):
            script += ["echo case %d" % (2 * n + 1), "zangle (%s/%s)" % (p, q), "homfly"]
    built = run(program, tables, basic, script)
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
    links, link_failures = check_links(program, tables, basic)
    checked += links
    failures += link_failures
    print("%d cells and loads checked, %d failures" % (checked, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
