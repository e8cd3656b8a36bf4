#!/usr/bin/env python3
"""Every command that can run for hours answers the interrupt: each runs with a huge count on a
knot large enough, SIGUSR2 comes while it runs, and the command ends with a message, the prompt
comes back, the knot is whole (its bead count, no NaN in it) and the next line runs.

The signal is sent again until the line after the command has run (a signal that comes before the
command starts is served between lines and stops nothing); the test waits for markers the program
prints, never for a fixed time. Usage: long_commands_interrupt.py BINARY [GROUP]
"""
import math, os, re, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from headless_program import Checks, HeadlessProgram  # noqa: E402

BIN = os.path.abspath(sys.argv[1])
GROUP = sys.argv[2] if len(sys.argv) > 2 else "all"
WAIT = 60.0  # the most any marker may take; without the interrupt each command runs for hours

SMALL = ["torus 2 3 400"]
# The crossing measures refuse a knot of more beads than mxbx (20000 by default).
LARGE = ["allocate 40000", "mxbx = 40000", "torus 2 3 400", "refine nbeads 30000"]
HUGE = ["allocate 120000", "mxbx = 120000", "torus 2 3 400", "refine nbeads 100000"]
# One step of these takes many seconds: a stopped step must leave every bead where it was.
STEP = ["allocate 300000", "torus 2 3 300000"]
STEP_REFINED = ["allocate 300000", "torus 2 3 400", "refine nbeads 300000"]
# A satellite builds the tube's rings of every bead up to four times before it makes a bead.
TUBE = ["allocate 2100000", "smart = 0", "torus 3 2 1000000", "nsegments = 4", "ncurve = 3"]
# A two-component link on which hausdorff takes every pair of beads (many seconds unstopped).
LINK = ["allocate 210000", "torus 2 4 400", "refine nbeads 200000"]
# Bent, most segments of this knot fall into one cell of the crossing search, which then tries
# every pair of them (seconds unstopped before a check is sure of too many crossings, a minute for
# a whole count).
BENT = ["torus 2 3", "refine nbeads 20000", "bend all"]
# (group, knot set-up, command, beads afterwards); the step cases and the commands that change
# nothing when stopped also compare the knot's length to the last digit before and after.
UNMOVED = {"step"}
# Stopped, these leave the knot and the undo steps as they were and print none of their result.
UNCHANGED = {"alternate": None, "hausdorff": "distance between", "pairs nonadj 0": "non-adjacent to",
             "dist 1": "minimum distance is", "thickness alt": "alt thickness", "energy model MDhu": "E = ",
             "energy -TeX": "E_{MD}", 'if athickness < 100 then "echo branch-ran" else "echo branch-ran"': "branch-ran",
             "lnknum": "too many crossings", "writhe": "too many crossings", "xing": None,
             'if xings > 0 then "echo branch-ran" else "echo branch-ran"': "branch-ran"}
CASES = [
    ("step", STEP, "go 1", 300000),
    ("step", STEP_REFINED, "go 1", 300000),
    ("step", STEP_REFINED, "symmforce = 1; elecforce = 0; go 1; symmforce = 0; elecforce = 1", 300000),
    ("relax", SMALL, "go 100000000", 400),
    ("relax", SMALL, "ago 100000000", 400),
    ("relax", SMALL, "#1000000000 go 10", 400),
    # the most views these take, on a knot where each view takes a while
    ("relax", LARGE, "abn 100000", 30000),
    ("relax", LARGE, "acn bf 100000", 30000),
    ("relax", SMALL, "lua . while true do pcall(function() while true do end end) end", 400),
    ("relax", SMALL, "lua . while true do pcall(executeQX, 'go 1000000') end", 400),
    ("relax", ["bfacf load trefoil-24"], "bfacf step 2000000000", None),
    ("relax", ["bfacf load trefoil-24"], "bfacf tstep 2000000000", None),
    ("relax", ["bfacf load trefoil-24"], "bfacf astep 2000000000", None),
    # A loop search whose acn range no loop meets (stopped before its first trial, it keeps the
    # knot before it; after trials, the failed search leaves none).
    ("relax", ["ldna acnI 1000 1001"], "ldna 2000000000", None),
    ("relax", SMALL, "mangle 10000000", 400),
    # Loops around stoppable batches: the interrupt one batch takes must end the loop too. A
    # class of this long lattice knot holds more members than its walk meets; a trace of many
    # rows; a bead jittered far off slides back over hundred million max-dr steps (it stays).
    ("relax", ["seed 1", "bfacf load trefoil-24", "bfacf step 200"], "eqclass locexp", None),
    ("relax", SMALL, "snaff trace 10000 100", 400),
    ("relax", ["torus 2 4", "jitter 2147483647"], "delete bead 2", 80),
    ("relax", [], "delete downto 5", None),
    ("relax", SMALL, "random test 100000000", 400),
    # A walk whose every bead may take two thousand million tries, each against every bead before it.
    ("relax", SMALL, "random gaussian 19000 3 1 2000000000", None),
    ("relax", ["torus 2 3"], "profile draw 100000", None),
    ("pairs", LARGE, "acn", 30000),
    ("pairs", LARGE, "ted", 30000),
    ("pairs", LARGE, "energy", 30000),
    # thickness and eqmeasure search a tree of boxes and end in milliseconds here: their stopped
    # searches are in the unit tests (MinimumDistanceSearch.StoppedSearchGivesNaN).
    ("pairs", LARGE, "othickness", 30000),
    ("pairs", HUGE, "tsp", 100000),
    # alternate walks every pair of segments of the projection (minutes on these beads); stopped,
    # it moves no bead.
    ("pairs", ["allocate 160000", "torus 2 3 400", "refine nbeads 150000"], "alternate", 150000),
    ("pairs", LINK, "hausdorff", 200000),
    # the same link again (no set-up): the walk over every pair of segments takes minutes
    ("pairs", [], "pairs nonadj 0", 200000),
    # and the measures between its components: each segment of one with each of the other
    ("pairs", [], "dist 1", 200000),
    ("pairs", [], "thickness alt", 200000),
    ("pairs", [], "energy model MDhu", 200000),
    # the model stays MDhu: its TeX line, and a condition on a measure stopped (neither branch runs)
    ("pairs", [], "energy -TeX", 200000),
    ("pairs", [], 'if athickness < 100 then "echo branch-ran" else "echo branch-ran"', 200000),
    ("tubes", TUBE, "double", 1000000),
    # the crossing search: the checks of the crossing measures, the count along a direction, and
    # a condition on the count (neither branch runs)
    ("crossings", BENT, "lnknum", 20000),
    ("crossings", [], "writhe", 20000),
    ("crossings", [], "xing", 20000),
    ("crossings", [], 'if xings > 0 then "echo branch-ran" else "echo branch-ran"', 20000),
]


def undo_count(text, begin, end):
    """The undo steps that `undo list' shows between the markers begin and end."""
    text = text[text.rfind(begin + "\n"):text.rfind(end + "\n")]
    return len(re.findall(r"^(?:Quixoran> )*undo\d+: ", text, re.M))


def main():
    check = Checks()
    failures = check.failures

    with tempfile.TemporaryDirectory() as work:
        run = HeadlessProgram(BIN, work, WAIT, OMP_NUM_THREADS="2")
        for k, (group, setup, command, beads) in enumerate(CASES):
            if GROUP not in ("all", group):
                continue
            for line in setup:
                run.send(line)
            run.send("length")
            run.send("echo undo-%d" % k)
            run.send("undo list")
            run.send("echo start-%d" % k)
            check(run.wait_for("start-%d\n" % k), "%s: the set-up ran" % command)
            lengths = re.findall(r" tot (\S+)", run.text())
            undo_steps = undo_count(run.text(), "undo-%d" % k, "start-%d" % k)
            ended, part = run.interrupted(command, "after-%d" % k)
            check(ended, "`%s' ends at the interrupt and the next line runs" % command)
            if not ended:
                break
            # A command refused at once would see the signal only between lines.
            check(not re.search(r"exceeds maximum|Must be a proper knot|nothing loaded", part),
                  "`%s' runs on its knot, not refused" % command)
            # abn silences its views' output, the signal's line with it; its own message says it stopped.
            check("Caught USR2" in part or "abn stopped after" in part, "`%s': the interrupt is answered" % command)
            check("Quixoran> after-%d" % k in part, "`%s': the prompt comes back" % command)
            run.send("par nbeads")
            run.send("cofm")
            run.send("echo knot-%d" % k)
            check(run.wait_for("knot-%d\n" % k), "`%s': the lines after it run" % command)
            tail = run.text()[run.text().rfind("after-%d" % k):]
            m = re.search(r"nbeads = (\d+)", tail)
            if beads is not None:
                check(m and int(m.group(1)) == beads, "`%s' leaves the knot's %d beads (%s)" %
                      (command, beads, m.group(0) if m else "no count"))
            centre = re.search(r"\n(?:Quixoran> )*(\S+) (\S+) (\S+)\n", tail[tail.find("nbeads"):])
            check(centre is not None and all(math.isfinite(float(v)) for v in centre.groups()),
                  "`%s' leaves no NaN in the knot (%s)" % (command, centre.group(0).strip() if centre else "?"))
            if group in UNMOVED or command in UNCHANGED:
                run.send("length")
                run.send("echo undo-after-%d" % k)
                run.send("undo list")
                run.send("echo moved-%d" % k)
                run.wait_for("moved-%d\n" % k)
                after = re.findall(r" tot (\S+)", run.text()[run.text().rfind("knot-%d" % k):])
                check(lengths and after and lengths[-1] == after[0],
                      "`%s' stopped leaves the beads where they were (length %s, then %s)" %
                      (command, lengths[-1:] , after[:1]))
            if command in UNCHANGED:
                now = undo_count(run.text(), "undo-after-%d" % k, "moved-%d" % k)
                check(now == undo_steps, "`%s' stopped stores no undo step (%d, then %d)" % (command, undo_steps, now))
                result = UNCHANGED[command]
                check(result is None or result not in part, "`%s' stopped prints no result" % command)
            if command.startswith("snaff"):
                # the rows after the interrupt repeat the knot: the image is as large as its header says
                path = os.path.join(work, "trace.ppm")
                size = os.path.getsize(path) if os.path.exists(path) else -1
                check(size == len("P6\n400 10000\n255\n") + 3 * 400 * 10000,
                      "`%s' stopped leaves a whole image (%d bytes)" % (command, size))
        return run.finish(failures, check)


if __name__ == "__main__":
    sys.exit(main())
