#!/usr/bin/env python3
"""Faults of the real window reached by ordinary use, one case per run (so each is its own test):

    sketch   a sketched strand left open while a command replaces the knot: later clicks start a
             new component instead of writing past the arrays or splicing into the new knot
    edit     a bead pressed in edit mode, then another knot loaded before the drag: nothing of the
             new knot moves
    select   a component picked in `select on', then the knot deleted: the click runs nothing
    hover    the action (or the whole table) behind a hover text that is showing is replaced: the
             next frames draw safely
    labels   crossing labels appear with the dowker and gauss output, with no other event, and go
             when another knot is loaded
    banner   -stdin -nomonitor prints the start banner once
    portal   the control panel's portal draws the view's scene with a shader in use

The sanitizer build reports any memory error on standard error, which fails the case, and so does
an OpenGL error message.

usage: window_faults.py QUIXORAN_BINARY CASE
Exits 77 (skipped) without a display or without xdotool, xwininfo and import.
"""
import os, re, shutil, subprocess, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_pages_window import Run, check, failures  # noqa: E402
from edit_mode_window import bead, pixels  # noqa: E402

BANNER = "Quixoran: the Quixoran developers"


def info(run):
    m = re.search(r"(\d+) components?, (\d+) beads?", run.ask("info"))
    return (int(m.group(1)), int(m.group(2))) if m else None


def click(run, x, y):
    run.xdo("mousemove", "--window", run.view, x, y)
    run.xdo("click", "1")


def screen(run):
    return subprocess.run(["import", "-window", run.view, "-depth", "8", "ppm:-"], capture_output=True).stdout


def case_sketch(run):
    run.ask("torus 2 3")
    run.ask("sketch")
    click(run, 200, 200)
    click(run, 300, 250)
    run.ask("delete all")
    click(run, 350, 300)
    click(run, 420, 340)
    check(run.alive(), "clicks after `delete all' leave the program running")
    check(info(run) == (1, 2), f"the clicks after `delete all' make a component of their own: {info(run)}")
    # An open strand, then another knot loaded under it: the clicks must not reach into it.
    run.ask("knot number 5")
    loaded = info(run)
    first = bead(run, 0)
    click(run, 500, 420)
    click(run, 560, 470)
    check(loaded is not None and info(run) == (loaded[0] + 1, loaded[1] + 2),
          f"the clicks after a new knot start a component of their own: {loaded} -> {info(run)}")
    check(bead(run, 0) == first, "the loaded knot's beads stay where they were")
    check("Bad data in place_bead" not in run.read(), "no bad data report")



def point_at(run, at):
    # Two moves, so the window sees a motion event at the point itself.
    run.xdo("mousemove", "--window", run.view, at[0] + 3, at[1])
    run.xdo("mousemove", "--window", run.view, at[0], at[1])


def case_edit(run):
    run.ask("delete all;unknot 12;vscale = 0.4;untran;edit prohibit 0 join 0")
    run.ask("panel set edit")
    run.ask("panel update")
    run.settle()
    at = pixels(run, bead(run, 3))
    point_at(run, at)
    run.xdo("mousedown", "1")
    run.ask("knot number 5")
    before = [bead(run, k) for k in range(10)]
    run.xdo("mousemove", "--window", run.view, at[0] + 30, at[1] - 20)
    run.xdo("mousemove", "--window", run.view, at[0] + 60, at[1] - 40)
    run.xdo("mouseup", "1")
    check([bead(run, k) for k in range(10)] == before, "a drag begun on the old knot moves none of the new one")
    check(info(run) is not None and info(run)[0] == 1, f"the new knot is whole: {info(run)}")


def case_select(run):
    run.ask("delete all;torus 2 3;untran")
    run.ask('select action 0 trefoil "echo ran-action-0"')
    run.ask("select on")
    at = pixels(run, bead(run, 5))
    point_at(run, at)
    run.ask("delete all")
    start = len(run.read())
    run.xdo("click", "1")
    check("ran-action-0" not in run.read()[start:], "a click after the knot is gone runs nothing")
    run.ask("torus 2 3;untran")
    point_at(run, at)
    start = len(run.read())
    run.xdo("click", "1")
    check("ran-action-0" in run.read()[start:], "on the new knot's component a click runs its action again")


def case_hover(run):
    run.ask("delete all;torus 2 3;untran;background = black")
    run.ask('txt on;select on;select action 0 Hello_trefoil "echo ONE"')
    at = pixels(run, bead(run, 5))
    run.xdo("mousemove", "--window", run.view, at[0] + 3, at[1])
    run.xdo("mousemove", "--window", run.view, at[0], at[1])
    shown = run.wait_for(lambda: len(screen(run)) > 0, 10)
    check(shown is not None, "the view can be read back")
    # Replacing the action frees the text that shows; the next frames must not read it.
    run.ask('select action 0 Bye_trefoil "echo OTHER"')
    run.ask("redraw")
    screen(run)
    run.ask("select init")
    run.ask("redraw")
    screen(run)
    check(run.alive(), "replacing the hover text's action while it shows is safe")
    run.xdo("mousemove", "--window", run.view, at[0] + 3, at[1])
    run.xdo("mousemove", "--window", run.view, at[0], at[1])
    run.ask("redraw")
    check(run.alive(), "the pointer back on the component after `select init' is safe")


def case_labels(run):
    run.ask("delete all;torus 2 5;untran;background = black;vscale = 0.5")
    run.ask("txt on;txt xing 1")
    run.settle()
    before = screen(run)
    # The labels show without any further event: wait for the picture to change.
    run.write("dowker\n")
    changed = run.wait_for(lambda: screen(run) != before, 15)
    check(changed is not None, "crossing labels show with the dowker output")
    run.settle()
    before = screen(run)
    run.write("dowker projection y;gauss\n")
    changed = run.wait_for(lambda: screen(run) != before, 15)
    check(changed is not None, "the labels of a new projection replace the old ones at once")
    check("1849920988" in run.ask("txt list"), "the crossing labels are listed")
    # They describe that knot's crossings: a new knot takes them away.
    run.ask("load 4.1")
    listed = run.ask("txt list")
    check("1849920988" not in listed, f"no crossing label of the old knot stays: {listed[:300]!r}")


def case_banner(run):
    run.settle()
    out = run.read()
    check(out.count(BANNER) == 1, f"one start banner: {out.count(BANNER)} in {out[:600]!r}")


def case_portal(run):
    # The shader program lives in the view window's context; the portal draws in the panel's, and
    # a click on the panel leaves the panel's current for the next typed line.
    run.ask("torus 2 3;glsl shader Brick")
    run.ask("panel set celtic")
    run.ask("redraw")
    x, y = run.panel_pixels(120, 40)
    for line in ("glsl off", "glsl shader Fire", "glsl shader Brick"):
        run.xdo("mousemove", "--window", run.panel, x, y, "click", "1")
        run.ask(line)
        run.ask("panel update")
    run.ask("panel set main;glsl off")


CASES = {"sketch": case_sketch, "edit": case_edit, "select": case_select, "hover": case_hover, "labels": case_labels, "banner": case_banner,
         "portal": case_portal}


def main():
    if not os.environ.get("DISPLAY") or not all(shutil.which(t) for t in ("xdotool", "xwininfo", "import")):
        print("skipped: needs a display, xdotool, xwininfo and import")
        return 77
    case = CASES[sys.argv[2]]
    home = tempfile.mkdtemp(prefix="qx_faults_")
    errors = os.path.join(home, "stderr.txt")
    run = Run.__new__(Run)
    super(Run, run).__init__(sys.argv[1], home, stderr=errors)
    run.panel = run.find("Quixoran Control Panel")
    run.view = run.find("^Quixoran Arena$")
    run.settle()
    try:
        check(run.view is not None, "the view window opens")
        if run.view is None:
            return 1
        case(run)
    finally:
        out = run.finish()
        err = open(errors).read() if os.path.exists(errors) else ""
        shutil.rmtree(home, ignore_errors=True)
    check(not re.search(r"AddressSanitizer|runtime error:|OpenGL Error", err + out),
          f"no sanitizer report and no OpenGL error: {err[-3000:]}")
    if failures:
        print(out[-4000:])
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
