#!/usr/bin/env python3
"""Hostile notifications sent with gdbus (not by another instance) on a private session bus: the
command lines they carry run in the closed world, so none plants a key binding, a frame command or
an alias that a later command of the user would run, none runs Lua or writes a file; a plain line
among them still runs, also while the user is in Lua line mode, where it still never reaches Lua,
and at verbose 2 a received line is shown as text, never run as a line of the user's own.
Each planted line would create a marker file. A stream of received lines leaves bounded what it
could make grow: it stores no undo snapshot (the user's typed line armed one for its own change),
the rotor, cross-section and meta tables take its entries only up to their bound, with the
refusal named, and more lines than one second may run are dropped with one notice; the user's own
lines still add, and the next line still runs.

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


def emit(lines):
    commands = "[" + ", ".join("'%s'" % c for c in lines) + "]"
    subprocess.run(["gdbus", "emit", "--session", "--object-path", "/org/quixoran/Notify", "--signal",
                    "org.quixoran.Notify.Notification", "'QuixoranNotification'",
                    "{'Commands': <%s>}" % commands], check=True)


def sync(run, tag):
    run.send("echo %s" % tag)
    return run.wait_for("%s\n" % tag)


def bounded_streams(failures):
    """What a stream of received lines could make grow stays bounded."""
    with tempfile.TemporaryDirectory() as work:
        run = HeadlessProgram(BIN, work, TIME_OUT)
        run.send("torus 2 3 8")
        run.send("notify listen 1")
        sync(run, "listening")
        # The typed echo arms an undo snapshot it does not use: the received change must not store it.
        emit(["translate 1 0 0", "echo moved"])
        k = 0
        while "moved\n" not in run.text() and k < 200:
            k += 1
            sync(run, "usync-%d" % k)
        at = len(run.text())
        run.send("undo list")
        sync(run, "listed")
        if "undo0" in run.text()[at:]:
            failures.append("a received change stored an undo snapshot")
        # Each table is fed until its bound refuses; lines dropped for the rate are sent again
        # (the sender is faster than the rate).
        for table, line, listing in (("rotor add", "rotor add r%d", "rotor list"),
                                     ("xsection install", "xsect install x%d", "xsect list"),
                                     ("meta", "meta key%d value", "meta")):
            refusal = "closed world: `%s' refused: its table is full for lines from outside" % table
            n = 0
            end = time.time() + TIME_OUT
            while refusal not in run.text() and time.time() < end:
                emit([line % (n + j) for j in range(400)])
                n += 400
                sync(run, "fed-%d-%s" % (n, table[0]))
            if refusal not in run.text():
                failures.append("no bound refused `%s' after %d received lines" % (table, n))
                continue
            at = len(run.text())
            run.send(listing)
            sync(run, "counted-" + table[0])
            entries = run.text()[at:].count("\n") - 2
            if not 0 < entries <= 1000:
                failures.append("`%s' kept %d entries from received lines" % (table, entries))
        run.send("rotor add mine")
        run.send("rotor list")
        sync(run, "own-rotor")
        if "mine: period" not in run.text():
            failures.append("the user's own rotor was not added past the bound for received lines")
        # One message of more lines than a second may run: at most that many run, with one notice.
        emit(["echo flood"] * 1200 + ["echo flood-end"])
        k = 0
        while "lines dropped (too many in one second)" not in run.text() and k < 200:
            k += 1
            sync(run, "fsync-%d" % k)
        ran = run.text().count("flood\n")
        if "notification lines dropped (too many in one second)" not in run.text() or ran > 500:
            failures.append("a flood of received lines was not cut to the rate (%d ran)" % ran)
        k = 0
        end = time.time() + TIME_OUT
        while "after-flood" not in run.text() and time.time() < end:
            k += 1
            emit(["echo after-flood"])
            sync(run, "async-%d" % k)
        if "after-flood" not in run.text():
            failures.append("the next received line did not run after the bounds")
        run.send("stop")
        run.p.wait(timeout=TIME_OUT)
        if failures:
            print(run.text()[-3000:])


def main():
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS") or not shutil.which("gdbus"):
        print("skipped: needs a session bus and gdbus")
        return 77
    failures = []
    bounded_streams(failures)
    with tempfile.TemporaryDirectory() as work:
        run = HeadlessProgram(BIN, work, TIME_OUT)
        run.send("torus 2 3")
        run.send("notify listen 1")
        run.send("verbose = 2")
        run.send("echo listening")
        if not run.wait_for("listening"):
            failures.append("the program did not start listening")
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
