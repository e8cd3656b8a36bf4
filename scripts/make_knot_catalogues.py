#!/usr/bin/env python3
"""Makes the decorative knot collections of home/tables/ with the program's own constructors (run
once; the files are committed): the numbered catalogues c3..c8 and d3..d8, the special collection
(SpecialCollection.txt and sc/) and the newcd catalogue (newcd/Manifest.txt and its files).

  cN/K.k   torus knots and links T(N, q) with q = 2 + K mod 9, the tube's core radius and
           thickness stepping with K / 9;
  dN/K.k   Lissajous knots: frequencies (a, b, 2N + 1), pairwise coprime, 2 <= a < b <= N + 6,
           taken in turn (K mod their number), with phases stepping with K;
  sc/      a dozen torus and Lissajous knots, one file each, listed in SpecialCollection.txt;
  newcd/   ten Lissajous knots, listed in newcd/Manifest.txt.
The counts of files are fixed by the program (knot cd picks among them).

Usage: make_knot_catalogues.py QUIXORAN
"""
import math, os, subprocess, sys, tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLES = os.path.join(ROOT, "home", "tables")
COUNTS = {"c": [160, 162, 160, 134, 160, 63], "d": [160, 160, 160, 160, 160, 64]}
BEADS = 120
FIT = "fitto mindist 2"  # as the table files: clear of the default tube radius


def torus_line(n, k):
    q = 2 + k % 9
    step = k // 9
    return "torus %d %d %d %.2f %.2f" % (n, q, BEADS, 6.0 + (step % 6), 1.5 + 0.2 * (step // 6))


def coprime_triples(n):
    c = 2 * n + 1
    return [(a, b, c) for a in range(2, n + 6) for b in range(a + 1, n + 7)
            if math.gcd(a, b) == 1 and math.gcd(a, c) == 1 and math.gcd(b, c) == 1]


def lissajous_line(n, k):
    triples = coprime_triples(n)
    nx, ny, nz = triples[k % len(triples)]
    return "lissa %d %d %d %.3f %.3f %d" % (nx, ny, nz, 0.1 + 0.013 * k, 0.7 + 0.007 * k, BEADS + 8 * (nx + ny + nz))


def run(quixoran, lines):
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([quixoran, "-nographics"], input="\n".join(["verbose = 0"] + lines) + "\n",
                       capture_output=True, text=True, cwd=work, timeout=600, env=dict(os.environ, HOME=work))


def catalogue(quixoran, letter, n):
    folder = os.path.join(TABLES, "%s%d" % (letter, n))
    os.makedirs(folder, exist_ok=True)
    lines = []
    for k in range(COUNTS[letter][n - 3]):
        lines += [torus_line(n, k) if letter == "c" else lissajous_line(n, k), FIT,
                  "save " + os.path.join(folder, "%d.k" % k)]
    run(quixoran, lines)


def main():
    quixoran = os.path.abspath(sys.argv[1])
    with ThreadPoolExecutor(6) as pool:
        list(pool.map(lambda a: catalogue(quixoran, *a), [(l, n) for l in "cd" for n in range(3, 9)]))
    special = [("trefoil-torus", "torus 2 3 90 5 1.5"), ("cinquefoil", "torus 2 5 120 6 1.5"),
               ("t3-4", "torus 3 4 140 6 1.6"), ("t3-5", "torus 3 5 150 7 1.6"),
               ("t2-7", "torus 2 7 140 7 1.5"), ("t4-5", "torus 4 5 160 8 1.8"),
               ("hopf-torus", "torus 2 2 80 5 1.5"), ("t3-3-link", "torus 3 3 120 6 1.6"),
               ("lissa-325", "lissa 3 2 5 0.2 0.7 130"), ("lissa-327", "lissa 3 2 7 0.1 0.7 150"),
               ("lissa-435", "lissa 4 3 5 0.3 0.8 160"), ("lissa-257", "lissa 2 5 7 0.25 0.6 160")]
    os.makedirs(os.path.join(TABLES, "sc"), exist_ok=True)
    lines = []
    for name, line in special:
        lines += [line, FIT, "save " + os.path.join(TABLES, "sc", name + ".k")]
    with open(os.path.join(TABLES, "SpecialCollection.txt"), "w") as f:
        f.writelines("sc/%s.k\n" % name for name, _ in special)
    os.makedirs(os.path.join(TABLES, "newcd"), exist_ok=True)
    names = []
    for k in range(10):
        name = "lissa-%02d.k" % k
        names.append(name)
        lines += [lissajous_line(3 + k % 4, 7 * k + 1), FIT, "save " + os.path.join(TABLES, "newcd", name)]
    with open(os.path.join(TABLES, "newcd", "Manifest.txt"), "w") as f:
        f.writelines(n + "\n" for n in names)
    run(quixoran, lines)


if __name__ == "__main__":
    main()
