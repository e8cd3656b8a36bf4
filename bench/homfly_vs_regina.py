#!/usr/bin/env python3
"""The whole homfly command beside Regina's simplification plus the same HOMFLY-PT program.

For random polygons (beads uniform in a box, 100-330 crossings in the projection, the most the
crossing commands take), the program's `homfly` (crossings found, the diagram simplified, the
helper run) is timed inside one process: each polygon's command ten times, less the same
process loading the polygons without it. The reference takes the same raw diagram in Regina,
simplifies it there (intelligentSimplify) and hands the result to the same `homfly` helper in one
process (-single: libhomfly once, without the race of base points the program's call runs); its
time is that of the simplification and the helper's run. Both print their crossings left.

Run by regina-python:  homfly_vs_regina.py QUIXORAN HOMFLY_HELPER
"""
import os, subprocess, sys, tempfile, time

import regina

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(sys.argv[0])), "..", "tests", "oracle"))
from tangle_regina import link_of, read_vect  # noqa: E402

POLYGONS = [(seed, beads) for beads in (30, 40, 50, 55) for seed in (1, 2, 3, 4, 5)]
REPEAT = 10


def crossing_file(link):
    """The helper's input: components with their passages, then each crossing's sign."""
    lines = ["%d" % link.countComponents(), ""]
    for c in range(link.countComponents()):
        passes = []
        start = link.component(c)
        s = start
        while s:
            passes.append("%d %s" % (s.crossing().index(), "1 " if s.strand() == 1 else "-1 "))
            s = s.next()
            if s == start:
                break
        lines += ["%d" % len(passes), "", " ".join(passes), ""]
    lines += ["%d %d" % (x.index(), x.sign()) for x in link.crossings()]
    return "\n".join(lines) + "\n"


def run_program(quixoran, work, script):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN")}
    env.update({"HOME": work, "LC_ALL": "C"})
    env.pop("DISPLAY", None)
    start = time.perf_counter()
    subprocess.run([quixoran, "-nographics"], input="\n".join(script) + "\n", capture_output=True, text=True,
                   cwd=work, env=env, check=True)
    return time.perf_counter() - start


def main():
    quixoran, helper = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory() as work:
        make = ["verbose = 0", "sformat = 19"]
        for seed, beads in POLYGONS:
            make += ["seed %d" % seed, "random uniform %d" % beads, "save p%d_%d.vect" % (seed, beads)]
        run_program(quixoran, work, make)
        load = ["verbose = 0", "homfly legacy", "homfly option oneline"]
        timed = list(load)
        for seed, beads in POLYGONS:
            load.append("load p%d_%d.vect" % (seed, beads))
            timed.append("load p%d_%d.vect" % (seed, beads))
            timed += ["homfly"] * REPEAT
        ours = (min(run_program(quixoran, work, timed) for _ in range(3)) -
                min(run_program(quixoran, work, load) for _ in range(3))) / REPEAT
        reference = 0.0
        left = 0
        for seed, beads in POLYGONS:
            raw = link_of(read_vect(os.path.join(work, "p%d_%d.vect" % (seed, beads))))
            best = None
            for _ in range(3):
                link = regina.Link(raw)
                start = time.perf_counter()
                link.intelligentSimplify()
                subprocess.run([helper, "-stdin", "-quiet", "-qx", "-single"], input=crossing_file(link), capture_output=True,
                               text=True, check=True)
                t = time.perf_counter() - start
                best = t if best is None else min(best, t)
            reference += best
            left += link.size()
        print("%d polygons: homfly %.1f ms in all, Regina simplify + the helper %.1f ms (%d crossings left): "
              "%.2fx" % (len(POLYGONS), ours * 1e3, reference * 1e3, left, ours / reference))


if __name__ == "__main__":
    main()
