#!/usr/bin/env python3
"""Ctrl-C in the view window stops a command that holds the main loop: a relaxation batch and an
all-pairs measure each run with a huge count or on a large knot, Ctrl-C is pressed in the view
(again until the line after the command has run), and the command ends with its message, the knot
keeps its beads and the next line runs.

usage: interrupt_window.py QUIXORAN_BINARY      (exits 77, skipped, without a display or xdotool)
"""
import os, re, shutil, signal, subprocess, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_driver import Program, wait_for  # noqa: E402

CASES = [
    # the stop may come between steps or inside one
    (["torus 2 3 400"], "ago 100000000", r"relaxation (step )?interrupted", 400),
    (["allocate 40000", "torus 2 3 400", "refine nbeads 30000"], "acn", "measure interrupted", 30000),
]


def main():
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool"):
        print("skipped: needs a display and xdotool")
        return 77
    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)
            print("FAIL:", what)

    home = tempfile.mkdtemp(prefix="qx_int_")
    run = Program(sys.argv[1], home)
    run.settle()
    view = run.find("^Quixoran Arena$")
    check(view is not None, "the view window is there")
    for k, (setup, command, message, beads) in enumerate(CASES):
        if view is None:
            break
        for line in setup:
            run.send(line)
        start = len(run.read())
        # No sync while the command runs: its markers would wait behind it.
        run.write(command + "\n")
        run.write("echo after-%d\n" % k)

        def pressed():
            if "after-%d\n" % k in run.read()[start:]:
                return True
            subprocess.run(["xdotool", "key", "--window", view, "ctrl+c"], check=False, capture_output=True)
            return False

        ended = bool(wait_for(pressed, every=0.2))
        check(ended, "Ctrl-C in the view ends `%s' and the next line runs" % command)
        if not ended:
            break
        part = run.read()[start:]
        check("Ctrl-C in a window" in part and re.search(message, part), "`%s' ends with its message" % command)
        text = run.ask("par nbeads")
        m = re.search(r"nbeads = (\d+)", text)
        check(m is not None and int(m.group(1)) == beads, "`%s' leaves the knot's beads: %s" % (command, text.strip()))
    # With windows `go' runs its steps from the window loop and the lines after it run at once; a
    # SIGUSR2 or Ctrl-C in the view during the run ends it with the batch's message, and the run
    # stops.
    def signal_it():
        run.p.send_signal(signal.SIGUSR2)

    def press_it():
        subprocess.run(["xdotool", "key", "--window", view, "ctrl+c"], check=False, capture_output=True)

    for how, stop in (("SIGUSR2", signal_it), ("Ctrl-C in the view", press_it)):
        if view is None:
            break
        run.send("torus 2 3 400")
        start = len(run.read())
        run.send("go 100000000")

        def stopped():
            if re.search(r"relaxation (step )?interrupted", run.read()[start:]):
                return True
            stop()
            return False

        check(bool(wait_for(stopped, every=0.2)), "%s ends a window's `go' with its message" % how)
        first = run.ask("par iteration")
        second = run.ask("par iteration")
        check(first.strip() and first == second, "the interrupted `go' steps no more (%s): %s / %s" %
              (how, first.strip(), second.strip()))
    out = run.finish()
    shutil.rmtree(home, ignore_errors=True)
    if failures:
        print(out[-3000:])
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
