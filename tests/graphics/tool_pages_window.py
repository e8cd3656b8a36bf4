#!/usr/bin/env python3
"""The tool pages on the real windows, driven from outside: sliders of the export and tangle
calculator pages dragged with xdotool and read back through `par`, and a sketch-page turn pressed
with xdotool and seen in the knot's coordinates.

usage: tool_pages_window.py QUIXORAN_BINARY
Exits 77 (skipped) without a display or without xdotool and xwininfo.
"""
import os, re, shutil, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_pages_window import Run, check, failures, par  # noqa: E402


# Drags the knob of the slider at panel (x, y) with the given length from its left end past its
# right end (right=True) or the other way.
def drag(run, x, y, length, right=True):
    ya = y + 5
    a, py = run.panel_pixels(x + 6, ya)
    b, _ = run.panel_pixels(x + length - 1, ya)
    start, end = (a, b + 30) if right else (b, max(a - 30, 0))
    run.xdo("mousemove", "--window", run.panel, start, py, "mousedown", "1")
    run.xdo("mousemove", "--window", run.panel, (start + end) // 2, py)
    run.xdo("mousemove", "--window", run.panel, end, py, "mouseup", "1")


def main():
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool") or not shutil.which("xwininfo"):
        print("skipped: needs a display, xdotool and xwininfo")
        return 77
    binary = sys.argv[1]
    home = tempfile.mkdtemp(prefix="qx_tools_")
    run = Run(binary, home)
    try:
        check(run.panel is not None and run.view is not None, "the panel and view windows open")
        if run.panel is None or run.view is None:
            return 1
        # Export page: " sradius" (0.02 .. 2, log, a thumbwheel: it turns on past the end) from its
        # lowest value to its right end.
        run.ask("panel set export")
        run.ask("sradius = 0.02")
        run.ask("panel update")
        drag(run, 4, 92, 74, right=True)
        value = par(run, "sradius")
        check(value is not None and float(value) > 1.5, f"dragging sradius right raises it toward 2: {value}")

        # Tangle calculator page: " tgvas" (1 .. 5) from its lowest value to its right end.
        run.ask("panel set 14")
        run.ask("tgvas = 1")
        run.ask("panel update")
        drag(run, 4, 118, 74, right=True)
        value = par(run, "tgvas")
        check(value is not None and float(value) > 4, f"dragging tgvas right raises it toward 5: {value}")

        # Sketch page: "z 90" at (56, 239) turns the knot a quarter about z: bead 0 of the
        # unknot moves from (x, 0) to (0, x).
        run.ask("unknot")
        before = run.ask("bead 0 ?", until="\n")
        run.ask("panel set sketch")
        run.ask("panel update")
        run.settle()
        px, py = run.panel_pixels(56 + 11, 239 + 5)
        run.xdo("mousemove", "--window", run.panel, px, py, "click", "1")
        after = run.ask("bead 0 ?", until="\n")
        nums = lambda t: [float(v) for v in re.findall(r"-?\d+\.\d+", t)[:3]]
        b, a = nums(before), nums(after)
        check(len(b) == 3 and len(a) == 3 and abs(a[0] + b[1]) < 1e-3 and abs(a[1] - b[0]) < 1e-3,
              f"z 90 turns (x, y) to (-y, x): {before!r} -> {after!r}")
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
