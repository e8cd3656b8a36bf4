#!/usr/bin/env python3
"""Private virtual displays for the tests that open windows, so window tests run side by side and
never meet the user's own display.

    private_display.py serve N SPEC_FILE
        starts N Xvfb servers on free display numbers (300 and up), writes a ctest resource spec
        file that offers each as one "display" resource, prints their names, and keeps them until
        it is stopped (SIGTERM or SIGINT) or its parent ends.
    private_display.py run -- COMMAND...
        runs COMMAND with DISPLAY set to the display ctest gave the test (CTEST_RESOURCE_GROUP_0_DISPLAY);
        when ctest ran without the resource file, on an Xvfb of its own for the command's lifetime.
        Without Xvfb the command runs with no display at all (window tests skip themselves).
"""
import ctypes, json, os, shutil, signal, subprocess, sys, time

FIRST = 300   # numbers below are other people's displays
LAST = 999
SCREEN = "1280x1024x24"


def in_use(n):
    return os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock")


def lock_owner(n):
    """The pid in the display's lock file, or None while there is none (or it is being written)."""
    try:
        with open(f"/tmp/.X{n}-lock") as f:
            return int(f.read().strip())
    except (OSError, ValueError):
        return None


def ours(n, p):
    """Whether display n is served, and by our server p."""
    return lock_owner(n) == p.pid and os.path.exists(f"/tmp/.X11-unix/X{n}")


def start_xvfb(after=FIRST - 1):
    """Starts an Xvfb on the first free number past `after`; returns (number, process) or None."""
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        return None
    n = after
    while n < LAST:
        n += 1
        if in_use(n):
            continue
        # Another caller may take the same number between the look and the start: Xvfb then finds
        # the lock and exits, and the next number is tried. The socket alone does not tell whose
        # server it is (the other one's may appear while ours is still starting, and ours then
        # exits): only a lock that holds our server's pid makes the display ours.
        p = subprocess.Popen([xvfb, f":{n}", "-screen", "0", SCREEN, "-nolisten", "tcp", "-noreset"],
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.time() + 60
        while time.time() < end and p.poll() is None and not ours(n, p):
            time.sleep(0.01)
        if p.poll() is None and ours(n, p):
            return n, p
        if p.poll() is None:
            p.kill()
        p.wait()
    return None


def stop(servers):
    for _, p in servers:
        if p.poll() is None:
            p.terminate()
    for _, p in servers:
        try:
            p.wait(timeout=10)
        except subprocess.TimeoutExpired:
            p.kill()


def serve(count, spec):
    servers = []
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)
    try:
        for _ in range(count):
            got = start_xvfb(servers[-1][0] if servers else FIRST - 1)
            if not got:
                break
            servers.append(got)
        displays = [{"id": f"d{n}", "slots": 1} for n, _ in servers]
        tmp = spec + ".part"
        with open(tmp, "w") as f:
            json.dump({"version": {"major": 1, "minor": 0}, "local": [{"display": displays}]}, f)
        os.replace(tmp, spec)
        print(" ".join(f":{n}" for n, _ in servers), flush=True)
        while True:
            signal.pause()
    except KeyboardInterrupt:
        pass
    finally:
        stop(servers)


def given_display():
    # ctest's form: "id:d300,slots:1"
    text = os.environ.get("CTEST_RESOURCE_GROUP_0_DISPLAY", "")
    for part in text.split(";")[0].split(","):
        key, _, value = part.partition(":")
        if key == "id" and value.startswith("d") and value[1:].isdigit():
            return ":" + value[1:]
    return None


def run(command):
    env = dict(os.environ)
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("DISPLAY", None)
    own = None
    display = given_display()
    # Test discovery lists names and opens no window.
    if not display and "--gtest_list_tests" not in command:
        own = start_xvfb()
        if own:
            display = f":{own[0]}"
    if display:
        env["DISPLAY"] = display
    p = subprocess.Popen(command, env=env)
    for s in (signal.SIGTERM, signal.SIGINT):
        signal.signal(s, lambda sig, _: p.send_signal(sig))
    try:
        return p.wait()
    finally:
        if own:
            stop([own])


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "serve":
        serve(int(sys.argv[2]), sys.argv[3])
        return 0
    if len(sys.argv) >= 3 and sys.argv[1] == "run":
        command = sys.argv[2:]
        if command[0] == "--":
            command = command[1:]
        return run(command)
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
