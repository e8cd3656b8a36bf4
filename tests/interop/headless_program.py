"""A headless Quixoran for the interop tests: what it prints is collected as it comes, lines go to
its standard input, and a test waits for a text it prints (poking it between looks if it asks)."""
import os, subprocess, threading, time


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
