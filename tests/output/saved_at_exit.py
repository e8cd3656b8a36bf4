#!/usr/bin/env python3
"""The files the program writes and reads around its own end, under the hazards a stranger's folder
holds. With windows (skipped without a display): a FIFO at the control-panel memo and at the GUI
preferences neither holds up the start (they are read with `<&') nor the exit, and both stay FIFOs;
under a file-size limit the exit reports "!error writing" for each and the old files are kept byte
for byte. Without windows: the panic-exit note at a FIFO, a symbolic link and a hard link, where
the fatal exit always completes (status 1022), never writes through the link and never into the
file another name shares.

usage: saved_at_exit.py QUIXORAN_BINARY [panic|memos]   (both without a part)
The memos part exits 77 (skipped) without a display.
"""
import concurrent.futures, os, resource, signal, stat, subprocess, sys, tempfile, time

BINARY = sys.argv[1]
failures = []
OLD = b"% the memo of an earlier run\n"
MEMOS = ("cpanelMemo.qxs", "guipref.qxs")


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL", what)


def environment(home):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN")}
    env.update({"HOME": home, "TZ": "UTC", "LC_ALL": "C"})
    return env


def read(path):
    with open(path, "rb") as f:
        return f.read()


def windowed_run(home, until, limit=None):
    """A windowed run fed marks until `until' has been printed (the memos are read by a timed
    command once the main loop runs), then stopped; returns its status and output."""
    def set_limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a write past the limit fails with EFBIG
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    env = environment(home)
    # the GL driver keeps allocations of its own until the process ends
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    p = subprocess.Popen([BINARY, "-stdin", "-nomonitor"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, cwd=home, env=env,
                         preexec_fn=set_limit if limit else None, restore_signals=not limit)
    text, n, end = "", 0, time.monotonic() + 60
    while until not in text and time.monotonic() < end:
        n += 1
        p.stdin.write(f"echo mark{n}\n".encode())
        p.stdin.flush()
        while f"mark{n}" not in text:
            line = p.stdout.readline()
            if not line:
                break
            text += line.decode(errors="replace")
        if not line:
            break
    try:
        p.stdin.write(b"stop\n")
        p.stdin.flush()
        rest, _ = p.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        p.kill()
        p.communicate()
        return None, text
    except BrokenPipeError:
        rest, _ = p.communicate(timeout=60)
    return p.returncode, text + rest.decode(errors="replace")


def memos_at_fifos():
    with tempfile.TemporaryDirectory() as home:
        prefs = os.path.join(home, ".Quixoran")
        os.mkdir(prefs)
        for name in MEMOS:
            os.mkfifo(os.path.join(prefs, name))
        status, out = windowed_run(home, f"not reading `{prefs}/guipref.qxs'")
        check(status == 0, f"memos at FIFOs: the start and the exit complete (status {status}): {out[-400:]}")
        for name in MEMOS:
            path = os.path.join(prefs, name)
            check(f"not reading `{path}': not a regular file" in out, f"{name}: the FIFO is not read: {out[-400:]}")
            check(f"not saving over `{path}': not a regular file" in out, f"{name}: the FIFO is not written: {out[-400:]}")
            check(stat.S_ISFIFO(os.lstat(path).st_mode), f"{name}: the FIFO stays a FIFO")


def memos_under_a_size_limit():
    with tempfile.TemporaryDirectory() as home:
        prefs = os.path.join(home, ".Quixoran")
        os.mkdir(prefs)
        # the user's start-up script exists, so the start writes nothing of its own
        with open(os.path.join(prefs, "quixoranrc.qxs"), "wb") as f:
            f.write(b"% mine\n")
        for name in MEMOS:
            with open(os.path.join(prefs, name), "wb") as f:
                f.write(OLD)
        status, out = windowed_run(home, "mark1", limit=2)
        check(status == 0, f"memos under a size limit: the exit completes (status {status}): {out[-400:]}")
        for name in MEMOS:
            path = os.path.join(prefs, name)
            check(f"error writing `{path}'" in out, f"{name}: the failed write is reported: {out[-400:]}")
            check(read(path) == OLD, f"{name}: the old file is kept byte for byte")
        left = [n for n in os.listdir(prefs) if n.startswith(".qxsave")]
        check(left == [], f"memos under a size limit: nothing left beside them: {left}")


def panic_note():
    note = "Quixoran-panick-exit.txt"
    # label, how the name is prepared, what must hold afterwards
    def fifo(work):
        os.mkfifo(os.path.join(work, note))

    def symlink(work):
        with open(os.path.join(work, "target"), "wb") as f:
            f.write(OLD)
        os.symlink("target", os.path.join(work, note))

    def hard_link(work):
        with open(os.path.join(work, note), "wb") as f:
            f.write(OLD)
        os.link(os.path.join(work, note), os.path.join(work, "other-name"))

    def fifo_kept(work):
        return stat.S_ISFIFO(os.lstat(os.path.join(work, note)).st_mode)

    def link_replaced(work):
        path = os.path.join(work, note)
        return read(os.path.join(work, "target")) == OLD and not os.path.islink(path) and \
            read(path).startswith(b"Quixoran exited with fatal error:\nsome sort of error")

    def names_kept(work):
        return read(os.path.join(work, note)) == OLD and read(os.path.join(work, "other-name")) == OLD

    def one(label, prepare, holds):
        with tempfile.TemporaryDirectory() as work:
            prepare(work)
            try:
                p = subprocess.run([BINARY, "-nographics"], input="panic\n", capture_output=True, text=True,
                                   cwd=work, env=environment(work), timeout=60)
                check(p.returncode == 1022 % 256, f"panic note at {label}: the fatal exit completes ({p.returncode})")
            except subprocess.TimeoutExpired:
                check(False, f"panic note at {label}: the fatal exit hangs")
            check(holds(work), f"panic note at {label}: {sorted(os.listdir(work))}")
            left = [n for n in os.listdir(work) if n.startswith(".qxsave")]
            check(left == [], f"panic note at {label}: nothing left beside it: {left}")

    # side by side: each fatal exit pauses a few seconds for its spoken message
    cases = (("a FIFO", fifo, fifo_kept), ("a symbolic link", symlink, link_replaced), ("a hard link", hard_link, names_kept))
    with concurrent.futures.ThreadPoolExecutor(len(cases)) as pool:
        for done in [pool.submit(one, *case) for case in cases]:
            done.result()


def main():
    part = sys.argv[2] if len(sys.argv) > 2 else "all"
    if part in ("panic", "all"):
        panic_note()
    if part in ("memos", "all"):
        if not os.environ.get("DISPLAY"):
            print("SKIP the windowed cases: no display")
            sys.exit(77)
        memos_at_fifos()
        memos_under_a_size_limit()
    if failures:
        print(f"{len(failures)} failures")
        sys.exit(1)
    print("the files around the exit hold")


main()
