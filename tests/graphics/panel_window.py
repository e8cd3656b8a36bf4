#!/usr/bin/env python3
"""The real control-panel window under a display, driven from outside: its geometry read with
xwininfo, tab clicks, typing and resizing done with xdotool, the results read back through the
panel command on standard input, and the memo written at exit read by the next run.

usage: panel_window.py QUIXORAN_BINARY
Exits 77 (skipped) without a display or without xdotool and xwininfo.
"""
import os, re, shutil, subprocess, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_driver import Program, wait_for  # noqa: E402

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def xwininfo(wid):
    out = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
    get = lambda key: int(re.search(key + r":\s+(-?\d+)", out).group(1))
    return get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"), get("Height")


def screen_size():
    out = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True).stdout
    return int(re.search(r"Width:\s+(\d+)", out).group(1)), int(re.search(r"Height:\s+(\d+)", out).group(1))


# The window's size and place on a screen (separate windows, no root window).
def expected_geometry(sw, sh):
    view = min(827, (sh - 1) * 827 // 1024, (sh - 126 - 30 - 15 - 30) & ~1)  # room for the command window below
    requested = view + 108
    if (sw, sh) == (1440, 900):
        return 813, 15, 344, 663
    if sh <= 776:
        return 633, 15, 283, 545
    largest = sw - 1
    w = largest * 429 // 1280 if largest <= 1282 else 429
    h = w * 827 // 429
    x = min(requested, largest - w - 8)
    if w > 428 or h > 825:
        w, h = 428, 825
    return x, 15, w, h


class Run(Program):
    def __init__(self, binary, home):
        super().__init__(binary, home)
        self.wid = self.find("Quixoran Control Panel")
        self.settle()  # the interface script and the memo run 0.02 .. 0.2 s after the windows open

    # Pixels of a point in panel units (x to the right, y up): the extent stays as it was made
    # and stretches with the window.
    def pixels(self, x, y):
        _, _, w, h = xwininfo(self.wid)
        return round(x * w / self.extent[0]), round(h - y * h / self.extent[1])

    def click_units(self, x, y, button="1"):
        px, py = self.pixels(x, y)
        self.xdo("mousemove", "--window", self.wid, str(px), str(py), "click", button)


def main():
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool") or not shutil.which("xwininfo"):
        print("skipped: needs a display, xdotool and xwininfo")
        return 77
    binary = sys.argv[1]
    home = tempfile.mkdtemp(prefix="qx_panel_")
    try:
        sw, sh = screen_size()
        run = Run(binary, home)
        check(run.wid is not None, "the panel window opens with its title")
        if run.wid is None:
            print(run.finish())
            return 1
        x, y, w, h = xwininfo(run.wid)
        ex = expected_geometry(sw, sh)
        check((x, y, w, h) == ex, f"geometry on {sw}x{sh}: {(x, y, w, h)} expected {ex}")
        # Entering and leaving pages names the view window.
        view = subprocess.run(["xdotool", "search", "--pid", str(run.p.pid), "--name", "^Quixoran Arena$"],
                              capture_output=True, text=True).stdout.split()
        check(len(view) == 1, "the view window is found by its title")
        titles = []
        for page in ["edit", "main", "tc", "4d", "sketch", "celtic", "main"]:
            run.send("panel set " + page)
            if view:
                titles.append(subprocess.run(["xdotool", "getwindowname", view[0]], capture_output=True,
                                             text=True).stdout.strip())
        check(titles == ["Quixoran Edit", "Quixoran Arena", "Tangle Calculator Stack", "Quixoran 4D Arena",
                         "Quixoran Sketch", "Quixoran Celtic", "Quixoran Arena"], f"view titles by page: {titles}")
        scale = 160.0 / (w if w < 428 else (sw - 1) * 429 // 1280 if sw - 1 <= 1282 else 429)
        run.extent = (scale * w, scale * h)
        # The Dyna tab: second of the front row of group A on the main page.
        tab_w = run.extent[0] / 7
        tab_h = tab_w * 0.875 * 0.5
        top = run.extent[1]
        run.click_units(1.5 * tab_w, top - 1.5 * tab_h)
        run.send("panel info")
        # A press on the Main tab released outside it fires nothing.
        px, py = run.pixels(0.5 * tab_w, top - 1.5 * tab_h)
        run.xdo("mousemove", "--window", run.wid, str(px), str(py), "mousedown", "1", "mousemove", "--window",
                run.wid, str(w // 2), str(h // 2), "mouseup", "1")
        run.send("panel info")
        # Keys typed into the panel go to the command line.
        run.xdo("type", "--window", run.wid, "echo typed in panel")
        run.xdo("key", "--window", run.wid, "Return")
        # A typed line longer than the line buffer is refused whole, and the next one runs.
        run.xdo("type", "--window", run.wid, "echo " + "A" * 100 + " echo cut")
        run.xdo("key", "--window", run.wid, "Return")
        run.xdo("type", "--window", run.wid, "echo typed after")
        run.xdo("key", "--window", run.wid, "Return")
        # The measuring press (middle button) prints where it was.
        run.click_units(80, 100, button="2")
        # A press on an empty place gives the window its proportions back.
        run.xdo("windowsize", run.wid, "400", "400")
        run.click_units(80, 60)
        wait_for(lambda: xwininfo(run.wid)[2:] == (207, 400))
        _, _, w2, h2 = xwininfo(run.wid)
        check((w2, h2) == (207, 400), f"a 400 x 400 panel becomes 207 x 400, got {w2} x {h2}")
        out = run.finish()
        pages = re.findall(r"Current control panel is (\d+), subpanel (\d+)", out)
        check(pages[:2] == [("4096", "1"), ("4096", "1")], f"the Dyna tab shows page 4096: {pages}")
        check("\ntyped in panel\n" in out, "typed keys reach the command line")
        check("line too long (more than 101 characters): not run" in out and "AAAAAAAAAA" not in out.replace(
              "echo " + "A" * 96, "") and "\ntyped after\n" in out, "an over-long typed line is refused whole: " + out[-600:])
        m = re.search(r"x = ([\d.]+), y = ([\d.]+), dx = [\d.]+, dy = [\d.]+", out)
        check(m is not None and abs(float(m.group(1)) - 80) < 1 and abs(float(m.group(2)) - 100) < 1,
              "the measuring press prints its point")
        memo_path = os.path.join(home, ".Quixoran", "cpanelMemo.qxs")
        memo = open(memo_path).read() if os.path.exists(memo_path) else ""
        check(memo == "require cPanelTabLayout 7\n\npanel lastsubpanel 9 3\npanel set 12 0\npanel memo 1\n",
              f"the memo of a run that showed Dyna: {memo!r}")
        # The next run opens on the page the memo names.
        run = Run(binary, home)
        run.send("panel info")
        out = run.finish()
        check("Current control panel is 4096, subpanel 1" in out, "the memo reopens the Dyna page")
        if failures:
            print(out)
        return 1 if failures else 0
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
