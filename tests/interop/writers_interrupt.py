#!/usr/bin/env python3
"""The large mesh writers answer the interrupt: each writes a tube whose file would take gigabytes
and seconds, SIGUSR2 comes while it writes, and the command ends with its message, the prompt
comes back, the next line runs, the file that was there before keeps its bytes and nothing is
left beside it (no temporary, no second file).

The signal is sent again until the line after the command has run (one that comes before the
command starts is served between lines and stops nothing); the test waits for markers the program
prints, never for a fixed time. Usage: writers_interrupt.py BINARY
"""
import os, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from headless_program import Checks, HeadlessProgram  # noqa: E402

BIN = os.path.abspath(sys.argv[1])
WAIT = 120.0  # the most any marker may take; uninterrupted, the files below take many seconds

# 300 000 beads at 24 sections and 8 rings a bead: 58 M ring points, some 3.8 GB of OBJ text.
TUBE = ["allocate 310000", "smart = 0", "torus 3 2 300000", "nsegments = 24", "ncurve = 8"]
# With `smart' on, a tube of a million rings keeps the twist fix's frames, and the writers make
# each piece from them (the same text, 2.5 GB of STL): their interrupt between pieces.
KEPT = ["allocate 140000", "smart = 1", "torus 3 2 130000", "nsegments = 24", "ncurve = 8"]
# povray's control net is held whole (a point a quad): a smaller tube, still 1.6 GB of patches.
NET = ["allocate 70000", "smart = 0", "torus 3 2 60000", "nsegments = 12", "ncurve = 4"]
# (knot, lines before, the command, the file it replaces)
CASES = [
    (TUBE, [], "export big", "big.obj"),
    (TUBE, ["stlout flavour binary"], "stlout big", "big.stl"),
    (TUBE, [], "jvxout big", "big.jvx"),
    (KEPT, ["stlout flavour binary"], "stlout big", "big.stl"),
    (KEPT, [], "jvxout big", "big.jvx"),
    (KEPT, [], "export big", "big.obj"),
    (NET, [], "povray big", "big.pov"),
]
OLD = b"the file that was here\n"


def main():
    check = Checks()
    failures = check.failures

    with tempfile.TemporaryDirectory() as work:
        run = HeadlessProgram(BIN, work, WAIT, OMP_NUM_THREADS="2")
        knot = None
        for k, (setup, before, command, target) in enumerate(CASES):
            if setup is not knot:
                for line in setup:
                    run.send(line)
                knot = setup
            for line in before:
                run.send(line)
            path = os.path.join(work, target)
            with open(path, "wb") as f:
                f.write(OLD)
            entries = sorted(e for e in os.listdir(work) if e != ".Quixoran")
            run.send("echo start-%d" % k)
            check(run.wait_for("start-%d\n" % k), "%s: the set-up ran" % command)
            ended, part = run.interrupted(command, "after-%d" % k)
            check(ended, "`%s' ends at the interrupt and the next line runs" % command)
            if not ended:
                break
            # jvxout writes silently until its file is complete: the signal's own line is not
            # shown, its message afterwards is.
            check("Caught USR2" in part or command.startswith("jvxout"), "`%s': the interrupt is answered" % command)
            check("%s interrupted" % command.split()[0] in part, "`%s' says it was interrupted" % command)
            check("Quixoran> " in part[part.find("interrupted"):], "`%s': the prompt comes back" % command)
            with open(path, "rb") as f:
                kept = f.read(len(OLD) + 1)
            check(kept == OLD, "`%s' stopped leaves the old %s as it was (%r)" % (command, target, kept[:40]))
            now = sorted(e for e in os.listdir(work) if e != ".Quixoran")
            check(now == entries, "`%s' stopped leaves nothing beside it (%s)" % (command, now))
            run.send("par nbeads")
            run.send("echo knot-%d" % k)
            check(run.wait_for("knot-%d\n" % k), "`%s': the lines after it run" % command)
        return run.finish(failures, check)


if __name__ == "__main__":
    sys.exit(main())
