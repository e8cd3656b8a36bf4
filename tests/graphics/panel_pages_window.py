#!/usr/bin/env python3
"""The main and dynamics pages, user buttons and the zoo grid on the real windows, driven from
outside: buttons pressed with `panel click` and with xdotool on the panel window, a check box and a
slider worked with xdotool, a zoo cell picked with a click in the view window, and the results read
back through `par` and `homfly` on standard input.

usage: panel_pages_window.py QUIXORAN_BINARY
Exits 77 (skipped) without a display or without xdotool and xwininfo.
"""
import os, re, shutil, subprocess, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_driver import Program  # noqa: E402

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def xwininfo(wid):
    out = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
    get = lambda key: int(re.search(key + r":\s+(-?\d+)", out).group(1))
    return get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"), get("Height")


def screen_width():
    out = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True).stdout
    return int(re.search(r"Width:\s+(\d+)", out).group(1))


class Run(Program):
    def __init__(self, binary, home):
        super().__init__(binary, home)
        self.panel = self.find("Quixoran Control Panel")
        self.view = self.find("^Quixoran Arena$")
        self.settle()

    # Pixels of a point in panel units (x to the right, y up); the panel is 160 units wide.
    def panel_pixels(self, x, y):
        _, _, w, h = xwininfo(self.panel)
        made_w = w if w < 428 else min(428, (screen_width() - 1) * 429 // 1280)
        scale = 160.0 / made_w
        return round(x * w / (scale * w)), round(h - y * h / (scale * h))


def par(run, name):
    # The whole line: the value may come in a later piece of output than the name.
    start = len(run.read())
    run.write("par " + name + "\n")
    line = re.compile(re.escape(name) + r" = (\S+)\n")
    m = run.wait_for(lambda: line.search(run.read()[start:]))
    return m.group(1) if m else None


def main():
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool") or not shutil.which("xwininfo"):
        print("skipped: needs a display, xdotool and xwininfo")
        return 77
    binary = sys.argv[1]
    home = tempfile.mkdtemp(prefix="qx_pages_")
    run = Run(binary, home)
    try:
        check(run.panel is not None and run.view is not None, "the panel and view windows open")
        if run.panel is None or run.view is None:
            return 1

        # The zoo of table entries 1 to 64; the cell in row 0, column 2 holds entry 3, the knot 4.1.
        text = run.ask("panel click A", until="Click on a knot to load it.")
        check("Click any mouse button to terminate loading of zoo." in text, "the A button opens the grid")
        check("Click on a knot to load it." in text, f"the grid finishes loading: {text[-300:]!r}")
        _, _, vw, vh = xwininfo(run.view)
        cw, ch = vw // 8, vh // 8
        run.xdo("mousemove", "--window", run.view, int(2.5 * cw), int(0.5 * ch), "click", "1")
        picked = run.ask("homfly")
        table = run.ask("load 4.1;homfly")
        poly = lambda t: [l for l in t.splitlines() if "L" in l and "M" in l]
        check(poly(picked) and poly(picked) == poly(table),
              f"the picked cell is the table's 4.1: {picked!r} vs {table!r}")
        check(par(run, "vscale") not in (None, "0.35"), "the pick gives the view scale back")

        # A click in the strip beside the cells or on a blank cell leaves the knot alone.
        run.ask("reset all;unknot 20")
        text = run.ask("panel click Rand", until="Click any mouse button")
        run.xdo("mousemove", "--window", run.view, 5, 5, "click", "1")  # stops the loading
        run.xdo("mousemove", "--window", run.view, vw - 1, vh - 1, "click", "1")
        text = run.ask("echo still-waiting")
        check("still-waiting" in text, "the program answers after clicks beside the grid")

        # User buttons: one defined at run time and pressed by its label.
        run.ask("panel set main")
        run.ask('button MAIN hello "echo pressed-hello" 100 10 30 10')
        text = run.ask("panel click hello", until="pressed-hello")
        check("pressed-hello" in text, "a user button runs its command")

        # The Dyna page: the " elec " check box clicked with xdotool flips elecforce.
        run.ask("panel set dyna")
        before = par(run, "elecforce")
        px, py = run.panel_pixels(4 + 4, 263 + 4)
        run.xdo("mousemove", "--window", run.panel, px, py, "click", "1")
        after = par(run, "elecforce")
        check(before is not None and after is not None and before != after,
              f"the elec box flips elecforce: {before} -> {after}")
        # The dstep slider dragged to its right end.
        run.ask("dstep = 1")
        run.ask("panel update")
        y = 43 + 46 + 5
        x0, y0 = run.panel_pixels(4 + 6, y)
        x1, _ = run.panel_pixels(4 + 151, y)
        run.xdo("mousemove", "--window", run.panel, x0, y0, "mousedown", "1")
        run.xdo("mousemove", "--window", run.panel, (x0 + x1) // 2, y0)
        run.xdo("mousemove", "--window", run.panel, x1 + 30, y0, "mouseup", "1")
        dstep = par(run, "dstep")
        check(dstep is not None and int(dstep) > 50, f"dragging dstep to the right end raises it: {dstep}")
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
