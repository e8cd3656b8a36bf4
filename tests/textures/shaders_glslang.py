#!/usr/bin/env python3
"""Every shipped shader (home/basic/shaders) compiles under glslangValidator (glslang-tools), each
known set-up has both of its sources, and the syntax-error fixture is refused. Skipped (77) without
the validator."""
import os, shutil, subprocess, sys

KNOWN = ["Gooch", "Orb", "Fire", "Inferno", "Polkadot", "Eroded-orig", "Eroded", "Cloud1", "Brick",
         "Wood1", "Wood2", "Toon", "Lattice"]

def compiles(path):
    return subprocess.run(["glslangValidator", path], capture_output=True, text=True).returncode == 0

def main():
    source = sys.argv[1]
    if not shutil.which("glslangValidator"):
        print("glslangValidator (glslang-tools) is missing")
        return 77
    folder = os.path.join(source, "home", "basic", "shaders")
    failures = []
    for name in KNOWN:
        for ext in ("vert", "frag"):
            if not os.path.exists(os.path.join(folder, name + "." + ext)):
                failures.append("missing " + name + "." + ext)
    for f in sorted(os.listdir(folder)):
        if not compiles(os.path.join(folder, f)):
            failures.append("does not compile: " + f)
    broken = os.path.join(source, "tests", "fixtures", "shaders", "Broken.frag")
    if compiles(broken):
        failures.append("the syntax-error fixture compiles")
    for line in failures:
        print(line)
    return 1 if failures else 0

if __name__ == "__main__":
    sys.exit(main())
