#!/usr/bin/env python3
"""Writes the small set of lattice knots that `bfacf load NAME` finds in home/tables/mscl/.

Each knot is a closed lattice walk given by its NEWS string (one letter per unit edge: N +y, E +x,
W -x, S -y, U +z, D -z). The program builds the walk (`bfacf news`), copies the engine back without
jitter (`bfacf copy`) and saves the native knot file. The trefoil and the figure-eight were found by
the program itself: BFACF runs from the relaxed table knots down to the minimal lattice lengths (24
and 30 edges); tests/oracle/lattice_regina.py checks their knot types against Regina.

    make_lattice_knots.py QUIXORAN HOME_TABLES
"""
import os, subprocess, sys

KNOTS = {
    "unit-square": "NESW",
    "trefoil-24": "DDDSSUEUNNNWWDSSEEEUNUWW",
    "figure-eight-30": "NEEDSSWWWUUEEDSDDNNUUESSSWWNNN",
}


def main():
    quixoran, tables = sys.argv[1], os.path.abspath(sys.argv[2])
    lines = ["verbose = 0"]
    for name, walk in KNOTS.items():
        lines += ["bfacf news " + walk, "bfacf copy", "save " + os.path.join(tables, "mscl", name)]
    run = subprocess.run([quixoran, "-nographics"], input="\n".join(lines) + "\n", capture_output=True, text=True,
                         timeout=60)
    print(run.stdout.replace("Quixoran> ", "").strip())
    return run.returncode


if __name__ == "__main__":
    sys.exit(main())
