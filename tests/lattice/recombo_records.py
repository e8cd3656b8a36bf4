#!/usr/bin/env python3
"""The recombination record file and the edge CSV read with the csv module: the record file's
header names the range's columns, each `recombo stats write' adds one row, a row's counters add up
to its total and its histogram to the within count, and the counts match sites counted here from
the rectangle's geometry; the edge CSV lists every edge once with its ring neighbours.
Usage: recombo_records.py QUIXORAN
"""
import csv, os, subprocess, sys, tempfile

BIN = sys.argv[1]
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def run(folder, lines, options=()):
    r = subprocess.run([BIN, "-nographics", *options], input="\n".join(lines) + "\n", capture_output=True, text=True,
                       cwd=folder, env=dict(os.environ, HOME=folder, LC_ALL="C", TZ="UTC"), timeout=200)
    return r.stdout


def rows(path):
    with open(path, newline="") as f:
        return [[c.strip() for c in row] for row in csv.reader(f)]


with tempfile.TemporaryDirectory() as d:
    # An n x 1 rectangle has n - 2 direct sites: bottom edge k (k = 1 .. n-2, ring position k) and
    # the top edge above it (ring position 2n - k), 2n - 2k edges apart one way and 2k + 2 the other.
    n = 6
    walk = "E" * n + "N" + "W" * n + "S"
    ring = 2 * n + 2
    dists = [min(2 * n - 2 * k, 2 * k + 2) for k in range(1, n - 1)]
    lo, hi = 2, 5
    run(d, ["verbose = 0", "bfacf size 40", "bfacf news " + walk, "bfacf load",
            "bfacf recombo stats range %d %d" % (hi, lo), "bfacf recombo stats open rec.csv",
            "bfacf recombo stats", "bfacf recombo stats", "bfacf recombo stats write",
            "bfacf recombo stats", "bfacf recombo stats write second", "bfacf recombo stats write",
            "bfacf recombo stats close", "bfacf qxinfo edges.csv"])
    table = rows(os.path.join(d, "rec.csv"))
    check(table[0] == ["ID", "d < %d" % lo, "<= d <=", "%d < d" % hi, "total"] +
          ["d = %d" % k for k in range(lo, hi + 1)], "header %r" % table[0])
    check(len(table) == 4, "three rows after the header: %r" % table)
    check([r[0] for r in table[1:]] == ["thing 1", "second", "thing 2"], "row IDs %r" % [r[0] for r in table[1:]])
    for passes, row in zip([2, 1, 0], table[1:]):
        v = [int(x) for x in row[1:]]
        below, within, above, total, hist = v[0], v[1], v[2], v[3], v[4:]
        check(below + within + above == total, "counters add up in %r" % row)
        check(sum(hist) == within, "histogram adds up to within in %r" % row)
        check(len(hist) == hi - lo + 1, "one column per distance in %r" % row)
        want = [0] * (hi - lo + 1)
        for dist in dists:
            if lo <= dist <= hi:
                want[dist - lo] += passes
        check(hist == want, "histogram %r, expected %r" % (hist, want))
        check(below == passes * sum(1 for x in dists if x < lo), "below in %r" % row)
        check(above == passes * sum(1 for x in dists if x > hi), "above in %r" % row)

    edges = rows(os.path.join(d, "edges.csv"))
    check(edges[0] == ["ID", "component", "xstart", "ystart", "zstart", "direction", "locpool", "prev", "next",
                       "tclasp", "parsite"], "edge CSV header %r" % edges[0])
    body = edges[1:]
    check(len(body) == ring, "one row per edge: %d" % len(body))
    by_id = {int(r[0]): r for r in body}
    for r in body:
        check(int(by_id[int(r[8])][7]) == int(r[0]), "next's prev is the edge in %r" % r)
        check(r[9:] == ["-1", "-1"], "a rectangle has no partners: %r" % r)

    # Secure mode: the record file is refused through the shared opener.
    out = run(d, ["verbose = 0", "bfacf size 40", "bfacf news " + walk, "bfacf load",
                  "bfacf recombo stats open refused.csv"], ["-securely"])
    check(not os.path.exists(os.path.join(d, "refused.csv")), "no record file in secure mode")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("recombination records and edge CSV: ok")
