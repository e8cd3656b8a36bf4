#!/usr/bin/env python3
"""The interrupt file and the stop signal, with real signals (kill) sent to the running binary.

A hang-up runs the numbered interrupt file from the working directory, deletes it and advances
the number; with no such file it only interrupts; user signal 2 stops a running relaxation; in
secure mode nothing is installed, so a hang-up ends the program as it would any other; the long
loops (Lua, lattice batches, until, repetitions) stop at user signal 2; an interrupt or a
termination ends the program as it would, and its scratch folder with it.
"""
import os, queue, signal, subprocess, sys, tempfile, threading, time

TIMEOUT = 20.0


class Program:
    started = []  # every program a test started, so that a failed test leaves none running

    def __init__(self, binary, work, *options, tmpdir=None):
        env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN") and k != "DISPLAY"}
        env.update({"HOME": work, "TZ": "UTC", "LC_ALL": "C"})
        if tmpdir:
            env["TMPDIR"] = tmpdir
        self.proc = subprocess.Popen([binary, "-nographics", *options], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=work, env=env)
        Program.started.append(self.proc)
        self.text = ""
        self.lines = queue.Queue()
        threading.Thread(target=self._drain, daemon=True).start()

    def _drain(self):
        while True:
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            if not chunk:
                self.lines.put(None)
                return
            self.lines.put(chunk.decode("utf-8", "replace"))

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()

    def wait_for(self, marker):
        """The output from the last mark up to and including marker."""
        deadline = time.time() + TIMEOUT
        while marker not in self.text:
            try:
                chunk = self.lines.get(timeout=max(0.0, deadline - time.time()))
            except queue.Empty:
                chunk = None
            if chunk is None:
                raise AssertionError(f"no `{marker}' in output:\n{self.text}")
            self.text += chunk
        at = self.text.index(marker) + len(marker)
        seen, self.text = self.text[:at], self.text[at:]
        return seen

    def cpu_seconds(self):
        """User and system time the program has used so far (from /proc)."""
        fields = open(f"/proc/{self.proc.pid}/stat").read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def wait_busy(self, seconds):
        """Waits until the program has used `seconds` more of processor time: it is in a long
        computation (it prints nothing there, and its output is held until it next reads)."""
        start = self.cpu_seconds()
        deadline = time.time() + TIMEOUT
        while self.cpu_seconds() - start < seconds:
            if time.time() > deadline or self.proc.poll() is not None:
                raise AssertionError("the program never got busy")
            time.sleep(0.02)

    def finish(self):
        self.send("stop")
        self.proc.stdin.close()
        return self.proc.wait(timeout=TIMEOUT)


failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL", what)


def numbered_files(binary, work):
    p = Program(binary, work)
    p.send("minterrupt")
    p.wait_for("File: `qx-int.qxs', number = 0.")
    script = os.path.join(work, "qx-int.qxs00")
    with open(script, "w") as f:
        f.write("torus 2 3 60\nwrithe\n")
    p.proc.send_signal(signal.SIGHUP)
    seen = p.wait_for("interrupting mildly...")
    check("*** Caught HUP, (<qx-int.qxs00), " in seen, "the hang-up names the file it runs: " + seen)
    # The trefoil's standard diagram has three crossings of one sign.
    check("writhe is -3" in seen or "writhe is 3" in seen, "the interrupt file ran: " + seen)
    check(not os.path.exists(script), "the interrupt file is deleted after it ran")

    # The number advanced: the next hang-up wants qx-int.qxs01, and a file 00 is left alone.
    with open(os.path.join(work, "qx-int.qxs00"), "w") as f:
        f.write("writhe\n")
    with open(os.path.join(work, "qx-int.qxs01"), "w") as f:
        f.write("minterrupt mine 7\n")
    p.proc.send_signal(signal.SIGHUP)
    seen = p.wait_for("interrupting mildly...")
    check("(<qx-int.qxs01), File: `mine', number = 7." in seen, "the second hang-up runs file 01: " + seen)
    check(os.path.exists(os.path.join(work, "qx-int.qxs00")), "an earlier number's file stays")

    # The script set the name and number 7; advancing after it makes 8, and no mine08 exists.
    p.proc.send_signal(signal.SIGHUP)
    seen = p.wait_for("interrupting mildly...")
    check("*** Caught HUP, interrupting mildly..." in seen, "a hang-up without its file only interrupts: " + seen)

    p.proc.send_signal(signal.SIGUSR2)
    seen = p.wait_for("interrupting mildly...")
    check("*** Caught USR2, (terminate) interrupting mildly..." in seen, "user signal 2 interrupts: " + seen)
    p.send("minterrupt x")
    p.wait_for("File: `x', number = 0.")
    check(p.finish() == 0, "the program goes on after the signals and exits normally")


def stop_relaxation(binary, work):
    with open(os.path.join(work, "long.qxs"), "w") as f:
        f.write("torus 2 3 60\ngo 300000000\necho script went on\n")
    with open(os.path.join(work, "short.qxs"), "w") as f:
        f.write("echo next script ran\n")
    p = Program(binary, work)
    # An exhibit's relaxation polls for the interrupt between its steps.
    p.send("demo Ndemos 1")
    p.wait_for("Ndemos set to 1, demo lag set to 0.")
    p.send("<long.qxs")
    p.send("minterrupt")
    # The knot is made in a moment; a quarter second of processor time later the relaxation runs.
    p.wait_busy(0.25)
    p.proc.send_signal(signal.SIGUSR2)
    seen = p.wait_for("File: `qx-int.qxs', number = 0.")
    check("*** Caught USR2, (terminate) interrupting mildly..." in seen, "the stop reached the relaxation: " + seen)
    check("script went on" not in seen, "the stop ended the script that relaxed: " + seen)
    p.send("<short.qxs")
    seen = p.wait_for("next script ran")
    check(p.finish() == 0, "the program exits normally after the stopped relaxation")


def stop_long_loops(binary, work):
    """Lua code, a lattice batch, an until loop and a repetition: each stops at user signal 2
    (sent once the line that starts it has been seen) and the program answers the next command."""
    p = Program(binary, work)
    p.send("verbose = 0")
    p.send("bfacf news NNEESSWW")
    loops = [
        ("lua", "lua . while true do end", "interrupted"),
        ("bfacf", "bfacf step 300000000", "lattice moves interrupted"),
        ("until", "until nbeads 0 nop", "interrupted after"),
        ("repeat", "#2000000000 nop", None),
    ]
    for name, line, said in loops:
        # Lua's flush hands the marker out before the loop holds the program.
        p.send("echo start-%s; lua . io.flush(); %s" % (name, line))
        p.wait_for("start-%s" % name)
        p.proc.send_signal(signal.SIGUSR2)
        p.send("echo after-%s" % name)
        seen = p.wait_for("after-%s" % name)
        check(said is None or said in seen, "the %s loop says it was interrupted: %s" % (name, seen))
    check(p.finish() == 0, "the program exits normally after the stopped loops")


def secure_mode(binary, work):
    with open(os.path.join(work, "qx-int.qxs00"), "w") as f:
        f.write("writhe\n")
    p = Program(binary, work, "-securely")
    p.send("minterrupt")
    p.wait_for("File: `qx-int.qxs', number = 0.")
    p.proc.send_signal(signal.SIGHUP)
    status = p.proc.wait(timeout=TIMEOUT)
    check(status == -signal.SIGHUP, f"in secure mode no handler is installed (status {status})")
    check(os.path.exists(os.path.join(work, "qx-int.qxs00")), "in secure mode the interrupt file stays")


def fatal_signals(binary, work):
    """SIGINT and SIGTERM end the program as they would, with its scratch folder and the files in
    it removed."""
    for sig in (signal.SIGINT, signal.SIGTERM):
        tmp = os.path.join(work, f"tmp-{sig.name}")
        os.mkdir(tmp)
        p = Program(binary, work, tmpdir=tmp)
        p.send("tempfile")
        p.send("echo scratch-made")
        seen = p.wait_for("scratch-made")
        made = [l for l in seen.replace("Quixoran> ", "\n").splitlines() if l.startswith(tmp + "/")]
        check(len(made) == 1 and os.path.isfile(made[0]), f"{sig.name}: tempfile names a file it made: {seen}")
        p.proc.send_signal(sig)
        status = p.proc.wait(timeout=TIMEOUT)
        check(status == -sig, f"{sig.name} ends the program as it would (status {status})")
        check(os.listdir(tmp) == [], f"{sig.name}: the scratch folder is gone: {os.listdir(tmp)}")


def main():
    binary = sys.argv[1]
    for test in (numbered_files, stop_relaxation, stop_long_loops, secure_mode, fatal_signals):
        with tempfile.TemporaryDirectory(prefix="qxint-", ignore_cleanup_errors=True) as work:
            try:
                test(binary, work)
            except Exception as e:  # a hung or dead program is a failure of that test
                check(False, f"{test.__name__}: {e}")
            finally:
                for proc in Program.started:
                    if proc.poll() is None:
                        proc.kill()
                        proc.wait()
                Program.started.clear()
    print("interrupt_signals:", "failed" if failures else "passed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
