#!/usr/bin/env python3
"""Sketch mode and `select on` on the real view window, driven from outside with xdotool: strokes
of the left and middle buttons lay beads at the two drawing levels, a crossing goes under (pushed
past the strand by 1.1 close) and flips the pen so the next one goes over, the sketch keys add and
remove beads, leaving the Sketch page finishes the knot, and in `select on` a click on a component
runs its command only when the button comes up on the same component.

usage: sketch_select_window.py QUIXORAN_BINARY
Exits 77 (skipped) without a display or without xdotool and xwininfo.
"""
import os, re, shutil, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_pages_window import Run, check, failures  # noqa: E402
from edit_mode_window import bead, bead_count, pixels  # noqa: E402

ALPHA, CLOSE = 0.4, 0.12


# A stroke with one button held through the window points, in moves longer than the spacing.
def stroke(run, button, points):
    run.xdo("mousemove", "--window", run.view, points[0][0], points[0][1])
    run.xdo("mousedown", button)
    for p in points[1:]:
        run.xdo("mousemove", "--window", run.view, p[0], p[1])
    run.xdo("mouseup", button)


# Window points every `step` pixels along the world polyline (z = 0); a point within 10 pixels of
# the window row `avoid` moves 20 pixels on, so that no bead lies on a strand drawn along that row.
def path(run, world, step=48, avoid=None):
    pts = [pixels(run, p + [0]) for p in world]
    out = [pts[0]]
    for a, b in zip(pts, pts[1:]):
        d = max(abs(b[0] - a[0]), abs(b[1] - a[1]))
        n = max(1, round(d / step))
        out += [(a[0] + (b[0] - a[0]) * k // n, a[1] + (b[1] - a[1]) * k // n) for k in range(1, n + 1)]
    if avoid is not None:
        out = [(x, y + 20 if y >= avoid else y - 20) if abs(y - avoid) < 10 else (x, y) for x, y in out]
    return out


def beads(run):
    return [bead(run, i) for i in range(bead_count(run, 200))]


def main():
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool") or not shutil.which("xwininfo"):
        print("skipped: needs a display, xdotool and xwininfo")
        return 77
    home = tempfile.mkdtemp(prefix="qx_sketch_")
    run = Run(sys.argv[1], home)
    try:
        check(run.view is not None, "the view window opens")
        if run.view is None:
            return 1
        run.ask("delete all;vscale = 0.8")
        # Entering the Sketch page starts sketching (the view looks down z).
        run.ask("panel set sketch")
        run.ask("panel update")
        run.settle()
        # The middle button draws over: a strand along y = 0 at depth +alpha.
        stroke(run, "2", path(run, [[-2, 0], [2, 0]]))
        first = beads(run)
        check(len(first) >= 5, f"a stroke lays beads along its path: {len(first)}")
        check(all(p and abs(p[2] - ALPHA) < 1e-3 for p in first), f"the middle button draws at +alpha: {first}")
        # The left button draws under; going down across the strand passes under it at -alpha.
        stroke(run, "1", path(run, [[2, 0], [1.5, 1.5], [1.5, -1.5], [-1, -1.5], [-1, 1.5], [-2.5, 1.5]],
                         avoid=pixels(run, [0, 0, 0])[1]))
        after = beads(run)
        new = after[len(first):]
        check(len(new) >= 8, f"a second stroke continues the component: {len(first)} -> {len(after)} beads")
        # The crossing segment's beads lie under the strand; the pen flips, so the beads after it
        # lie at +alpha, and crossing the strand (now at +alpha) over pushes 1.1 close above it.
        zs = [p[2] for p in new if p]
        flip = next((i for i, z in enumerate(zs) if abs(z - ALPHA) < 2e-3), None)
        check(flip is not None and flip > 0 and all(abs(z + ALPHA) < 2e-3 for z in zs[:flip])
              and new[flip - 1][1] < 0,
              f"the left button draws under and passes under the strand, then the pen flips: {new}")
        check(any(abs(z - (ALPHA + 1.1 * CLOSE)) < 2e-3 for z in zs),
              f"after the flip the next crossing goes over, 1.1 close above the strand: {zs}")
        k = next((i for i, z in enumerate(zs) if abs(z - (ALPHA + 1.1 * CLOSE)) < 2e-3), None)
        check(k is not None and abs(zs[-1] + ALPHA) < 2e-3, f"after the second crossing the pen is under again: {zs}")

        # Keys act on release: the right arrow adds a bead one unit along x, 'a' one unit up in z,
        # 'd' cuts the last bead off.
        n = bead_count(run, 200)
        last = bead(run, n - 1)
        run.xdo("key", "--window", run.view, "Right")
        run.xdo("key", "--window", run.view, "a")
        p1, p2 = bead(run, n), bead(run, n + 1)
        check(p1 is not None and all(abs(p1[i] - last[i] - (1, 0, 0)[i]) < 1e-3 for i in range(3)),
              f"the right arrow adds a bead one unit along x: {last} -> {p1}")
        check(p2 is not None and p1 is not None and abs(p2[2] - p1[2] - 1) < 1e-3, f"'a' adds one a unit up: {p2}")
        run.xdo("key", "--window", run.view, "d")
        check(bead_count(run, 200) == n + 1, f"'d' cuts a bead: {n + 2} -> {bead_count(run, 200)}")
        run.xdo("key", "--window", run.view, "x")
        check("unknown option `x'" in run.read(), "another key is reported")

        # Leaving the Sketch page finishes: the component is closed and the view mode is back.
        out = run.ask("panel set main", until="auto-splitting")
        check("auto-splitting" in out, f"leaving the page finishes the sketch: {out[-300:]!r}")
        check(bead_count(run, 200) == n + 1, "finishing keeps the sketched beads")

        # select on: a click on a component runs its command; a press on it released on the
        # background runs nothing.
        run.ask("delete all;unknot 12;vscale = 0.3;untran")
        run.ask('select action 0 ring "echo ran-action-0"')
        run.ask("select on")
        run.settle()
        at = pixels(run, bead(run, 3))
        start = len(run.read())
        run.xdo("mousemove", "--window", run.view, at[0], at[1])
        run.xdo("click", "1")
        check("ran-action-0" in run.read()[start:], "a click on the component runs its command")
        start = len(run.read())
        run.xdo("mousemove", "--window", run.view, at[0], at[1])
        run.xdo("mousedown", "1")
        run.xdo("mousemove", "--window", run.view, 10, 10)
        run.xdo("mouseup", "1")
        check("ran-action-0" not in run.read()[start:], "a release away from the component runs nothing")
        run.ask("select off")
        start = len(run.read())
        run.xdo("mousemove", "--window", run.view, at[0], at[1])
        run.xdo("click", "1")
        check("ran-action-0" not in run.read()[start:], "after `select off` a click runs nothing")
    finally:
        out = run.finish()
        shutil.rmtree(home, ignore_errors=True)
    if failures:
        print(out[-4000:])
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
