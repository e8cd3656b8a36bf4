#!/usr/bin/env python3
"""push and pop on the real windows: the stacking order read back with xwininfo (top first).
`pop N` raises window N, `push N` lowers it, and `push`/`pop` without a number raise the control
panel, the command window and then the view window, so the view ends on top.

usage: window_stacking.py QUIXORAN_BINARY
Exits 77 (skipped) without a display or without xwininfo.
"""
import os, re, shutil, subprocess, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_driver import Program, wait_for  # noqa: E402

VIEW, PANEL, COMMAND = "Quixoran Arena", "Quixoran Control Panel", "Quixoran Command Window"


def stacking(env):
    out = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True, env=env).stdout
    return [name for name in re.findall(r'"(Quixoran[^"]*)"', out) if name in (VIEW, PANEL, COMMAND)]


def main():
    if not os.environ.get("DISPLAY") or not shutil.which("xwininfo"):
        return 77
    home = tempfile.mkdtemp(prefix="qxstack-")
    env = dict(os.environ)
    p = Program(sys.argv[1], home, args=("-stdin",), files=True)
    failures = []
    try:
        wait_for(lambda: len(stacking(env)) == 3)
        p.send("unknot")  # a knot to save: the program's markers are knot files here
        # (command line, the window that must be on top, or at the bottom for push)
        steps = [
            ("pop 0", VIEW, None),
            ("push 0", None, VIEW),
            ("pop 2", COMMAND, None),
            ("push 2", None, COMMAND),
            ("pop 1", PANEL, None),
            ("pop", VIEW, None),
            ("push 0", None, VIEW),
            ("push", VIEW, None),
            ("pop 7", VIEW, None),  # no such window: nothing changes
        ]
        for line, top, bottom in steps:
            p.send(line)
            order = stacking(env)
            if top and (not order or order[0] != top):
                failures.append(f"after `{line}' {top} is not on top: {order}")
            if bottom and (not order or order[-1] != bottom):
                failures.append(f"after `{line}' {bottom} is not at the bottom: {order}")
        order = stacking(env)
        if order[:2] != [VIEW, COMMAND]:  # raised in the order panel, command, view
            failures.append(f"the raisers' order is not panel, command, view: {order}")
        p.finish()
    finally:
        if p.alive():
            p.p.kill()
        shutil.rmtree(home, ignore_errors=True)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
