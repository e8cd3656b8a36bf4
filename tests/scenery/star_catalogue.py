#!/usr/bin/env python3
"""The `star` listing against catalogue files in the BSC5 layout written here with struct (Debian
ships no copy of the catalogue): magnitude limits, class letters (lower case never listed), a
positive header count, a file shorter than its header says, the most negative count, a missing
file, and the 19 test lines.

Usage: star_catalogue.py QUIXORAN
"""
import math, os, struct, subprocess, sys, tempfile

STARS = [  # number, ra, dec, class, magnitude x 100
    (1, 0.25, 0.5, b"A", 150),
    (2, 1.0, -0.25, b"B", 400),
    (3, 2.0, 1.0, b"K", -50),
    (4, 3.0, 0.0, b"a", 100),
    (5, 4.5, -1.0, b"M", 250),
    (6, 5.0, 0.125, b"?", 10),
]


def catalogue(count_word, stars):
    data = struct.pack("<7i", 0, 1, count_word, 0, 0, 0, 0)
    for number, ra, dec, cls, mag in stars:
        data += struct.pack("<fddcchff", number, ra, dec, cls, b"0", mag, 0.0, 0.0)
    return data


def listing(quixoran, work, data, command):
    if data is None:
        if os.path.exists(os.path.join(work, "BSC5.bin")):
            os.remove(os.path.join(work, "BSC5.bin"))
    else:
        with open(os.path.join(work, "BSC5.bin"), "wb") as f:
            f.write(data)
    p = subprocess.run([quixoran, "-nographics"], input=command + "\n", capture_output=True, text=True, cwd=work,
                       timeout=60, env=dict(os.environ, HOME=work))
    lines = [l.replace("Quixoran> ", "").strip() for l in p.stdout.split("\n")]
    return [l for l in lines if l and not l.startswith("Quixoran") and not l.startswith("Exiting")]


def expected(limit, stars):
    return ["%.0f %f %f %.2f %s" % (n, ra, dec, m / 100, c.decode()) for n, ra, dec, c, m in stars
            if m / 100 < limit and b"A" <= c <= b"Z"]


def main():
    quixoran = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        cases = [
            ("limit 3", catalogue(-len(STARS), STARS), "star 3", expected(3, STARS)),
            ("limit 0", catalogue(-len(STARS), STARS), "star 0", expected(0, STARS)),
            ("positive count", catalogue(len(STARS), STARS), "star 9", []),
            ("shorter than its header", catalogue(-10, STARS[:3]), "star 9", expected(9, STARS[:3])),
            ("most negative count", catalogue(-2 ** 31, STARS[:2]), "star 9", expected(9, STARS[:2])),
            ("truncated entry", catalogue(-3, STARS[:3])[:-5], "star 9", expected(9, STARS[:2])),
            ("missing file", None, "star 3", ["*** can't open the star catalogue `BSC5.bin' (looked for on the read path)"]),
            ("test lines", None, "star test",
             ["0 %.1f 0.0 3.00" % (k * 5 * math.pi / 180) for k in range(19)]),
        ]
        for name, data, command, want in cases:
            got = listing(quixoran, work, data, command)
            if got != want:
                failures += 1
                print("FAIL %s:\n  got  %s\n  want %s" % (name, got, want))
    print("%d star cases, %d failures" % (len(cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
