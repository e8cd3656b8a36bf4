#!/usr/bin/env python3
"""Cutting a knot into open pieces and joining them again keeps its knot type.

Run with regina-python: surgery_knot_type.py QUIXORAN_BINARY. Each knot is built, cut, its pieces
shuffled and reversed, joined with `join all`, and its DT code (the dowker command) is read by Regina;
the Jones polynomial must equal the knot's known one (up to mirror image, t -> 1/t)."""
import os, subprocess, sys, tempfile
import regina

# Known Jones polynomials, {exponent of t: coefficient} (torus knots T(2,3), T(2,5), T(3,4) = 8_19).
KNOWN = {
    "torus 2 3": {1: 1, 3: 1, 4: -1},
    "torus 2 5": {2: 1, 4: 1, 5: -1, 6: 1, 7: -1},
    "torus 3 4": {3: 1, 5: 1, 8: -1},
}
CUTS = ["cut pieces 5", "cut span z 0", "cut span x 0.5", "cut zone 5 3;cut zone 40 2", "cut pieces 9"]
SCRAMBLES = ["", "revbeads random", "swap randomize", "revbeads random;swap randomize"]


def jones_of_dt(dt):
    poly = regina.Link.fromDT(dt).jones()  # a Laurent polynomial in x = t^(1/2)
    terms = {}
    for e in range(poly.minExp(), poly.maxExp() + 1):
        c = int(str(poly[e]))
        if c:
            if e % 2:
                return None  # a link of several components, not a knot
            terms[e // 2] = c
    return terms


def run(binary, lines):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN")}
    env.update({"LC_ALL": "C"})
    env.pop("DISPLAY", None)
    with tempfile.TemporaryDirectory(prefix="qxknot-", ignore_cleanup_errors=True) as work:
        env["HOME"] = work
        p = subprocess.run([binary, "-nographics"], input="\n".join(lines + ["par ncomps", "close info", "dowker"]) + "\n",
                           capture_output=True, text=True, cwd=work, env=env, timeout=120)
    out = p.stdout.replace("Quixoran> ", "\n").split("\n")
    counts = [l for l in out if l.startswith("ncomps = ")]
    dt_lines = [l for l in out if l.strip() and all(t.lstrip("-").isdigit() for t in l.split())]
    return counts, [l for l in out if l.startswith("close ") or l.startswith("open ")], dt_lines[-1].split()


def main():
    binary = sys.argv[1]
    failures = 0
    for build, known in KNOWN.items():
        mirror = {-e: c for e, c in known.items()}
        for cut in CUTS:
            for scramble in SCRAMBLES:
                lines = ["seed 7", build, cut, "par ncomps"] + ([scramble] if scramble else []) + ["join all"]
                counts, flags, dt = run(binary, lines)
                jones = jones_of_dt([int(t) for t in dt])
                pieces = int(counts[0].split()[-1])
                ncomps = counts[-1]
                ok = pieces >= 2 and ncomps == "ncomps = 1" and flags == ["close 0"] and jones in (known, mirror)
                if not ok:
                    failures += 1
                    print(f"FAIL {build} | {cut} | {scramble or '-'}: {pieces} pieces, {ncomps} {flags} DT {dt} Jones {jones}")
    print(f"{len(KNOWN) * len(CUTS) * len(SCRAMBLES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
