#!/usr/bin/env python3
"""Every registered command word, typed bare in a script, leaves the script running: the words come
from `cdinfo all` (the registry itself), each is written on a line of its own in a script after an
echoed marker naming it, and the script ends with a last marker; the run must print every marker
and end in the ordinary exit. Without windows always; with the caller's DISPLAY also with windows
(-stdin -nomonitor keeps the output on standard output), where the handlers that draw run too.

usage: bare_commands.py QUIXORAN_BINARY
"""
import os, re, shutil, subprocess, sys, tempfile

# The words whose bare form is meant to end the program: the exit routine and the panic path.
ENDING = {"exit", "quit", "stop", "panic", "panick"}
LAST = "BARE-COMMANDS-DONE"


def env_for(home, display):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN") and k != "DISPLAY"}
    # A bare `browse`-like word may ask the desktop for a browser; `true` answers at once.
    env.update({"HOME": home, "TZ": "UTC", "LC_ALL": "C", "BROWSER": "true"})
    if display:
        env["DISPLAY"] = display
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    return env


def registry_words(binary):
    home = tempfile.mkdtemp(prefix="qx_bare_list_")
    try:
        out = subprocess.run([binary, "-nographics"], input="cdinfo all\n", capture_output=True, text=True,
                             cwd=home, env=env_for(home, None), timeout=60).stdout
    finally:
        shutil.rmtree(home, ignore_errors=True)
    words = set()
    for line in out.splitlines():
        m = re.match(r"^(?:Quixoran> )?(\S+) \d+ (\S+)$", line)
        if m:
            words.update(m.group(2).split(","))
    return sorted(words)


def run_script(binary, words, display):
    home = tempfile.mkdtemp(prefix="qx_bare_")
    try:
        with open(os.path.join(home, "bare.qxs"), "w") as f:
            for w in words:
                f.write(f"echo @@{w}\n{w}\n")
            f.write(f"echo {LAST}\n")
        args = [binary, "-stdin", "-nomonitor"] if display else [binary, "-nographics"]
        p = subprocess.run(args, input="<bare.qxs\n", capture_output=True, text=True, errors="replace",
                           cwd=home, env=env_for(home, display), timeout=280)
        return p.returncode, p.stdout
    finally:
        shutil.rmtree(home, ignore_errors=True)


def check(binary, words, display):
    rc, out = run_script(binary, words, display)
    where = "with windows" if display else "without windows"
    seen = re.findall(r"@@(\S+)", out)
    problems = []
    if LAST not in out:
        stopped = seen[-1] if seen else "(before the first word)"
        problems.append(f"{where}: the script stopped at `{stopped}'")
    if rc != 0 or "Exiting Quixoran" not in out:
        problems.append(f"{where}: exit status {rc}, tail:\n{out[-1500:]}")
    return problems


def main():
    binary = sys.argv[1]
    words = [w for w in registry_words(binary) if w not in ENDING]
    if len(words) < 300:
        print(f"FAIL: the registry listing gave only {len(words)} words")
        return 1
    problems = check(binary, words, None)
    if os.environ.get("DISPLAY"):
        problems += check(binary, words, os.environ["DISPLAY"])
    for p in problems:
        print("FAIL:", p)
    if problems:
        return 1
    print(f"ok: {len(words)} bare words")
    return 0


if __name__ == "__main__":
    sys.exit(main())
