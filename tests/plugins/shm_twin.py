#!/usr/bin/env python3
"""The shared-memory twin for real: `quixoran -shm` forks under the test display; a start script runs
`shm update` every 0.1 s through the timed commands, and the parent's standard input is a pipe. The
parent relays its lines through the shared page and the child runs them as typed lines (they are
the user's own), so what they do is seen in the output and a file they name appears; speech goes to a stand-in
speech program that writes its text to a file. Checks the exit statuses (parent 102, child 0) and
that no semaphore name is left in /dev/shm.

usage: shm_twin.py QUIXORAN_BINARY      (exits 77, skipped, without a display)
"""
import ctypes, os, shutil, subprocess, sys, tempfile, threading, time

if not os.environ.get("DISPLAY"):
    print("no display")
    sys.exit(77)
binary = sys.argv[1]
# The child outlives nothing but is the parent's child: as a subreaper we can wait for it too.
PR_SET_CHILD_SUBREAPER = 36
ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def shm_names():
    return {n for n in os.listdir("/dev/shm") if n.startswith("sem.")} if os.path.isdir("/dev/shm") else set()


def read(path):
    return open(path).read() if os.path.exists(path) else None


def wait_for(path, text=None, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        got = read(path)
        if got is not None and (text is None or text in got):
            return True
        time.sleep(0.05)
    return False


def child_ended(parent, seconds=60):
    """True once the parent's forked child (the other quixoran) has ended: gone, or a zombie the
    parent has not reaped yet."""
    def running():
        try:
            kids = open("/proc/%d/task/%d/children" % (parent, parent)).read().split()
        except OSError:
            return False
        for k in kids:
            try:
                comm = open("/proc/%s/comm" % k).read().strip()
                state = open("/proc/%s/stat" % k).read().rsplit(")", 1)[1].split()[0]
            except OSError:
                continue
            if comm == "quixoran" and state not in ("Z", "X"):
                return True
        return False
    end = time.time() + seconds
    while running():
        if time.time() > end:
            return False
        time.sleep(0.05)
    return True


class Twin:
    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="qxshm")
        bindir = os.path.join(self.work, "bin")
        os.mkdir(bindir)
        speech = os.path.join(bindir, "espeak-ng")
        with open(speech, "w") as f:
            f.write('#!/bin/sh\necho "$@" >> "%s/speech.txt"\n' % self.work)
        os.chmod(speech, 0o755)
        with open(os.path.join(self.work, "tick.qxs"), "w") as f:
            f.write('shm update\ntfunc 0.1 "<tick.qxs"\n')
        with open(os.path.join(self.work, "start.qxs"), "w") as f:
            f.write('echo ready >> ready.txt\n<tick.qxs\n')
        env = dict(os.environ, HOME=self.work, TZ="UTC", LC_ALL="C",
                   PATH=bindir + ":" + os.environ.get("PATH", ""))
        self.p = subprocess.Popen([binary, "-shm", "-nomonitor", "-nopanel", "-start", "<start.qxs"],
                                  cwd=self.work, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT)
        self.output = b""
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        check(wait_for(self.path("ready.txt")), "the child ran its start script")

    def _read(self):
        for chunk in iter(lambda: self.p.stdout.read1(4096), b""):
            self.output += chunk

    def text(self):
        return self.output.decode(errors="replace")

    def wait_out(self, text, seconds=20):
        end = time.time() + seconds
        while time.time() < end:
            if text in self.text():
                return True
            time.sleep(0.05)
        return False

    def path(self, name):
        return os.path.join(self.work, name)

    def send(self, data):
        self.p.stdin.write(data)
        self.p.stdin.flush()

    # Both exit statuses: the parent's from Popen, the child's (an orphan we adopted) from wait.
    def finish(self, close_input=True):
        if close_input:
            self.p.stdin.close()
        parent = self.p.wait(timeout=60)
        self.reader.join(timeout=10)
        out = self.text()
        child = None
        end = time.time() + 30
        while time.time() < end:
            try:
                pid, status = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                break
            if pid:
                child = os.waitstatus_to_exitcode(status)
                break
            time.sleep(0.05)
        return parent, child, out

    def cleanup(self):
        shutil.rmtree(self.work, ignore_errors=True)


before = shm_names()

# 1. Every slot prefix, LF and CRLF lines, an over-long line, parameter lines, "?" both ways, /quit.
t = Twin()
t.send(b"/echo slot500\n|echo slot600\r\n$echo slot700\n#echo slot800\r\n@echo slot900\n")
check(t.wait_out("slot900"), "the five slots reached the child")
if shutil.which("xdotool"):
    found = subprocess.run(["xdotool", "search", "--name", r"^Quixoran Arena \(shared memory\)$"],
                           capture_output=True, text=True).stdout.split()
    check(len(found) >= 1, "the child's view window is titled as the twin's")
got = t.text()
order = [got.find("slot%d\n" % n) for n in (500, 600, 700, 800, 900)]
check(all(i >= 0 for i in order) and order == sorted(order), "slot commands ran unchanged, in slot order: %r" % order)
# The relayed lines are the user's own (typed to the parent, through a page only the two share):
# they run as typed, so one may write a file.
t.send(b"/echo to-file >> relayed.txt\n")
check(wait_for(t.path("relayed.txt"), "to-file"), "a relayed line runs as typed and writes its file")
t.send(b"/echo " + b"x" * 100 + b"\n")
t.send(b"par3 0.5\nscale  2\ncyl-rad  0.7\npar\nparx 1\n/echo after-long\n")
check(t.wait_out("after-long"), "lines after the over-long one still arrive")
check("x" * 100 not in t.text(), "a line beyond 96 characters is dropped, not cut")
t.send(b"?\n")
check(wait_for(t.path("speech.txt"), "this is child Quixoran"), "? makes the child speak")
# The child runs its slots in order, so once the second has run the status request is on the page;
# the parent looks at the page when it next handles a line.
t.send(b"/shm status\n|echo status-asked\n")
check(t.wait_out("status-asked"), "the child ran the relayed status request")
t.send(b"nothing\n")
check(wait_for(t.path("speech.txt"), "this is parent Quixoran"), "shm status makes the parent speak")
t.send(b"/quit\n")
parent, child, out = t.finish()
check(parent == 102, "parent exit status %s (102 expected)" % parent)
check(child == 0, "child exit status %s (0 expected)" % child)
check("parent Quixoran notifying child Quixoran to quit" in out, "the parent told the child to quit")
check("child Quixoran notifying" not in out, "the child, told to quit, notifies nobody")
check("child Quixoran closing..." in out and "parent Quixoran closing..." in out, "both closing lines")
check("line longer than 96 characters ignored" in out, "the parent says it dropped the long line")
t.cleanup()

# 2. A relayed exit is refused in the child, which goes on until the parent's input ends.
t = Twin()
t.send(b"/exit force\n")
t.send(b"/echo still-here\n")
check(t.wait_out("still-here"), "the child goes on after the refused exit")
parent, child, out = t.finish()
check(parent == 102 and child == 0, "after a refused exit: statuses %s, %s" % (parent, child))
t.cleanup()

# 3. End of the parent's input stands for /quit.
t = Twin()
t.send(b"/echo last-line")   # no line end before the input closes
parent, child, out = t.finish()
check(parent == 102 and child == 0, "end of input: statuses %s, %s" % (parent, child))
check("last-line\n" in out, "the unterminated last line still ran")
t.cleanup()

check(shm_names() == before, "no semaphore name is left in /dev/shm")
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
