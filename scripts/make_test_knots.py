#!/usr/bin/env python3
"""Builds the two knot files the test command loads, with the program itself.

home/special/brunnian4.k: the closure of the pure braid [[A12, A23], A34] (A_ij the full twist of
    strings i and j, a^2 = A12, b^2 = A23, c^2 = A34): a four-component Brunnian link, since
    deleting any string leaves a braid that is trivial, so every three-component sublink is an
    unlink, while the whole link is not.
home/special/div.k: the figure-eight knot 4_1 (the closed braid aBaB, scaled by 10) cut into four
    open arcs whose ends lie on integer points, so that joining the arcs through pots (the test
    command's grid form) gives the knot back.

Usage: scripts/make_test_knots.py BUILD_DIR
"""
import os, shutil, subprocess, sys, tempfile

def run(binary, lines, cwd):
    subprocess.run([binary, "-nographics"], input="\n".join(lines) + "\n", text=True, cwd=cwd,
                   stdout=subprocess.DEVNULL, check=True)

def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    binary = os.path.join(os.path.abspath(build), "quixoran")
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "home", "special")
    work = tempfile.mkdtemp()
    try:
        run(binary, ["braid -closed -strings 4 aabbAABBccbbaaBBAACC", "save brunnian4.k",
                     "braid -closed -strings 3 aBaB", "save figure8.txt"], work)
        with open(os.path.join(work, "figure8.txt")) as f:
            points = [[10 * float(v) for v in line.split()] for line in f
                      if line.strip() and line[0] not in "%#"]
        n = len(points)
        cuts = [0, n // 4, n // 2, 3 * n // 4]
        for c in cuts:  # the cut beads move at most 0.87 of the 10-fold scale onto the lattice
            points[c] = [float(round(v)) for v in points[c]]
        with open(os.path.join(work, "arcs.txt"), "w") as f:
            for k in range(4):
                f.write("% open\n")
                end = cuts[k + 1] if k < 3 else n
                for i in range(cuts[k], end + 1):
                    f.write("%.6f %.6f %.6f\n" % tuple(points[i % n]))
        run(binary, ["load arcs.txt", "save div.k"], work)
        for name in ("brunnian4.k", "div.k"):
            shutil.copy(os.path.join(work, name), os.path.join(out, name))
    finally:
        shutil.rmtree(work)

if __name__ == "__main__":
    main()
