#!/usr/bin/env python3
"""Writes the Velmora tool's Conway fraction tables, home/basic/ConwayFractions.txt (rational knots)
and home/basic/ConwayFractionsLinks.txt (two-bridge links to ten crossings).

Usage: make_conway_fractions.py NAMES_DUMP OUTDIR
NAMES_DUMP is the build's tests/rational_names_dump, which prints the named entries of the program's
own rational knot table ("p q crossings index star").

Knots: one line "c_i p q" per named entry, sorted by crossing number and number; the name is the
knot table file (home/tables/c_i). A leading '*' marks an entry whose file shows the mirror image of
N(p/q): the table's starred entries, as every table file has the chirality of its classical fraction
(see tests/oracle/rational_regina.py). The unknot 0_1 = N(1/1) comes first.

Generated files: run again after a change of the rational knot table.

Links: every two-bridge link p/q (p even) to ten crossings, once up to mirror image and the
equivalences q ~ q' (q q' = 1 mod p) of unoriented links, named L2b<crossings>_<k> (our names; no
table file has them, so the zoo builds N(p/q) for each).
"""
import subprocess, sys
from math import gcd


def crossings(p, q):
    total = 0
    while q:
        total += p // q
        p, q = q, p % q
    return total


def knots(dump):
    out = subprocess.run([dump], capture_output=True, text=True, check=True).stdout
    rows = sorted({tuple(int(x) for x in line.split()) for line in out.splitlines() if line.strip()},
                  key=lambda r: (r[2], r[3], r[4], r[0], r[1]))
    lines = [] if any(r[2] == 0 for r in rows) else ["0_1 1 1"]
    for p, q, c, i, star in rows:
        mirrored = bool(star)
        lines.append("%s%d_%d %d %d" % ("*" if mirrored else "", c, i, p, q))
    return lines


def links(limit=10):
    found = {}
    for p in range(2, 4000, 2):
        for q in range(1, p):
            if gcd(p, q) != 1:
                continue
            c = crossings(p, q)
            if c > limit:
                continue
            inv = pow(q, -1, p)
            key = (p, min(q, inv, p - q, p - inv))
            found.setdefault(key, c)
    ordered = sorted(found.items(), key=lambda kv: (kv[1], kv[0]))
    lines, number, last = [], 0, None
    for (p, q), c in ordered:
        number = number + 1 if c == last else 1
        last = c
        lines.append("L2b%d_%d %d %d" % (c, number, p, q))
    return lines


def write(path, lines):
    with open(path, "w") as f:
        f.write("%d\n" % len(lines))
        for line in lines:
            f.write(line + "\n")


def main():
    dump, outdir = sys.argv[1:3]
    write(outdir + "/ConwayFractions.txt", knots(dump))
    write(outdir + "/ConwayFractionsLinks.txt", links())


if __name__ == "__main__":
    main()
