#!/usr/bin/env python3
"""The libraries of a few commands are loaded on first use, not at start-up.

Usage: runtime_libraries.py path/to/quixoran

The dynamic loader's own record (LD_DEBUG=files) shows which libraries a run opens: a run that only
starts and exits opens none of the synthesizer, OpenAL, image codec, bus or Lua libraries, "play
init" opens the synthesizer (rendering into a file, so no sound device is needed) and not OpenAL,
and the first Lua command opens Lua, whose code then runs (errors and the interrupt hook included).
Where a private mount namespace can be had (unshare), Lua's library is hidden behind an empty file:
each Lua command says the library can't be loaded and the run goes on. And no part of the program
includes <iostream>, whose static initialiser builds the eight standard streams and their locales
at every start (a third of the start-up's static initialisation).
"""
import ctypes, os, subprocess, sys, tempfile

LAZY = ["libfluidsynth.so.3", "libopenal.so.1", "libpng16.so.16", "libjpeg.so.62", "libgif.so.7",
        "libtiff.so.6", "libopenjp2.so.7", "libsystemd.so.0", "liblua5.4.so.0"]
failures = []


def opened(binary, lines, env, cwd):
    p = subprocess.run([binary, "-nographics"], input="".join(l + "\n" for l in lines).encode(), cwd=cwd,
                       env=dict(os.environ, LD_DEBUG="files", HOME=cwd, XDG_RUNTIME_DIR=cwd, **env), capture_output=True, timeout=60)
    if p.returncode != 0:
        failures.append(f"{lines}: exit status {p.returncode}")
    found = set()
    for line in p.stderr.decode(errors="replace").splitlines():
        for lib in LAZY:
            if f"file={lib} [" in line:
                found.add(lib)
    return found, p.stdout.decode(errors="replace")


def missing_library(binary, cwd):
    ctypes.CDLL("liblua5.4.so.0")
    with open("/proc/self/maps") as maps:
        path = next(l.split()[-1] for l in maps if "/liblua5.4.so" in l)
    lines = ["lua . print(1)", "lua . print(2)", "echo after-lua", "exit"]
    hide = 'mount --bind /dev/null "$1" && shift && exec "$@"'
    try:
        p = subprocess.run(["unshare", "-rm", "sh", "-c", hide, "sh", path, binary, "-nographics"],
                           input="".join(l + "\n" for l in lines).encode(), cwd=cwd,
                           env=dict(os.environ, HOME=cwd, XDG_RUNTIME_DIR=cwd), capture_output=True, timeout=60)
    except FileNotFoundError:
        p = None
    if p is None or b"unshare" in p.stderr or b"mount" in p.stderr:
        print("skipped: no private mount namespace to hide the Lua library in")
        return
    out = p.stdout.decode(errors="replace")
    said = out.count("the Lua interpreter needs liblua5.4.so.0, which can't be loaded (")
    if p.returncode != 0 or said != 2 or "after-lua" not in out:
        failures.append(f"without its library Lua said (status {p.returncode}, {said} messages): {out[-600:]}")


def main():
    binary = os.path.abspath(sys.argv[1])
    with open(binary, "rb") as f:
        if b"_ZNSt8ios_base4InitC1Ev" in f.read():
            failures.append("the program imports std::ios_base::Init: some file includes <iostream>")
    with tempfile.TemporaryDirectory(prefix="qx-libs-") as d:
        found, _ = opened(binary, ["exit"], {}, d)
        if found:
            failures.append(f"start-up and exit opened {sorted(found)}")
        wav = os.path.join(d, "notes.wav")
        found, out = opened(binary, ["play init", "play close", "exit"],
                            {"QUIXORAN_FLUID_DRIVER": "file", "QUIXORAN_FLUID_FILE": wav}, d)
        if "libfluidsynth.so.3" not in found:
            failures.append(f"play init did not open the synthesizer: {out[-400:]}")
        if "libopenal.so.1" in found:
            failures.append("play init opened OpenAL")
        # Lua calls back into the program, runs a loop under the interrupt hook, reports an error.
        found, out = opened(binary, ["lua . executeQX([[echo from-lua]])",
                                     "lua . local n = 0 for i = 1, 100000 do n = n + i end print(n)",
                                     "lua . return #nil", "lua . print(math.floor(math.sqrt(2) * 1000))", "exit"], {}, d)
        if found != {"liblua5.4.so.0"}:
            failures.append(f"the lua command opened {sorted(found)}, not Lua alone")
        for expected in ["from-lua\n", "5000050000\n", "attempt to get length of a nil value", "1414\n"]:
            if expected not in out:
                failures.append(f"Lua printed no {expected!r}: {out[-400:]}")
        missing_library(binary, d)
    for f in failures:
        print("FAIL:", f)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
