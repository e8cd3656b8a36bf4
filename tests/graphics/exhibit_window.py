#!/usr/bin/env python3
"""Exhibits on the real view window: demos start through the timed-command table (cancelling the
previous demo's unstarted request but not those of priority 103), the mouse moved over the view
runs the interrupt action only after a timed command fired, the hang-up is served by the window
loop, and closewin leaves the view window alone.

usage: exhibit_window.py QUIXORAN_BINARY
Exits 77 (skipped) without a display or without xdotool and xwininfo.
"""
import os, shutil, signal, sys, tempfile, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_pages_window import Run, check, failures  # noqa: E402


def write(folder, name, text):
    with open(os.path.join(folder, name), "w") as f:
        f.write(text)


def move_over_view(run, x):
    run.xdo("mousemove", "--window", run.view, x, 200)


def main():
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool") or not shutil.which("xwininfo"):
        print("skipped: needs a display, xdotool and xwininfo")
        return 77
    with tempfile.TemporaryDirectory(prefix="qx_exhibit_", ignore_cleanup_errors=True) as home:
        return visit(home)


def visit(home):
    # The working folder comes first on the read path, yet the program's own demos come from its
    # home: these must never run.
    write(home, "demo1.qxs", "echo demo one ran\n")
    write(home, "demo2.qxs", "echo demo two ran\n")
    write(home, "tdemo3.qxs", "echo prefix demo ran\n")
    started = time.time()
    run = Run(sys.argv[1], home)
    try:
        check(run.view is not None, "the view window opens")
        if run.view is None:
            return 1
        text = run.ask("demo Ndemos 4", until="demo lag set to 2.")
        check("Ndemos set to 4, demo lag set to 2." in text, "Ndemos: " + text)
        text = run.ask("demo 2", until="torus link (2, 2)")
        check("torus link (2, 2)" in text and "demo two ran" not in text,
              "demo 2 reads the home's demo2.qxs through a timed command: " + text)

        # The demo cancels the unstarted requests below priority 103, its predecessor's among them.
        run.send('tfunc 0.6 "echo stale request"')
        run.send('tfunc 0.6 "echo kept request" 103')
        text = run.ask("demo 1", until="kept request")
        run.write("tfunc reset 200\n")  # the demo's own turning repeats until cancelled
        run.settle()
        text = run.read()
        check("Constructing torus knot (2, 5)" in text and "demo one ran" not in text and "kept request" in text,
              "demo 1 runs, the 103 request stays: " + text)
        check("stale request" not in text, "the demo cancelled the request of priority 51: " + text)
        text = run.ask("demo tdemo 3", until="prefix demo ran")
        check("prefix demo ran" in text, "demo PREFIX N reads PREFIXN.qxs: " + text)
        text = run.ask("demo 7")
        check(" ran" not in text, "demo 7 of 4 sequences runs nothing: " + text)

        # The visitor's movement: only two seconds into the run and after a timed command fired (the
        # program's own real delay, so the test waits it out if it is not past yet).
        time.sleep(max(0.0, 2.5 - (time.time() - started)))
        text = run.ask('exhibit interrupt "echo visitor moved"', until="Exhibit interrupt action set")
        check("Exhibit interrupt action set to `echo visitor moved'." in text, "interrupt action: " + text)
        start = len(run.read())
        move_over_view(run, 150)
        move_over_view(run, 250)
        text = run.read()[start:]
        check(text.count("exhibit interrupted, executing `echo visitor moved'.") == 1 and "visitor moved\n" in text,
              "the first movement after a timed command runs the action once: " + text)
        start = len(run.read())
        move_over_view(run, 150)
        check("exhibit interrupted" not in run.read()[start:], "with no timed command since, moving runs nothing")
        run.ask('tfunc 0.1 "echo tick"', until="tick")
        start = len(run.read())
        move_over_view(run, 250)
        check("exhibit interrupted" in run.read()[start:], "after the next timed command moving interrupts again")
        run.ask("exhibit interrupt")
        run.ask('tfunc 0.1 "echo tock"', until="tock")
        start = len(run.read())
        move_over_view(run, 150)
        check("exhibit interrupted" not in run.read()[start:], "exhibit interrupt without an action removes it")

        # The hang-up under windows: the window loop serves it.
        write(home, "qx-int.qxs00", "echo interrupt file ran\n")
        run.p.send_signal(signal.SIGHUP)
        run.wait_for(lambda: "interrupting mildly" in run.read())
        run.settle()
        text = run.read()
        check("*** Caught HUP, (<qx-int.qxs00), " in text and "interrupt file ran" in text,
              "the window loop runs the interrupt file: " + text)
        check(not os.path.exists(os.path.join(home, "qx-int.qxs00")), "the interrupt file is deleted")

        check(run.panel is not None, "the control panel opened")
        # From here the program's text goes to its windows only; the exhibit's to standard output.
        run.write("demo closewin\n")
        check(run.gone("Quixoran Control Panel"), "closewin destroys the control panel")
        check(run.find("^Quixoran Arena$") is not None, "the view window stays")
        text = run.ask("demo probs", until="Demo #3")
        check("Demo #0: p = 1.000000" in text, "the exhibit still writes to standard output: " + text)
    finally:
        out = run.finish()
    if failures:
        print(out[-3000:])
        return 1
    print("exhibit_window: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
