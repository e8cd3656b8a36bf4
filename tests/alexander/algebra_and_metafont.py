#!/usr/bin/env python3
"""The algebra-program path of `alex` with stand-in Maple and Mathematica programs (neither is in
Debian), the refusal of locations that are not absolute executable paths, and METAFONT: three
characters written by `mf` go through Debian's mf with our base file and give a .tfm and a .gf.

    algebra_and_metafont.py QUIXORAN HOME
"""
import os, shutil, stat, subprocess, sys, tempfile

FAKE = """#!/bin/sh
# Reads the algebra input; answers with lines that carry the marker and lines that do not.
input=$(cat)
case "$input" in
  *%s*) echo "this line is dropped"; echo "Quixoran poly is [1-t+t^2]"; echo "Quixoran Det = 3";;
  *) echo "Quixoran unexpected input";;
esac
"""


def run(quixoran, lines, work, env=None):
    e = dict(os.environ, HOME=work)
    e.update(env or {})
    p = subprocess.run([quixoran, "-nographics"], input="\n".join(lines) + "\n", capture_output=True, text=True,
                       cwd=work, env=e, timeout=120)
    return p.stdout.replace("Quixoran> ", "")


def main():
    quixoran, home = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for name, marker in (("maple", "LinearAlgebra"), ("math", "Exponent")):
            path = os.path.join(work, name)
            with open(path, "w") as f:
                f.write(FAKE % marker)
            os.chmod(path, stat.S_IRWXU)
        out = run(quixoran, ["knot number 2", "alex maple %s/maple" % work, "alex",
                             "alex use mathematica", "alex mathematica %s/math" % work, "alex",
                             "alex maple maple", "alex mathematica /etc/passwd"], work)
        if out.count(" poly is [1-t+t^2]\n Det = 3\n") != 2:
            failures.append("the marker lines of both programs, without the marker:\n" + out)
        if "dropped" in out or "unexpected" in out:
            failures.append("lines without the marker, or the wrong input, reached the console:\n" + out)
        if out.count("is not an absolute path to an executable file") != 2:
            failures.append("relative or non-executable locations were taken:\n" + out)
        # The environment's location is checked the same way.
        out = run(quixoran, ["alex maple"], work, {"QUIXORAN_MAPLE_LOCATION": "maple"})
        if "No Maple executable location set." not in out:
            failures.append("a relative location from the environment was taken:\n" + out)

        mf = shutil.which("mf")
        if not mf:
            print("mf is not installed: the METAFONT part is skipped")
        else:
            run(quixoran, ["knot number 2", "mf", "knot number 3", "mf", "knot number 4", "mf A"], work)
            chars = open(os.path.join(work, "knotchar.mf")).read()
            if chars.count("beginknotchar") != 3 or chars.count("endchar;") != 3:
                failures.append("three characters expected in knotchar.mf:\n" + chars[:400])
            env = dict(os.environ, MFINPUTS=os.path.join(home, "resource", "metafont") + ":")
            p = subprocess.run([mf, r"\mode=lowres; batchmode; input qxknots; input knotchar; end"], cwd=work,
                               env=env, capture_output=True, text=True, timeout=120)
            log = open(os.path.join(work, "qxknots.log")).read() if os.path.exists(os.path.join(work, "qxknots.log")) else ""
            errors = [l for l in log.split("\n") if l.startswith("!")]
            gf = [f for f in os.listdir(work) if f.endswith("gf")]
            if p.returncode != 0 or errors or not os.path.exists(os.path.join(work, "qxknots.tfm")) or not gf:
                failures.append("mf: status %d, errors %s, files %s" % (p.returncode, errors[:3], os.listdir(work)))
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
