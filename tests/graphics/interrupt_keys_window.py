#!/usr/bin/env python3
"""Ctrl-C pressed for real in the view window stops a long loop that holds the main loop (a
repetition of ten million commands, an until whose condition never holds, view animations,
paced redraws, projection searches and demo draws as long as their numbers ask), and the
program answers the next line; the loops would otherwise run for minutes or for ever.

usage: interrupt_keys_window.py QUIXORAN_BINARY
Exits 77 (skipped) without a display or without xdotool and xwininfo.
"""
import os, shutil, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_pages_window import Run, check, failures  # noqa: E402
from window_driver import wait_for  # noqa: E402

LOOPS = ["#10000000 nop", "until nbeads 0 nop",
         # waits and searches whose length comes from a number typed: a tween of 10^9 seconds, the
         # slowest frame rate (a frame in 1000 seconds), 2^31 random projections, a demo whose one
         # chance is 1e-300, 2^31 deformation frames
         "animate keyframe 0;animate tween 0 0 1e9", "disp limit 0.001;disp",
         "torus 2 3;project minxings 2147483647", "deform store;torus 2 5;deform go 2147483647",
         "demo Ndemos 1;demo prob 0 1e-300;demo"]


def main():
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool") or not shutil.which("xwininfo"):
        print("skipped: needs a display, xdotool and xwininfo")
        return 77
    with tempfile.TemporaryDirectory(prefix="qx_keys_", ignore_cleanup_errors=True) as home:
        return press(home)


def press(home):
    run = Run(sys.argv[1], home)
    try:
        check(run.view is not None, "the view window opens")
        if run.view is None:
            return 1
        run.xdo("mousemove", "--window", run.view, 40, 40)
        for k, loop in enumerate(LOOPS):
            start = len(run.read())
            run.write(f"echo loop-{k}-started\n{loop}\n")
            check(wait_for(lambda: f"loop-{k}-started" in run.read()[start:]), f"{loop}: the loop starts")
            run.xdo("key", "ctrl+c")
            text = run.ask(f"echo after-{k}", until=f"after-{k}")
            check(f"after-{k}" in text, f"{loop}: the program answers after Ctrl-C: {run.read()[start:]!r}")
            check("Ctrl-C in a window: interrupting" in run.read()[start:], f"{loop}: the interrupt is said")
    finally:
        run.finish()
    if failures:
        print("\n".join(failures))
        return 1
    print("Ctrl-C stops the long loops")
    return 0


if __name__ == "__main__":
    sys.exit(main())
