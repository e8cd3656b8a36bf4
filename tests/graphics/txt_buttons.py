#!/usr/bin/env python3
"""Text buttons in the real view window, clicked from outside with xdotool: a click runs the
button's action, a press on one button released on another runs nothing, a hidden button takes
no click, and a button whose action deletes itself is safe. The actions write labels whose
presence is read back with `txt list` on standard input.

usage: txt_buttons.py QUIXORAN_BINARY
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


def window_height(wid):
    out = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
    return int(re.search(r"Height:\s+(\d+)", out).group(1))


class Run(Program):
    def __init__(self, binary, home):
        super().__init__(binary, home, args=("-stdin", "-nomonitor", "-nopanel"))
        self.wid = self.find("^Quixoran Arena$")
        self.settle()

    # Window pixels (y from the top) of a point 3 pixels into a label placed at x, y (y up).
    def point(self, x, y):
        return str(x + 3), str(window_height(self.wid) - (y + 3))

    def click(self, x, y):
        px, py = self.point(x, y)
        self.xdo("mousemove", "--window", self.wid, px, py, "click", "1")

    def drag(self, a, b):
        ax, ay = self.point(*a)
        bx, by = self.point(*b)
        self.xdo("mousemove", "--window", self.wid, ax, ay, "mousedown", "1", "mousemove", "--window", self.wid, bx,
                 by, "mouseup", "1")


def main():
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool") or not shutil.which("xwininfo"):
        print("skipped: needs a display, xdotool and xwininfo")
        return 77
    home = tempfile.mkdtemp(prefix="qx_txt_")
    try:
        run = Run(sys.argv[1], home)
        check(run.wid is not None, "the view window opens")
        if run.wid is None:
            print(run.finish())
            return 1
        for line in ["txt on", "txt fill on",
                     'txt 100 100 AAAAAA "txt 5 500 ranA"',
                     'txt 300 100 BBBBBB "txt 5 520 ranB"',
                     'txt 500 100 Self "txt delete Self"',
                     "txt group hid", 'txt 100 200 HHHHHH "txt 5 540 ranH"', "txt group 0",
                     "txt group hid off"]:
            run.send(line)
        run.click(100, 100)             # runs A once
        run.drag((100, 100), (300, 100))  # pressed on A, released on B: nothing
        run.click(100, 200)             # hidden: nothing
        run.click(500, 100)             # deletes itself
        run.send("txt list")
        out = run.finish()
        if os.environ.get("QX_TXT_DEBUG"):  # the whole transcript, for a failing run
            print(out)
        labels = re.findall(r"\d+/[^:\n]*: >([^<]*)<", out)
        check(labels.count("ranA") == 1, f"a click runs the action once: {labels}")
        check("ranB" not in labels, f"press on A and release on B runs nothing: {labels}")
        check("ranH" not in labels, f"a hidden button takes no click: {labels}")
        check("Self" not in labels, f"the button that deletes itself is gone: {labels}")
        check("AAAAAA" in labels and "BBBBBB" in labels, f"the buttons stay: {labels}")
        check("Exiting Quixoran" in out, "the program exits normally after the clicks")
    finally:
        shutil.rmtree(home, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
