#!/usr/bin/env python3
"""The function keys pressed for real in the view window with xdotool: F1 to F12 alone and with
Shift, Control and both each run the text of their own bank; colons in a bound text separate its
commands, braces became quotes; a key without a text, and a key of another bank, run nothing.

usage: function_keys_window.py QUIXORAN_BINARY
Exits 77 (skipped) without a display or without xdotool and xwininfo.
"""
import os, shutil, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_pages_window import Run, check, failures  # noqa: E402

# (xdotool key, the bank word of the function command, key number)
PRESSES = [
    ("F1", "", 1), ("F12", "", 12), ("shift+F3", "s", 3), ("ctrl+F3", "c", 3),
    ("ctrl+shift+F1", "cs", 1), ("shift+ctrl+F12", "sc", 12),
]


def main():
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool") or not shutil.which("xwininfo"):
        print("skipped: needs a display, xdotool and xwininfo")
        return 77
    with tempfile.TemporaryDirectory(prefix="qx_fkeys_", ignore_cleanup_errors=True) as home:
        return press(home)


def press(home):
    run = Run(sys.argv[1], home)
    try:
        check(run.view is not None, "the view window opens")
        if run.view is None:
            return 1
        for _, bank, k in PRESSES:
            word = {"": "plain", "s": "shift", "c": "ctrl", "cs": "both", "sc": "both"}[bank]
            run.ask(f"function {bank} {k} echo {{{word} F{k}}}: echo done-{word}-{k}".replace("  ", " "))
        # Keys go to the window under the pointer (no window manager on the test display).
        run.xdo("mousemove", "--window", run.view, 40, 40)
        for key, bank, k in PRESSES:
            word = {"": "plain", "s": "shift", "c": "ctrl", "cs": "both", "sc": "both"}[bank]
            start = len(run.read())
            run.xdo("key", key)
            text = run.read()[start:]
            check(f'\necho "{word} F{k}"; echo done-{word}-{k}\n' in text,
                  f"{key} echoes its bank's text with ';' between the commands: {text!r}")
            check(f"\n{word} F{k}\ndone-{word}-{k}\n" in text, f"{key} runs both commands of the text: {text!r}")
            others = [w for w in ("plain", "shift", "ctrl", "both") if w != word]
            check(not any(f"done-{w}-" in text for w in others), f"{key} runs no other bank's key: {text!r}")
        # Unbound keys: plain F5, Shift-F1 (only plain F1 is bound), Control-F12.
        start = len(run.read())
        for key in ("F5", "shift+F1", "ctrl+F12"):
            run.xdo("key", key)
        text = run.read()[start:]
        check("done-" not in text and "echo" not in text, f"a key without a text runs nothing: {text!r}")
        # A text bound afterwards is what the key runs next.
        run.ask("function 12 echo {new text}")
        start = len(run.read())
        run.xdo("key", "F12")
        text = run.read()[start:]
        check("new text" in text and "done-plain-12" not in text, f"rebinding F12 replaces its text: {text!r}")
    finally:
        run.finish()
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("function keys: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
