#!/usr/bin/env python3
"""Edit mode on the real view window, driven from outside with xdotool: the Edit page entered and
left by `panel set`, a bead dragged with the move tool, a bead deleted and a cylinder split with the
tool keys held, a component handle clicked and the component deleted with DEL, a worm segment
pivoted, and the knot read back with `bead` and `worm set` on standard input.

usage: edit_mode_window.py QUIXORAN_BINARY
Exits 77 (skipped) without a display or without xdotool and xwininfo.
"""
import os, re, shutil, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_pages_window import Run, check, failures, xwininfo  # noqa: E402

NUM = r"-?\d+\.\d+"


def bead(run, i):
    text = run.ask(f"bead {i}", until="\n")
    v = [float(x) for x in re.findall(NUM, text)[:3]]
    return v if len(v) == 3 else None


def bead_count(run, limit=40):
    for n in range(limit):
        if "no bead with index" in run.ask(f"bead {n}", until="\n"):
            return n
    return limit


# GLUT window pixels (y from the top) of a world point.
def pixels(run, p):
    text = run.ask("vpproject %f %f %f" % tuple(p), until="\n")
    v = [float(x) for x in re.findall(NUM, text)[:3]]
    _, _, _, h = xwininfo(run.view)
    return round(v[0]), h - round(v[1])


def drag(run, a, b):
    run.xdo("mousemove", "--window", run.view, a[0], a[1])
    run.xdo("mousedown", "1")
    run.xdo("mousemove", "--window", run.view, (a[0] + b[0]) // 2, (a[1] + b[1]) // 2)
    run.xdo("mousemove", "--window", run.view, b[0], b[1])
    run.xdo("mouseup", "1")


def click_holding(run, key, at):
    run.xdo("mousemove", "--window", run.view, at[0], at[1])
    run.xdo("keydown", key)
    run.xdo("click", "1")
    run.xdo("keyup", key)


def main():
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool") or not shutil.which("xwininfo"):
        print("skipped: needs a display, xdotool and xwininfo")
        return 77
    home = tempfile.mkdtemp(prefix="qx_edit_")
    run = Run(sys.argv[1], home)
    try:
        check(run.view is not None, "the view window opens")
        if run.view is None:
            return 1
        # Twelve beads on a circle in the screen plane; the move tool with its defaults moves one bead.
        run.ask("unknot 12;vscale = 0.4;edit prohibit 1 join 0")
        run.ask("panel set edit")
        run.ask("panel update")
        run.settle()
        b0, b1 = bead(run, 0), bead(run, 1)
        start = pixels(run, b0)
        drag(run, start, (start[0], start[1] - 60))
        a0, a1 = bead(run, 0), bead(run, 1)
        check(a0 is not None and a0[1] > b0[1] + 0.5 and abs(a0[0] - b0[0]) < 1e-3 and abs(a0[2] - b0[2]) < 1e-3,
              f"dragging bead 0 upwards moves it along y alone: {b0} -> {a0}")
        check(a1 == b1, f"its neighbour stays (region of influence 0): {b1} -> {a1}")
        # A drag on the background turns the view and leaves the beads alone.
        drag(run, (20, 20), (60, 40))
        check(bead(run, 0) == a0, "a drag on the background moves no bead")

        # d held: a click on bead 3 deletes it.
        run.ask("untran")
        n = bead_count(run)
        click_holding(run, "d", pixels(run, bead(run, 3)))
        check(bead_count(run) == n - 1, f"d and a click delete a bead: {n} -> {bead_count(run)}")
        # s held: a click on the middle of the first cylinder inserts a bead there.
        n = bead_count(run)
        p, q = bead(run, 0), bead(run, 1)
        mid = [(p[k] + q[k]) / 2 for k in range(3)]
        click_holding(run, "s", pixels(run, mid))
        check(bead_count(run) == n + 1, f"s and a click split a cylinder: {n} -> {bead_count(run)}")
        new = bead(run, 1)
        check(new is not None and all(abs(new[k] - mid[k]) < 1e-3 for k in range(3)),
              f"the new bead is the cylinder's midpoint: {new} vs {mid}")
        # The default tool is back once the key is up: a drag moves a bead again.
        b5 = bead(run, 5)
        at = pixels(run, b5)
        drag(run, at, (at[0] + 40, at[1]))
        moved = bead(run, 5)
        check(moved is not None and moved[0] > b5[0] + 0.3, f"after the key the move tool is back: {b5} -> {moved}")

        # Leaving the page takes the edit callbacks out: the same drag now turns the view only.
        run.ask("panel set main")
        run.ask("panel update")
        run.settle()
        b5 = bead(run, 5)
        at = pixels(run, b5)
        drag(run, at, (at[0] + 40, at[1]))
        check(bead(run, 5) == b5, "off the Edit page a drag on a bead moves no bead")

        # Back on the page: a click on the component's handle (40 pixels beside the first
        # cylinder's midpoint, away from the window centre) selects it, and DEL deletes it.
        run.ask("panel set edit")
        run.ask("panel update")
        run.settle()
        p, q = bead(run, 0), bead(run, 1)
        a, b = pixels(run, p), pixels(run, q)
        m = pixels(run, [(p[k] + q[k]) / 2 for k in range(3)])
        _, _, w, h = xwininfo(run.view)
        e = (m[0] - w / 2, m[1] - h / 2)
        d = (b[0] - a[0], b[1] - a[1])
        dd = d[0] * d[0] + d[1] * d[1]
        along = (e[0] * d[0] + e[1] * d[1]) / dd if dd else 0
        perp = (e[0] - along * d[0], e[1] - along * d[1])
        length = (perp[0] ** 2 + perp[1] ** 2) ** 0.5 or 1
        handle = (round(m[0] + 40 * perp[0] / length), round(m[1] + 40 * perp[1] / length))
        run.xdo("mousemove", "--window", run.view, handle[0], handle[1])
        run.xdo("click", "1")
        run.xdo("key", "Delete")
        check(bead_count(run) == 0, f"a handle click and DEL delete the component: {bead_count(run)} beads left")

        # p held: a drag of 108 pixels to the right turns one worm segment's theta by one radian,
        # and the release builds the knot again from the worms.
        run.ask("worm theta 30 0;worm phi 30 0;worm tau 30 0;worm number 8 0;worm")
        def thetas():
            out = {}
            for k in range(8):
                m = re.search(r"theta = (" + NUM + ")", run.ask(f"worm set {k}", until="tau"))
                out[k] = float(m.group(1)) if m else None
            return out
        before, last = thetas(), bead(run, 8)
        at = pixels(run, bead(run, 4))
        run.xdo("mousemove", "--window", run.view, at[0], at[1])
        run.xdo("keydown", "p")
        run.xdo("mousedown", "1")
        run.xdo("mousemove", "--window", run.view, at[0] + 54, at[1])
        run.xdo("mousemove", "--window", run.view, at[0] + 108, at[1])
        run.xdo("mouseup", "1")
        run.xdo("keyup", "p")
        after = thetas()
        changed = [k for k in before if before[k] is not None and after[k] is not None and abs(after[k] - before[k]) > 1e-3]
        check(len(changed) == 1 and abs((after[changed[0]] - before[changed[0]]) % 360 - 57.29578) < 1e-3,
              f"one segment's theta turns by one radian: {before} -> {after}")
        check(bead(run, 8) != last, f"the knot is built again from the turned worm: {last} -> {bead(run, 8)}")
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
