#!/usr/bin/env python3
"""Seeded random use of all three windows (view, control panel, command window): pointer moves,
clicks and drags, keys, commands typed into the command window and lines sent on standard input,
mixed with commands that change the knot under the modes (sketch, edit, select, crossing labels).
Fails on any sanitizer report or OpenGL error on standard error, or when the program ends before
it is told to. A failure prints the seed and the last events, so the run can be repeated.

usage: random_events.py QUIXORAN_BINARY SEED SECONDS
Exits 77 (skipped) without a display or without xdotool and xwininfo.
"""
import os, random, re, shutil, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_driver import Program  # noqa: E402
from panel_pages_window import xwininfo  # noqa: E402

# Commands of ordinary use that change the knot, the mode or what the view shows.
COMMANDS = [
    "torus 2 3", "torus 2 5", "knot number 5", "unknot 12", "delete all", "undo", "untran",
    "dowker", "gauss", "crossing", "dowker projection y", "dowker projection z", "txt on", "txt xing 1",
    "txt xing 0", "sketch", "panel set sketch", "panel set main", "panel set edit", "panel set celtic",
    "select on", "select off", "select init", "select bfacf", 'select action 0 Hello_knot "echo clicked"',
    'select action 1 Second "echo other"', "vscale = 0.5", "vscale = 1", "rotate x 30", "cut 3",
    "split cyl 2", "hide toggle", "unhide all", "clip", "info", "redraw", "glsl shader Brick", "glsl off",
    "texture checker", "texture on", "texture off", "panel set celtic", "celtic", "colour show",
]
# Keys of the view and the command window; Escape (which exits) is left out.
KEYS = ["a", "b", "c", "d", "e", "f", "g", "k", "m", "n", "p", "q", "r", "s", "t", "u", "w", "x", "z",
        "1", "2", "space", "Left", "Right", "Up", "Down", "Prior", "Next", "BackSpace", "Delete",
        "ctrl+a", "ctrl+z", "shift+Delete"]
REPORT = re.compile(r"AddressSanitizer|runtime error:|OpenGL Error")


class Session:
    def __init__(self, binary, home, seed):
        self.home = home
        self.marks = 0
        self.errors = os.path.join(home, "stderr.txt")
        self.p = Program(binary, home, args=("-stdin",), stderr=self.errors)
        self.rng = random.Random(seed)
        self.log = []
        self.windows = {}
        for key, name in (("view", "^Quixoran Arena$"), ("panel", "Quixoran Control Panel"),
                          ("command", "Quixoran Command Window")):
            wid = self.p.find(name)
            if wid:
                self.windows[key] = wid
        self.sync(limit=120)

    def sync(self, limit=60):
        """Waits until the program has run every line sent before: the command window holds its
        text, so the marker is an echo into a file (written whatever the knot holds)."""
        self.marks += 1
        path = os.path.join(self.home, f"qx-mark-{self.marks}")
        self.p.write(f"echo mark > {path}\n")
        done = self.p.wait_for(lambda: os.path.exists(path) or not self.p.alive(), limit)
        if os.path.exists(path):
            os.unlink(path)
        return bool(done) and self.p.alive()

    def xdo(self, *args):
        self.log.append("xdotool " + " ".join(str(a) for a in args))
        subprocess.run(["xdotool"] + [str(a) for a in args], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def point(self, key):
        _, _, w, h = xwininfo(self.windows[key])
        if key == "panel":
            # Not the top band, where the exit button is on every page.
            return self.rng.randrange(2, w - 2), self.rng.randrange(h // 5, h - 2)
        return self.rng.randrange(2, max(3, w - 2)), self.rng.randrange(2, max(3, h - 2))

    def button(self, key):
        # The right button opens the menus of the panel and the command window (their exit too).
        return self.rng.choice([1, 1, 2, 3] if key == "view" else [1, 1, 2])

    def step(self):
        r = self.rng
        key = r.choice(list(self.windows))
        wid = self.windows[key]
        kind = r.choices(["move", "click", "drag", "key", "type", "line"], [5, 4, 3, 3, 1, 2])[0]
        if kind == "move":
            x, y = self.point(key)
            self.xdo("mousemove", "--window", wid, x, y)
        elif kind == "click":
            x, y = self.point(key)
            self.xdo("mousemove", "--window", wid, x, y, "click", self.button(key))
        elif kind == "drag":
            b = self.button(key)
            args = ["mousemove", "--window", wid, *self.point(key), "mousedown", b]
            for _ in range(r.randrange(1, 5)):
                args += ["mousemove", "--window", wid, *self.point(key)]
            self.xdo(*args, "mouseup", b)
        elif kind == "key":
            target = self.windows.get(r.choice(["view", "command"]), wid)
            self.xdo("key", "--window", target, r.choice(KEYS))
        elif kind == "type" and "command" in self.windows:
            self.xdo("key", "--window", self.windows["command"], "ctrl+u")
            self.xdo("type", "--window", self.windows["command"], r.choice(COMMANDS))
            self.xdo("key", "--window", self.windows["command"], "Return")
        else:
            line = r.choice(COMMANDS)
            self.log.append("stdin: " + line)
            self.p.write(line + "\n")


def main():
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool") or not shutil.which("xwininfo"):
        print("skipped: needs a display, xdotool and xwininfo")
        return 77
    binary, seed, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    home = tempfile.mkdtemp(prefix="qx_random_")
    s = Session(binary, home, seed)
    problems = []
    try:
        if set(s.windows) != {"view", "panel", "command"}:
            problems.append(f"the three windows open: {sorted(s.windows)}")
        end = time.time() + seconds
        events = 0
        while not problems and time.time() < end:
            s.step()
            events += 1
            # Now and then the program catches up, so the events are not only queued.
            if events % 8 == 0 and not s.sync(float(os.environ.get("QX_SYNC_LIMIT", "60"))):
                problems.append("the program answers")
            if not s.p.alive():
                problems.append("the program runs until it is stopped")
    finally:
        if problems and os.environ.get("QX_SHOTS"):
            for k, w in s.windows.items():
                subprocess.run(["import", "-window", w, os.path.join(os.environ["QX_SHOTS"], k + ".png")])
        s.p.finish()
        err = open(s.errors, errors="replace").read() if os.path.exists(s.errors) else ""
        shutil.rmtree(home, ignore_errors=True)
    if REPORT.search(err):
        problems.append("no sanitizer report and no OpenGL error")
    if problems:
        print(f"seed {seed}: " + "; ".join(problems))
        print("last events:\n  " + "\n  ".join(s.log[-40:]))
        print(err[-6000:])
        return 1
    print(f"ok: {events} events")
    return 0


if __name__ == "__main__":
    sys.exit(main())
