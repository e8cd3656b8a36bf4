#!/usr/bin/env python3
"""Windows closed the way a window manager closes them (a WM_DELETE_WINDOW message sent to the
window, as the close gadget does): the proximity map, the control panel and the command window
close alone and the program goes on without a complaint from freeglut (the map opens again, panel
commands after the panel is gone, output back on standard output after the command window is
gone); closing the view ends the program
through the exit routine, with the panel memo and the GUI preferences written and status 0, both
in the window main loop and under -stdin.

usage: close_windows.py QUIXORAN_BINARY
Exits 77 (skipped) without a display or without xdotool and libX11.
"""
import ctypes, ctypes.util, os, shutil, subprocess, sys, tempfile, time

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


def x11():
    name = ctypes.util.find_library("X11")
    if not name:
        return None
    x = ctypes.cdll.LoadLibrary(name)
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x


X = x11()


# What the close gadget makes the window manager send: WM_PROTOCOLS with WM_DELETE_WINDOW.
def close_by_manager(wid):
    d = X.XOpenDisplay(None)
    e = XEvent()
    e.xclient.type = 33  # ClientMessage
    e.xclient.window = int(wid)
    e.xclient.message_type = X.XInternAtom(d, b"WM_PROTOCOLS", 0)
    e.xclient.format = 32
    e.xclient.l[0] = X.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    X.XSendEvent(d, int(wid), 0, 0, ctypes.byref(e))
    X.XFlush(d)
    X.XCloseDisplay(d)


class Run:
    def __init__(self, binary, home, args):
        self.home = home
        env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN")}
        env.update(HOME=home, TZ="UTC", LC_ALL="C")
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        self.p = subprocess.Popen([binary] + args, cwd=home, env=env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        os.set_blocking(self.p.stdout.fileno(), False)
        self.out = ""

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def read(self):
        try:
            chunk = self.p.stdout.read()
        except (BlockingIOError, TypeError):
            chunk = None
        if chunk:
            self.out += chunk
        return self.out

    def until(self, text, limit=30):
        t = time.time()
        while time.time() - t < limit:
            if text in self.read():
                return True
            if self.p.poll() is not None:
                return text in self.read()
            time.sleep(0.05)
        return False

    def answer(self, name, limit=30):
        path = os.path.join(self.home, name)
        t = time.time()
        while time.time() - t < limit and self.p.poll() is None:
            if os.path.exists(path) and open(path).read().endswith("\n"):
                return open(path).read()
            time.sleep(0.05)
        return None

    def window(self, name, limit=30):
        t = time.time()
        while time.time() - t < limit and self.p.poll() is None:
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.p.pid), "--name", name],
                               capture_output=True, text=True)
            if r.stdout.split():
                return r.stdout.split()[0]
            time.sleep(0.1)
        return None

    def gone(self, wid, limit=30):
        t = time.time()
        while time.time() - t < limit:
            r = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True)
            if r.returncode != 0:
                return True
            time.sleep(0.05)
        return False

    def wait(self, limit=30):
        try:
            self.p.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            self.p.kill()
            self.p.wait()
        self.read()
        return self.p.returncode, self.out, self.p.stderr.read()


def saved_settings(home, what):
    prefs = os.path.join(home, ".Quixoran")
    for name in ("guipref.qxs", "cpanelMemo.qxs"):
        path = os.path.join(prefs, name)
        check(os.path.exists(path) and os.path.getsize(path) > 0, f"{what}: {name} is written")


def panel_and_command_close_alone(binary):
    home = tempfile.mkdtemp(prefix="qx_close_")
    run = Run(binary, home, ["-stdin"])
    try:
        panel, command = run.window("^Quixoran Control Panel$"), run.window("^Quixoran Command Window$")
        view = run.window("^Quixoran Arena$")
        check(panel and command and view, "the three windows open")
        if not (panel and command and view):
            return
        run.send("echo > ready.txt")
        run.answer("ready.txt")
        # An auxiliary window, the proximity map, closes alone: the map can be opened again.
        run.send("torus 2 3;map open 200 200")
        prox = run.window("^Quixoran Proximity Map$")
        check(prox is not None, "the proximity map opens")
        if prox:
            close_by_manager(prox)
            check(run.gone(prox), "the proximity map closes")
            run.send("map close > map-close.txt;map open 200 200;echo > map-again.txt")
            check(run.answer("map-again.txt") is not None, "after the map is closed the program goes on")
            again = run.answer("map-close.txt")
            check(again is not None and "not opened" in again, f"the closed map is known to be closed: {again!r}")
            check(run.window("^Quixoran Proximity Map$") is not None, "the map opens again")
        close_by_manager(panel)
        check(run.gone(panel), "the panel window closes")
        run.send("panel set dyna;panel set main;panel info;panel click Reset;echo > after-panel.txt")
        check(run.answer("after-panel.txt") is not None, "after the panel is closed the program goes on")
        close_by_manager(command)
        check(run.gone(command), "the command window closes")
        run.send("echo output-on-stdout")
        check(run.until("output-on-stdout"), "after the command window is closed, output goes to standard output")
        close_by_manager(view)
        rc, out, err = run.wait()
        check(rc == 0, f"closing the view ends the program with status 0: {rc}")
        check("Exiting Quixoran" in out, f"through the exit routine: {out[-300:]!r}")
        check("freeglut" not in err, f"without a complaint from freeglut: {err[-600:]!r}")
        saved_settings(home, "under -stdin")
    finally:
        if run.p.poll() is None:
            run.p.kill()
        shutil.rmtree(home, ignore_errors=True)


def view_close_in_main_loop(binary):
    home = tempfile.mkdtemp(prefix="qx_close_loop_")
    run = Run(binary, home, [])
    try:
        view = run.window("^Quixoran Arena$")
        check(view and run.window("^Quixoran Control Panel$"), "the main loop's windows open")
        if not view:
            return
        close_by_manager(view)
        rc, out, err = run.wait()
        check(rc == 0, f"closing the view in the main loop ends the program with status 0: {rc}")
        check("freeglut" not in err, f"without a complaint from freeglut: {err[-600:]!r}")
        saved_settings(home, "in the main loop")
    finally:
        if run.p.poll() is None:
            run.p.kill()
        shutil.rmtree(home, ignore_errors=True)


def main():
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool") or not shutil.which("xwininfo") or not X:
        print("skipped: needs a display, xdotool, xwininfo and libX11")
        return 77
    panel_and_command_close_alone(sys.argv[1])
    view_close_in_main_loop(sys.argv[1])
    if failures:
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
