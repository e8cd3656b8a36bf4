#!/usr/bin/env python3
"""A windowed start as a user meets it, on the real windows: the view, the control panel and the
command window open side by side without covering one another and inside the screen; the view
draws smooth tubes, and neither the start-up nor the panel's own scripts (run a moment after the
panel opens) change a drawing mode the user has set; a table knot loaded by its name fits the view
(the view's border rows and columns stay background, its middle shows the knot).

The program runs with -stdin and all three windows, so its output goes to the command window;
answers are read from echo files (`WORD > FILE'), and the test waits for each file to appear.

usage: start_window.py QUIXORAN_BINARY
Exits 77 (skipped) without a display or without xdotool, xwininfo and ImageMagick's import.
"""
import os, re, shutil, subprocess, sys, tempfile, time

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def geometry(wid):
    out = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
    get = lambda key: int(re.search(key + r":\s+(-?\d+)", out).group(1))
    return (get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"), get("Height"),
            "IsViewable" in out)


def screen():
    out = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True).stdout
    return int(re.search(r"Width:\s+(\d+)", out).group(1)), int(re.search(r"Height:\s+(\d+)", out).group(1))


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


class Run:
    def __init__(self, binary, home):
        self.home = home
        env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN")}
        env.update(HOME=home, TZ="UTC", LC_ALL="C")
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        self.p = subprocess.Popen([binary, "-stdin"], cwd=home, env=env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    # Waits for the program to write FILE (an echo file) and returns its text.
    def answer(self, name, limit=30):
        path = os.path.join(self.home, name)
        t = time.time()
        while time.time() - t < limit and self.p.poll() is None:
            if os.path.exists(path):
                text = open(path).read()
                if text.endswith("\n"):
                    return text
            time.sleep(0.05)
        return None

    def window(self, name, limit=30):
        t = time.time()
        while time.time() - t < limit and self.p.poll() is None:
            r = subprocess.run(["xdotool", "search", "--pid", str(self.p.pid), "--name", name],
                               capture_output=True, text=True)
            for wid in r.stdout.split():
                if geometry(wid)[4]:
                    return wid
            time.sleep(0.1)
        return None

    def finish(self):
        try:
            self.send("stop")
            return self.p.communicate(timeout=30)[0]
        except (BrokenPipeError, subprocess.TimeoutExpired):
            self.p.kill()
            return self.p.communicate()[0]


def view_pixels(wid):
    ppm = subprocess.run(["import", "-window", wid, "-depth", "8", "ppm:-"], capture_output=True).stdout
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
    if not m:
        return None
    w, h = int(m.group(1)), int(m.group(2))
    data = ppm[m.end():]
    return w, h, lambda x, y: data[3 * (y * w + x):3 * (y * w + x) + 3]


def main():
    if not os.environ.get("DISPLAY") or not all(shutil.which(t) for t in ("xdotool", "xwininfo", "import")):
        print("skipped: needs a display, xdotool, xwininfo and import")
        return 77
    home = tempfile.mkdtemp(prefix="qx_start_")
    run = Run(sys.argv[1], home)
    try:
        names = {"view": "^Quixoran Arena$", "panel": "^Quixoran Control Panel$",
                 "command": "^Quixoran Command Window$"}
        wids = {k: run.window(v) for k, v in names.items()}
        check(all(wids.values()), f"the three windows open: {wids}")
        if not all(wids.values()):
            return 1
        sw, sh = screen()
        boxes = {k: geometry(w)[:4] for k, w in wids.items()}
        for k, b in boxes.items():
            check(b[0] >= 0 and b[1] >= 0 and b[0] + b[2] <= sw and b[1] + b[3] <= sh,
                  f"the {k} window lies inside the {sw}x{sh} screen: {b}")
        for a, b in (("view", "panel"), ("view", "command"), ("panel", "command")):
            check(not overlap(boxes[a], boxes[b]), f"the {a} and {b} windows do not overlap: {boxes[a]} {boxes[b]}")

        # The mode the start sets, and a mode the user sets at once, as they are after the panel's
        # scripts have run (they are timed commands of the panel's creation, due before this one).
        run.send("mode > start-mode.txt")
        first = run.answer("start-mode.txt")
        check(first == "mode s\n", f"a windowed start draws smooth tubes: {first!r}")
        run.send("mode sb")
        run.send('tfunc 1.5 "mode > later-mode.txt"')
        later = run.answer("later-mode.txt")
        check(later == "mode sb\n", f"no start script changes the mode the user set: {later!r}")

        # A table knot by its name fits the view: the border of the view is background.
        run.send("mode s")
        run.send("load 4.1")
        run.send('tfunc 0.5 "echo > drawn.txt"')
        check(run.answer("drawn.txt") is not None, "the knot is loaded and drawn")
        shot = view_pixels(wids["view"])
        check(shot is not None, "the view window can be read")
        if shot:
            w, h, px = shot
            background = px(0, 0)
            border = [(x, y) for x in range(w) for y in (0, 1, h - 2, h - 1)] + \
                     [(x, y) for y in range(h) for x in (0, 1, w - 2, w - 1)]
            touched = [p for p in border if px(*p) != background]
            check(not touched, f"the table knot 4.1 stays inside the view: {len(touched)} border pixels drawn, "
                               f"e.g. {touched[:4]}")
            inner = sum(1 for x in range(w // 4, 3 * w // 4, 4) for y in range(h // 4, 3 * h // 4, 4)
                        if px(x, y) != background)
            check(inner > 200, f"the knot is drawn in the middle of the view: {inner} sampled pixels")
    finally:
        out = run.finish()
        shutil.rmtree(home, ignore_errors=True)
    if run.p.returncode != 0:
        failures.append(f"exit status {run.p.returncode}")
    if failures:
        print(out[-3000:])
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
