#!/usr/bin/env python3
"""Hostile notifications sent with gdbus (not by another instance) on a private session bus: the
command lines they carry run in the closed world, so none plants a key binding, a frame command or
an alias that a later command of the user would run, none runs Lua or writes a file; a plain line
among them still runs, also while the user is in Lua line mode, where it still never reaches Lua,
and at verbose 2 a received line is shown as text, never run as a line of the user's own.
Each planted line would create a marker file.

usage (under dbus-run-session): dbus_emit.py QUIXORAN_BINARY    (exit 77 = skipped: no bus or gdbus)
"""
import os, shutil, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from headless_program import HeadlessProgram  # noqa: E402

TIME_OUT = 60.0
BIN = os.path.abspath(sys.argv[1])
PLANTED = [
    'func 1 "lua . os.execute([[touch planted-key]])"',
    "frame begin", 'frame command "lua . os.execute([[touch planted-frame]])"', "frame end",
    "alias zz lua . os.execute([[touch planted-alias]])",
    "lua . os.execute([[touch planted-lua]])",
    "dxf planted-file",
    # Shown at verbose 2 as text, never as a line of the user's own whose pieces would run.
    "nop; echo x > planted-echo",
    "echo received-plain-line",
]
TRIGGERS = ["function exec 1", "frame 1", "zz"]


def main():
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS") or not shutil.which("gdbus"):
        print("skipped: needs a session bus and gdbus")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as work:
        run = HeadlessProgram(BIN, work, TIME_OUT)
        run.send("torus 2 3")
        run.send("notify listen 1")
        run.send("verbose = 2")
        run.send("echo listening")
        if not run.wait_for("listening"):
            failures.append("the program did not start listening")
        def emit(lines):
            commands = "[" + ", ".join("'%s'" % c for c in lines) + "]"
            subprocess.run(["gdbus", "emit", "--session", "--object-path", "/org/quixoran/Notify", "--signal",
                            "org.quixoran.Notify.Notification", "'QuixoranNotification'",
                            "{'Commands': <%s>}" % commands], check=True)
        emit(PLANTED)
        # Output into a pipe is flushed at the prompt: each marker line brings out what ran before it.
        k = 0
        end = time.time() + TIME_OUT
        while "received-plain-line" not in run.out and time.time() < end:
            k += 1
            run.send("echo sync-%d" % k)
            run.wait_for("sync-%d" % k)
        if "received-plain-line" not in run.out:
            failures.append("the notification's plain line did not run")
        # While the user is in Lua line mode a received line is still a command line of the closed
        # world: it never reaches Lua. A peer's @CWD is refused, and the refusals are printed.
        run.send("lua begin")
        run.send('print("in-line-mode")')
        run.wait_for("in-line-mode")
        remote = ["os.execute([[touch planted-linemode]])", "lua end", "@CWD", "silent = t",
                  "echo received-in-line-mode"]
        emit(remote)
        k = 0
        end = time.time() + TIME_OUT
        while "received-in-line-mode" not in run.out and time.time() < end:
            k += 1
            run.send('print("lsync-%d")' % k)
            run.wait_for("lsync-%d" % k)
        if "received-in-line-mode" not in run.out:
            failures.append("a line received during Lua line mode did not run as a command line")
        run.send("lua end")
        for t in TRIGGERS:
            run.send(t)
        run.send("echo triggers-done")
        run.wait_for("triggers-done")
        run.send("stop")
        run.p.wait(timeout=TIME_OUT)
        for refusal in ("`@CWD' is not allowed", "setting `silent' is not allowed",
                        ">>>nop; echo x > planted-echo<<<"):
            if refusal not in run.out:
                failures.append("no refusal: %s" % refusal)
        if "Lua> " not in run.out or "triggers-done" not in run.out:
            failures.append("line mode was not left by the user's own `lua end' (or output was silenced)")
        for word in ("func", "frame", "alias", "lua", "dxf"):
            if "closed world: `%s' is not allowed here" % word not in run.out:
                failures.append("no closed-world refusal naming `%s'" % word)
        made = sorted(f for f in os.listdir(work) if f.startswith("planted"))
        if made:
            failures.append("planted lines acted: %s" % made)
        if failures:
            print(run.out[-3000:])
    for f in failures:
        print("FAIL:", f)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
