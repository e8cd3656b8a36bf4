#!/usr/bin/env python3
"""Makes the knot table files of home/tables/ from the codes in home/tables/ (run once; CI checks
the committed files and never reruns this).

Table entries (the 250 knots as braid words, the 134 links as PD codes):
  knots   the closed braid in space: strand position k on a circle of radius R + k around the z
          axis, travelling counter-clockwise; generator i swaps positions i-1 and i with the strand
          moving outwards passing above (z > 0), its inverse with it passing below. Seen from +z this
          is the braid drawn upwards with the strand from lower left to upper right over: generator
          i is a positive crossing. The unknot is a round circle.
  links   the PD code through the diagram engine (programs/diagram); the unlinks are round circles
          side by side.
Chirality rule: every file is exactly the closure of its braid word (generator = positive crossing)
or the link of its PD code as written (Regina's reading); nothing is mirrored afterwards.

Each entry is relaxed briefly by the program, scaled so that its closest non-adjacent segments are 2
apart (clear of the default tube radius 0.9), and saved as a native knot file; then three variants
are written from the saved beads:
  ms/    fewer beads (two thirds, at least 24 a component) at equal arc length, relaxed briefly;
  mseq/  the same number of beads at equal arc length, relaxed briefly;
  mscl/  the basic file relaxed four times as long.
The `_`-named links (3_1 -> 3.1) are made for every set.

Usage: make_knot_tables.py QUIXORAN [JOBS [NAME...]]   (names such as 8_13: remake only those entries)
"""
import math, os, re, subprocess, sys, tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLES = os.path.join(ROOT, "home", "tables")
KEY = "1733118119"
ARCH = {"x86_64": "x86_64", "aarch64": "arm64", "arm64": "arm64"}.get(os.uname().machine, "unknown")
BEADS_PER_STEP = 5
RELAX_STEPS = 60
# Every file is scaled so that its closest non-adjacent segments are this far apart: the default
# tube (radius 0.9) then never runs into itself.
FIT = "fitto mindist 2"


def read_knots():
    out = []
    for line in open(os.path.join(TABLES, "knots-braids.txt")):
        if line.startswith("#") or not line.strip():
            continue
        f = line.split()
        out.append((f[0], int(f[1]), [int(x) for x in f[2:]]))
    return out


def read_links():
    out = []
    for line in open(os.path.join(TABLES, "links-table.txt")):
        if line.startswith("#") or not line.strip():
            continue
        name, pd = line.split()[:2]
        out.append((name, [int(x) for x in re.findall(r"-?\d+", pd)]))
    return out


def table_file_name(name):
    """3_1 -> 3.1, 5^2_1 -> 5.2.1"""
    m = re.fullmatch(r"(\d+)\^(\d+)_(\d+)", name)
    if m:
        return "%s.%s.%s" % m.groups()
    c, p = name.split("_")
    return "%s.%s" % (c, p)


def closed_braid(strands, word):
    """Bead lists, one a component, of the closed braid described in the module text."""
    if not word:
        return [circle(4.0, 32, 0.0)]
    steps = len(word)
    per_step = max(BEADS_PER_STEP, math.ceil(36 / steps))
    radius = max(1.5, 0.55 * steps * per_step / (2 * math.pi))
    height = 0.45
    # at[p]: the strand at position p; paths[s]: the points of strand s, step by step
    at = list(range(strands))
    paths = [[] for _ in range(strands)]
    for k, letter in enumerate(word):
        g = abs(letter) - 1
        for b in range(per_step):
            t = b / per_step
            phi = 2 * math.pi * (k + t) / steps
            s = (1 - math.cos(math.pi * t)) / 2
            for p in range(strands):
                r, z = radius + p, 0.0
                if p == g:  # moving outwards
                    r = radius + p + s
                    z = height * math.sin(math.pi * t) * (1 if letter > 0 else -1)
                elif p == g + 1:  # moving inwards
                    r = radius + p - s
                    z = -height * math.sin(math.pi * t) * (1 if letter > 0 else -1)
                paths[at[p]].append((r * math.cos(phi), r * math.sin(phi), z))
        at[g], at[g + 1] = at[g + 1], at[g]
    # After one turn the strand that started at position p is at position perm[p].
    end_position = {strand: p for p, strand in enumerate(at)}
    seen, components = set(), []
    for start in range(strands):
        if start in seen:
            continue
        beads, p = [], start
        while p not in seen:
            seen.add(p)
            beads += paths[p]
            p = end_position[p]
        components.append(beads)
    return components


def circle(radius, n, x0):
    return [(x0 + radius * math.cos(2 * math.pi * i / n), radius * math.sin(2 * math.pi * i / n), 0.0)
            for i in range(n)]


def write_text_knot(path, components):
    with open(path, "w") as f:
        for beads in components:
            f.write("% closed\n")
            for x, y, z in beads:
                f.write("%.6f %.6f %.6f\n" % (x, y, z))
            f.write("\n")


def run_program(quixoran, lines, cwd):
    script = ["verbose = 0"] + lines + ["echo END"]
    r = subprocess.run([quixoran, "-nographics"], input="\n".join(script) + "\n", capture_output=True,
                       text=True, cwd=cwd, timeout=600, env=dict(os.environ, HOME=cwd))
    return r.stdout


def parse_coords(text):
    """Components (bead lists in order) from the coords listing: 'i <-- j --> k  loc = (x, y, z)'."""
    beads, nxt = {}, {}
    for m in re.finditer(r"^\D*?(\d+) <--\s+(\d+) -->\s+(\d+)\s+loc = \(([-\d.e+]+), ([-\d.e+]+), ([-\d.e+]+)\)",
                         text, re.M):
        j = int(m.group(2))
        nxt[j] = int(m.group(3))
        beads[j] = tuple(float(m.group(k)) for k in (4, 5, 6))
    seen, comps = set(), []
    for start in sorted(beads):
        if start in seen:
            continue
        comp, b = [], start
        while b not in seen:
            seen.add(b)
            comp.append(beads[b])
            b = nxt[b]
        comps.append(comp)
    return comps


def resample(beads, n):
    """n points at equal arc length along the closed polygon."""
    pts = beads + [beads[0]]
    seg = [math.dist(pts[i], pts[i + 1]) for i in range(len(beads))]
    total = sum(seg)
    out, i, acc = [], 0, 0.0
    for k in range(n):
        target = total * k / n
        while acc + seg[i] < target:
            acc += seg[i]
            i += 1
        t = (target - acc) / seg[i] if seg[i] > 0 else 0.0
        a, b = pts[i], pts[i + 1]
        out.append(tuple(a[c] + t * (b[c] - a[c]) for c in range(3)))
    return out


def make_entry(quixoran, entry):
    kind, name, code = entry
    file = table_file_name(name)
    with tempfile.TemporaryDirectory() as work:
        start = os.path.join(work, "start.txt")
        if kind == "knot":
            strands, word = code
            write_text_knot(start, closed_braid(strands, word))
            build = ["load " + start, "go %d" % RELAX_STEPS] if word else ["load " + start]
        elif code:
            build = ["construct diagram-%s %s 0 3 pd %s" % (ARCH, KEY, " ".join(map(str, code))), "go %d" % RELAX_STEPS]
        else:
            n = int(name.split("^")[1].split("_")[0])
            write_text_knot(start, [circle(2.0, 24, 5.0 * i) for i in range(n)])
            build = ["load " + start]
        relaxed = bool(code[1]) if kind == "knot" else bool(code)
        basic = os.path.join(TABLES, file)
        out = run_program(quixoran, build + [FIT, "save " + basic, "coords"], work)
        comps = parse_coords(out)
        lines = []
        for folder, shrink in (("ms", 2.0 / 3.0), ("mseq", 1.0)):
            variant = os.path.join(work, folder + ".txt")
            write_text_knot(variant, [resample(c, max(24, int(len(c) * shrink))) for c in comps])
            relax = ["go %d" % (RELAX_STEPS // 2)] if relaxed else []
            lines += ["load " + variant] + relax + [FIT, "save " + os.path.join(TABLES, folder, file)]
        relax = ["go %d" % (4 * RELAX_STEPS)] if relaxed else []
        lines += ["load " + basic] + relax + [FIT, "save " + os.path.join(TABLES, "mscl", file)]
        run_program(quixoran, lines, work)
    return file


def link_underscore_names(folder):
    for f in os.listdir(folder):
        if re.fullmatch(r"\d+(\.\d+){1,2}", f):
            alias = os.path.join(folder, f.replace(".", "_"))
            if os.path.lexists(alias):
                os.remove(alias)
            os.symlink(f, alias)


def main():
    quixoran = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else 6
    only = set(sys.argv[3:])
    for folder in ("ms", "mseq", "mscl"):
        os.makedirs(os.path.join(TABLES, folder), exist_ok=True)
    entries = [("knot", n, (s, w)) for n, s, w in read_knots()] + [("link", n, pd) for n, pd in read_links()]
    if only:
        entries = [e for e in entries if e[1] in only]
    with ThreadPoolExecutor(jobs) as pool:
        for done in pool.map(lambda e: make_entry(quixoran, e), entries):
            print(done, flush=True)
    for folder in ("", "ms", "mseq", "mscl"):
        link_underscore_names(os.path.join(TABLES, folder))


if __name__ == "__main__":
    main()
