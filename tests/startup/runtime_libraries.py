#!/usr/bin/env python3
"""The libraries of a few commands are loaded on first use, not at start-up.

Usage: runtime_libraries.py path/to/quixoran

The dynamic loader's own record (LD_DEBUG=files) shows which libraries a run opens: a run that only
starts and exits opens none of the synthesizer, OpenAL, image codec or bus libraries, and "play
init" opens the synthesizer (rendering into a file, so no sound device is needed) and not OpenAL.
"""
import os, subprocess, sys, tempfile

LAZY = ["libfluidsynth.so.3", "libopenal.so.1", "libpng16.so.16", "libjpeg.so.62", "libgif.so.7",
        "libtiff.so.6", "libopenjp2.so.7", "libsystemd.so.0"]
failures = []


def opened(binary, lines, env, cwd):
    p = subprocess.run([binary, "-nographics"], input="".join(l + "\n" for l in lines).encode(), cwd=cwd,
                       env=dict(os.environ, LD_DEBUG="files", HOME=cwd, **env), capture_output=True, timeout=60)
    if p.returncode != 0:
        failures.append(f"{lines}: exit status {p.returncode}")
    found = set()
    for line in p.stderr.decode(errors="replace").splitlines():
        for lib in LAZY:
            if f"file={lib} [" in line:
                found.add(lib)
    return found, p.stdout.decode(errors="replace")


def main():
    binary = os.path.abspath(sys.argv[1])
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
    for f in failures:
        print("FAIL:", f)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
