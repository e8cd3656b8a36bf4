#!/usr/bin/env python3
"""Hover texts with the real pointer: in `select on' the pointer on a component shows that
component's hover text (a light box above the pointer; the colour chooser's names are such texts)
and a click runs its command. The view is read back with ImageMagick's import, and the test waits
for the box to appear (or gives up after a limit).

usage: hover_window.py QUIXORAN_BINARY
Exits 77 (skipped) without a display or without xdotool, xwininfo and import.
"""
import os, re, shutil, subprocess, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_pages_window import Run, check, failures  # noqa: E402
from edit_mode_window import bead, pixels  # noqa: E402


def light_box_pixels(wid, x, y):
    """Pixels of the hover box (white at 0.7 opacity: an even grey of 178 over the black background,
    white over the highlighted tube) in the 200 x 50 pixels above the window point (x, y)."""
    ppm = subprocess.run(["import", "-window", wid, "-depth", "8", "ppm:-"], capture_output=True).stdout
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
    if not m:
        return 0
    w, h = int(m.group(1)), int(m.group(2))
    data = ppm[m.end():]
    n = 0
    for yy in range(max(0, y - 50), min(h, y)):
        for xx in range(max(0, x - 100), min(w, x + 100)):
            r, g, b = data[3 * (yy * w + xx):3 * (yy * w + xx) + 3]
            if r >= 170 and r == g == b:
                n += 1
    return n


def wait_for_box(run, at, least, limit=10):
    return run.wait_for(lambda: light_box_pixels(run.view, *at) > least, limit) is not None


def point_at(run, at):
    # Two moves, so the window sees a motion event at the point itself.
    run.xdo("mousemove", "--window", run.view, at[0] + 3, at[1])
    run.xdo("mousemove", "--window", run.view, at[0], at[1])


def main():
    if not os.environ.get("DISPLAY") or not all(shutil.which(t) for t in ("xdotool", "xwininfo", "import")):
        print("skipped: needs a display, xdotool, xwininfo and import")
        return 77
    home = tempfile.mkdtemp(prefix="qx_hover_")
    run = Run(sys.argv[1], home)
    try:
        check(run.view is not None, "the view window opens")
        if run.view is None:
            return 1
        run.ask("delete all;torus 2 3;untran;background = black")
        run.ask('txt on;select on;select action 0 Hello_trefoil "echo CLICKED"')
        at = pixels(run, bead(run, 5))
        check(light_box_pixels(run.view, *at) < 100, "no hover box before the pointer comes")
        point_at(run, at)
        check(wait_for_box(run, at, 600), "the pointer on the component shows its hover text")
        start = len(run.read())
        run.xdo("click", "1")
        check(run.wait_for(lambda: "CLICKED" in run.read()[start:], 10), "a click on the component runs its command")
    finally:
        out = run.finish()
        shutil.rmtree(home, ignore_errors=True)
    if failures:
        print(out[-3000:])
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
