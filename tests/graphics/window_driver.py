"""The real program under a display, driven from outside, waiting for what it needs rather than
for the clock: a line on standard input is done once the program has echoed a marker sent after
it, an X event is done once a marker sent after it comes back, a window is there once xdotool
finds it. Every wait has a generous time-out, so a loaded machine is slow but never wrong.

    run = Program(binary, home)        # starts `binary -stdin -nomonitor` in home, HOME=home
    run.send("torus 2 3")              # the line has run and the view has drawn a frame since
    run.ask("par iteration", until="iteration = ")   # what the line printed
    run.xdo("click", "1")              # xdotool, then a marker round: the click is handled
    run.find("Quixoran Help")          # the window's id once it exists, else None
    run.settle()                       # no timed command pending (the start-up scripts have run)
    run.wait_for(lambda: ...)          # any condition
    out = run.finish()                 # stop, and everything it printed (markers left out)
"""
import os, re, select, subprocess, sys, threading, time, traceback

TIME_OUT = 60.0
MARK = "qx-sync-"
MARK_LINE = re.compile(r"(?:Quixoran> )?" + MARK + r"\d+\n")
PROMPTS = re.compile(r"^(?:Quixoran> )+", re.M)
# The timed-command listings settle() asks for, between these markers, are left out of the output
# too; whatever else the program printed meanwhile stays.
HIDDEN = re.compile(r"(?:Quixoran> )?qx-hide-begin\n(.*?)(?:Quixoran> )?qx-hide-end\n", re.S)
LISTING = re.compile(r"^(?:Quixoran> )*(?:\d+ pending tfuncs?|`.*, priority -?\d+, ID \d+, group -?\d+)\n", re.M)


def wait_for(condition, limit=TIME_OUT, every=0.02):
    """Polls `condition` until it returns something true, which is returned; None after `limit` s
    (said on standard error with the caller's line, so a failing check shows what it waited for)."""
    end = time.time() + limit
    while True:
        got = condition()
        if got:
            return got
        if time.time() > end:
            caller = [f for f in traceback.extract_stack() if f.filename != __file__][-1]
            print(f"window_driver: gave up waiting after {limit:.0f} s ({os.path.basename(caller.filename)}:"
                  f"{caller.lineno})", file=sys.stderr, flush=True)
            return None
        time.sleep(every)


class Program:
    def __init__(self, binary, home, args=("-stdin", "-nomonitor"), env=None, files=False, stderr=None):
        """With the command window open (no -nomonitor) the program's text goes there, not to
        standard output: files=True makes each marker a knot file saved in home instead.
        Standard error joins the output unless `stderr` names a file for it."""
        self.home = home
        self.files = files
        full = dict(os.environ, HOME=home, TZ="UTC", LC_ALL="C")
        full.update(env or {})
        err = open(stderr, "w") if stderr else subprocess.STDOUT
        self.p = subprocess.Popen([binary] + list(args), cwd=home, env=full, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=err)
        if stderr:
            err.close()
        self._raw = ""
        self._marks = 0
        self._seen = threading.Condition()
        self._reader = threading.Thread(target=self._drain, daemon=True)
        self._reader.start()

    def _drain(self):
        # Ends at the end of the output, or once the program has ended and nothing is left to
        # read: a child it started may hold the pipe open long after.
        fd = self.p.stdout.fileno()
        while True:
            ready, _, _ = select.select([fd], [], [], 0.05)
            chunk = os.read(fd, 65536) if ready else None
            with self._seen:
                if chunk:
                    self._raw += chunk.decode("utf-8", "replace")
                elif chunk == b"" or self.p.poll() is not None:
                    self._eof = True
                if chunk or self._eof:
                    self._seen.notify_all()
                if self._eof:
                    return

    _eof = False

    def read(self):
        """Everything printed so far, the markers left out."""
        with self._seen:
            shown = HIDDEN.sub(lambda m: LISTING.sub("", m.group(1)), self._raw)
            return MARK_LINE.sub("", shown)

    out = property(read)

    def write(self, text):
        try:
            self.p.stdin.write(text.encode("utf-8", "surrogateescape"))
            self.p.stdin.flush()
            return True
        except (BrokenPipeError, ValueError):
            return False

    def sync(self, rounds=2, limit=TIME_OUT):
        """Waits until the program has handled all it was sent and all X events before this call.
        Two rounds: the first marker runs in the loop pass that read it, the second only after a
        further pass of window events, so a redraw the first one asked for has been drawn too."""
        for _ in range(rounds):
            self._marks += 1
            if self.files:
                path = os.path.join(self.home, f"{MARK}{self._marks}")
                if not self.write(f"save {path}\n"):
                    return False
                if not wait_for(lambda: os.path.exists(path) or not self.alive(), limit) or not self.alive():
                    return False
                os.unlink(path)
                continue
            mark = f"{MARK}{self._marks}\n"
            if not self.write("echo " + mark):
                return False
            with self._seen:
                self._seen.wait_for(lambda: mark in self._raw or self._eof, timeout=limit)
                if mark not in self._raw:
                    caller = [f for f in traceback.extract_stack() if f.filename != __file__][-1]
                    print(f"window_driver: no marker back within {limit:.0f} s ({os.path.basename(caller.filename)}:"
                          f"{caller.lineno})", file=sys.stderr, flush=True)
                    return False
        return True

    def send(self, line):
        self.write(line + "\n")
        self.sync()

    def ask(self, line, until=None, limit=TIME_OUT):
        """Sends the line and returns what it printed: all of it once the program is past it, or
        with `until` as soon as that shows (an answer that comes later, or a line after which the
        program reads no input for a while, such as a zoo loading until a click)."""
        start = len(self.read())
        self.write(line + "\n")
        if until is None:
            self.sync()
        else:
            wait_for(lambda: until in self.read()[start:] or self.p.poll() is not None, limit)
        # The prompts come out as the lines are read, before or after an answer as it happens.
        return PROMPTS.sub("", self.read()[start:])

    def settle(self, limit=TIME_OUT):
        """Waits until no timed command is pending: the start-up scripts the program queues after
        its windows open, or what a page or a command queued."""
        def idle():
            self.write("echo qx-hide-begin\ntfunc\n")
            self.sync(rounds=1)
            self.write("echo qx-hide-end\n")
            self.sync(rounds=1)
            with self._seen:
                last = self._raw.rsplit("qx-hide-begin", 1)[-1]
            return "\n0 pending tfuncs" in "\n" + last.replace("Quixoran> ", "")
        return bool(wait_for(idle, limit, every=0.05))

    def xdo(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], check=False)
        self.sync()

    def find(self, name, limit=TIME_OUT):
        """The id of this program's window whose name matches, once it exists; None after `limit` s."""
        def look():
            r = subprocess.run(["xdotool", "search", "--pid", str(self.p.pid), "--name", name],
                               capture_output=True, text=True)
            return r.stdout.split()[0] if r.stdout.strip() else None
        return wait_for(look, limit, every=0.05)

    def gone(self, name, limit=TIME_OUT):
        """True once no window of this program matches the name (a closed window)."""
        def look():
            r = subprocess.run(["xdotool", "search", "--pid", str(self.p.pid), "--name", name],
                               capture_output=True, text=True)
            return not r.stdout.strip()
        return bool(wait_for(look, limit, every=0.05))

    def alive(self):
        return self.p.poll() is None

    wait_for = staticmethod(wait_for)

    def finish(self, line="stop"):
        self.write(line + "\n")
        try:
            self.p.stdin.close()
        except (BrokenPipeError, ValueError):
            pass
        try:
            self.p.wait(timeout=TIME_OUT)
        except subprocess.TimeoutExpired:
            self.p.kill()
            self.p.wait()
        self._reader.join(timeout=TIME_OUT)
        return self.read()
