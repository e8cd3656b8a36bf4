"""A headless Quixoran for the interop tests: what it prints is collected as it comes, lines go to
its standard input, and a test waits for a text it prints (poking it between looks if it asks)."""
import os, signal, subprocess, threading, time


class HeadlessProgram:
    def __init__(self, binary, work, limit=60.0, **extra_env):
        env = dict(os.environ, HOME=work, TZ="UTC", LC_ALL="C", **extra_env)
        self.limit = limit
        self.p = subprocess.Popen([binary, "-nographics"], cwd=work, env=env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, bufsize=1)
        self.out = ""
        self.lock = threading.Lock()
        threading.Thread(target=self._drain, daemon=True).start()

    def _drain(self):
        fd = self.p.stdout.fileno()
        while True:
            chunk = os.read(fd, 65536)
            if not chunk:
                return
            with self.lock:
                self.out += chunk.decode("utf-8", "replace")

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def text(self):
        with self.lock:
            return self.out

    def wait_for(self, text, poke=None):
        """True once the program has printed text (within the limit); poke runs between looks."""
        end = time.time() + self.limit
        while time.time() < end:
            if text in self.text():
                return True
            if poke:
                poke()
            time.sleep(0.2 if poke else 0.02)
        return False

    def interrupted(self, command, marker):
        """Runs command with `echo marker' after it, sending SIGUSR2 until the marker is printed
        (a signal that comes before the command starts is served between lines and stops
        nothing; lines read while the command runs wait in the input for its end). Returns whether
        it was printed and what the program printed from the command on."""
        at = len(self.text())
        self.send(command)
        self.send("echo " + marker)
        ended = self.wait_for(marker + "\n", poke=lambda: self.p.send_signal(signal.SIGUSR2))
        return ended, self.text()[at:]

    def finish(self, failures, check):
        """Sends stop (the program must end at it), shows the end of what it printed when anything
        failed (failures, as a Checks gathers them), prints the tally and returns the exit status
        for the test."""
        self.send("stop")
        try:
            self.p.wait(timeout=self.limit)
        except subprocess.TimeoutExpired:
            self.p.kill()
            check(False, "the program ends at stop")
        if failures:
            print(self.text()[-4000:])
        print("%d passed, %d failed" % (0 if failures else 1, len(failures)))
        return 1 if failures else 0


class Checks:
    """A test's checks: each failed one is printed and kept (failures)."""

    def __init__(self):
        self.failures = []

    def __call__(self, cond, what):
        if not cond:
            self.failures.append(what)
            print("FAIL:", what)
