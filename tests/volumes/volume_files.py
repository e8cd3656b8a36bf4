#!/usr/bin/env python3
"""MRC volumes, voxel slices, knot sounds and level maps written by the real binary and read back
by outside readers: mrcfile (shape, mode, voxel size, the marked voxels against a raster computed
here from the saved knot), struct (the MRC and Sun audio headers byte by byte), sox (channels,
rate, precision, sample counts), a numpy FFT (the sound's pitch), and a map parser with scipy's
HalfspaceIntersection (every brush a bounded solid with an inside).
Usage: volume_files.py QUIXORAN
"""
import math, os, re, struct, subprocess, sys, tempfile

try:
    import mrcfile
    import numpy as np
    from scipy.optimize import linprog
    from scipy.spatial import ConvexHull, HalfspaceIntersection
except ImportError as e:  # the readers are Debian packages (scripts/packages.txt)
    print("skipped:", e)
    sys.exit(77)

BIN = sys.argv[1]
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def run(folder, lines):
    r = subprocess.run([BIN, "-nographics"], input="\n".join(lines) + "\n", capture_output=True, text=True,
                       cwd=folder, env=dict(os.environ, HOME=folder, LC_ALL="C", TZ="UTC"), timeout=280)
    return r.stdout


def read_vect(path):
    """[(points, closed)] of a VECT file; a negative count marks a closed component."""
    words = open(path).read().split()
    nc, nv = int(words[1]), int(words[2])
    counts = [int(w) for w in words[4:4 + nc]]
    coords = [float(w) for w in words[4 + 2 * nc:4 + 2 * nc + 3 * nv]]
    pts = [tuple(coords[3 * k:3 * k + 3]) for k in range(nv)]
    comps, at = [], 0
    for c in counts:
        comps.append((pts[at:at + abs(c)], c < 0))
        at += abs(c)
    return comps


def round_away(v):
    return math.floor(v + 0.5) if v >= 0 else math.ceil(v - 0.5)


def raster(comps, dim, steps, r, scale):
    """The expected marks: each segment sampled `steps` times at scale x its coordinates, each
    sample's cell (clamped to 2 .. dim - 3) the centre of a cube of side 2r + 1; mask[z, y, x]."""
    mask = np.zeros((dim, dim, dim), dtype=bool)
    h = dim // 2
    last = None
    for pts, closed in comps:
        n = len(pts)
        for b in range(n if closed else n - 1):
            a, e = pts[b], pts[(b + 1) % n]
            p = [scale * a[0], scale * a[1], scale * a[2]]
            d = [(scale * e[k] - p[k]) / steps for k in range(3)]
            for _ in range(steps):
                cell = tuple(min(max(round_away(p[k]) + h, 2), dim - 3) for k in range(3))
                if cell != last:
                    last = cell
                    x, y, z = cell
                    mask[max(z - r, 0):z + r + 1, max(y - r, 0):y + r + 1, max(x - r, 0):x + r + 1] = True
                p = [p[k] + d[k] for k in range(3)]
    return mask


def mrc_files(folder):
    out = run(folder, ["sformat = 19", "torus 3 2 100", "save k.vect", "cyl-rad = 1.4", "mrcout -s 256",
                       "mrcout vol", "mrcout -smult 0.1", "mrcout proj.pgm", "mrcout -size 0", "mrcout -size 3000000"])
    check("MRC data of size 256x256x256 written to file `vol.mrc'" in out, "mrcout summary: " + out[-400:])
    check(out.count("grid size must be") == 2, "bad grid sizes refused")
    comps = read_vect(os.path.join(folder, "k.vect"))
    expected = raster(comps, 256, 33, 1, 10.0)
    path = os.path.join(folder, "vol.mrc")
    check(os.path.getsize(path) == 1024 + 256 ** 3, "MRC file size")
    with mrcfile.open(path, permissive=True) as m:
        data = m.data
        check(data.shape == (256, 256, 256), "mrc shape %s" % (data.shape,))
        check(int(m.header.mode) == 0, "mrc mode")
        check(abs(float(m.voxel_size.x) - 23.0) < 1e-6 and abs(float(m.voxel_size.z) - 23.0) < 1e-6, "voxel size")
        marked = data == 126
        check(np.array_equal(marked, expected), "marked voxels: %d found, %d expected, %d differ" %
              (marked.sum(), expected.sum(), (marked != expected).sum()))
        check(np.all(data[~marked] == -128), "background voxels hold 128 (as signed bytes -128)")
        column_sums = data.view(np.uint8).astype(np.int64).sum(axis=0)
    raw = open(path, "rb").read(1024)
    nx, ny, nz, mode = struct.unpack_from("<4i", raw, 0)
    check((nx, ny, nz, mode) == (256, 256, 256, 0), "header grid and mode")
    check(struct.unpack_from("<3i", raw, 28) == (256, 256, 256), "mx, my, mz")
    check(struct.unpack_from("<3f", raw, 40) == (23.0 * 256,) * 3, "cell lengths")
    check(struct.unpack_from("<3f", raw, 52) == (90.0,) * 3, "angles")
    check(struct.unpack_from("<3i", raw, 64) == (1, 2, 3), "axis order")
    # The statistics describe the data (mode 0 is signed bytes in MRC2014): mrcfile's reference
    # validator checks them, the version 20140 at byte 108 and nlabl against the labels in use.
    check(mrcfile.validate(path, print_file=open(os.devnull, "w")), "mrcfile.validate accepts the file")
    dmin, dmax, dmean = struct.unpack_from("<3f", raw, 76)
    check((dmin, dmax) == (-128.0, 126.0) and abs(dmean - float(data.mean(dtype=np.float64))) < 1e-3,
          "amin, amax, amean %s" % ((dmin, dmax, dmean),))
    check(abs(struct.unpack_from("<f", raw, 216)[0] - float(data.std())) < 1e-3 * float(data.std()), "rms")
    check(struct.unpack_from("<i", raw, 108)[0] == 20140, "MRC2014 version")
    check(struct.unpack_from("<i", raw, 92)[0] == 0, "next is 0")
    check(struct.unpack_from("<h", raw, 96)[0] == 108, "creatid")
    check(raw[98:108] == bytes(10) and raw[112:128] == bytes(16) and raw[132:160] == bytes(28), "extra areas are zeros")
    check(raw[208:212] == b"MAP " and raw[212:216] == b"\x44\x44\x00\x00", "cmap and machine stamp")
    check(struct.unpack_from("<i", raw, 220)[0] == 3, "nlabl")
    labels = [raw[224 + 80 * k:304 + 80 * k] for k in range(10)]
    check(labels[0] == b"Filename: vol.mrc\0".ljust(80, b" "), "label 0 %r" % labels[0])
    check(re.match(rb"Creator: Quixoran \d+\.\d{4} \(build \d+[a-z]*\)\0 *$", labels[1]) is not None, "label 1 %r" % labels[1])
    check(re.match(rb"Creation Date: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC\0 *$", labels[2]) is not None, "label 2")
    check(all(l == b" " * 80 for l in labels[3:]), "labels 3 to 9 are spaces")
    # The projection: slice 0 holds round(0.1 x column sum / 256) of the same grid.
    pgm = open(os.path.join(folder, "proj.pgm"), "rb").read()
    head = b"P5\n256 256\n255\n"
    check(pgm.startswith(head) and len(pgm) == len(head) + 256 * 256, "PGM layout")
    picture = np.frombuffer(pgm[len(head):], dtype=np.uint8).reshape(256, 256)
    want = np.clip(np.floor(0.1 * column_sums / 256 + 0.5), 0, 255).astype(np.uint8)
    check(np.array_equal(picture, want), "projection values")


def sound_samples(comps, spc, cycles_wanted):
    """The first cycles of the left and right values as the writer computes them (16-bit)."""
    pts = comps[0][0]
    n = len(pts)
    left, right = [], []
    step = n / spc
    for _ in range(cycles_wanted):
        t = 0.0
        for _s in range(spc):
            i = min(int(t), n - 1)
            f = t - i
            a, c = pts[i], pts[(i + 1) % n]
            p = [(1 - f) * a[k] + f * c[k] for k in range(3)]
            for out, v in ((left, p[0]), (right, p[1])):
                s = round_away(float(np.float32(0.1 * v)) * 32766.0)
                out.append(((s + 32768) & 0xffff) - 32768)
            t += step
    return left, right


def soxi(path, flag):
    return subprocess.run(["soxi", flag, path], capture_output=True, text=True).stdout.strip()


def sound_files(folder):
    out = run(folder, ["sformat = 19", "torus 1 3 200", "scale 0.7", "save s.vect",
                       "sound out 2", "sound format float", "sound f 1", "sound format wav", "sound w 1",
                       "sound format short", "sound out 200", "sound out 30000", "sound base 8001",
                       "sound command \"translate 0.1 0 0\" 10", "sound", "sound moving 0.1", "sound command none"])
    check("169 samples per cycle, 260.95Hz effective freq (-4.5 cents error)" in out, "pitch line")
    check("522 cycles, 2.000 seconds" in out, "cycle count line")
    check("File size would exceed 30.0 megabytes" in out and "File size would exceed 2 Gbyte" in out, "size refusals")
    check(not os.path.exists(os.path.join(folder, "out.au")) or os.path.getsize(os.path.join(folder, "out.au")) < 10 ** 6,
          "refused sounds leave no file")
    check("sound command \"translate 0.1 0 0\" 10" in out, "sound command shown")
    spc = 169
    comps = read_vect(os.path.join(folder, "s.vect"))
    au = os.path.join(folder, "out.au")
    check(soxi(au, "-c") == "2" and soxi(au, "-r") == "44100" and soxi(au, "-p") == "16", "au channels/rate/precision")
    check(soxi(au, "-s") == str(522 * spc), "au sample count %s" % soxi(au, "-s"))
    raw = open(au, "rb").read()
    check(raw[:4] == b".snd" and struct.unpack_from(">5I", raw, 4) == (24, 522 * spc * 4, 3, 44100, 2), "au header")
    frames = np.frombuffer(raw[24:], dtype=">i2").reshape(-1, 2)
    left, right = sound_samples(comps, spc, 2)
    check(np.array_equal(frames[:2 * spc, 0], left) and np.array_equal(frames[:2 * spc, 1], right), "au samples")
    spectrum = np.abs(np.fft.rfft(frames[:, 0].astype(float) - frames[:, 0].mean()))
    peak = np.argmax(spectrum) * 44100 / len(frames)
    check(abs(peak - 44100 / 169) < 1.0, "left channel pitch %.2f Hz" % peak)
    fau = os.path.join(folder, "f.au")
    check(soxi(fau, "-c") == "2" and "Floating Point" in soxi(fau, "-e"), "float au encoding")
    fraw = open(fau, "rb").read()
    check(struct.unpack_from(">5I", fraw, 4) == (24, 261 * spc * 8, 6, 44100, 2), "float au header")
    floats = np.frombuffer(fraw[24:], dtype=">f4").reshape(-1, 2)
    pts = comps[0][0]
    check(abs(floats[0, 0] - np.float32(0.1 * pts[0][0])) == 0 and abs(floats[0, 1] - np.float32(0.1 * pts[0][1])) == 0,
          "float samples")
    wav = os.path.join(folder, "w.wav")
    check(soxi(wav, "-c") == "1" and soxi(wav, "-r") == "44100" and soxi(wav, "-b") == "16", "wav format")
    check(soxi(wav, "-s") == str(261 * spc) and os.path.getsize(wav) == 44 + 2 * 261 * spc, "wav size")
    wraw = open(wav, "rb").read()
    check(np.array_equal(np.frombuffer(wraw[44:44 + 2 * spc], dtype="<i2"), right[:spc]), "wav holds the right channel")
    # The command runs after cycles 9, 19, ...: cycle 10 is the knot moved once by 0.1 in x.
    moving = np.frombuffer(open(os.path.join(folder, "moving.au"), "rb").read()[24:], dtype=">i2").reshape(-1, 2)
    moved = [(p[0] + 0.1, p[1], p[2]) for p in comps[0][0]]
    moved_left, _ = sound_samples([(moved, True)], spc, 1)
    check(np.array_equal(moving[9 * spc:10 * spc, 0], left[:spc]), "cycle 9 is the knot before the command")
    check(np.array_equal(moving[10 * spc:11 * spc, 0], moved_left), "cycle 10 follows the command")


PLANE = re.compile(r"^  \((-?\d+) (-?\d+) (-?\d+)\) \((-?\d+) (-?\d+) (-?\d+)\) \((-?\d+) (-?\d+) (-?\d+)\)  (\S+) 0 0 0 1\.0 1\.0$")


def parse_map(path):
    """[(classname, [brush planes])] of the top-level entities; a plane is (normal, offset, texture)
    for the half-space normal . x <= offset, the normal (p0 - p1) x (p2 - p1)."""
    entities, depth, current, brush = [], 0, None, None
    for line in open(path).read().split("\n"):
        if line.startswith("//") or not line:
            continue
        if line.startswith("{"):
            depth += 1
            if depth == 1:
                current = {"classname": None, "brushes": []}
            elif depth == 2:
                brush = []
            else:
                raise ValueError("braces nested three deep")
        elif line.startswith("}"):
            if depth == 2:
                current["brushes"].append(brush)
            elif depth == 1:
                entities.append(current)
            else:
                raise ValueError("unbalanced braces")
            depth -= 1
        elif depth == 1:
            m = re.match(r'^ ?"([^"]+)" "([^"]*)"$', line)
            if not m:
                raise ValueError("bad key-value line %r" % line)
            if m.group(1) == "classname":
                current["classname"] = m.group(2)
        elif depth == 2:
            m = PLANE.match(line)
            if not m:
                raise ValueError("bad plane line %r" % line)
            v = [int(g) for g in m.groups()[:9]]
            p0, p1, p2 = np.array(v[0:3], float), np.array(v[3:6], float), np.array(v[6:9], float)
            n = np.cross(p0 - p1, p2 - p1)
            if np.linalg.norm(n) == 0:
                raise ValueError("collinear points %r" % line)
            brush.append((n, float(n @ p1), m.group(10)))
        else:
            raise ValueError("text outside any entity %r" % line)
    if depth != 0:
        raise ValueError("braces do not balance")
    return entities


def bounded_solid(brush):
    """True when the brush's half-spaces bound a solid with an inside (positive volume)."""
    A = np.array([p[0] / np.linalg.norm(p[0]) for p in brush])
    b = np.array([p[1] / np.linalg.norm(p[0]) for p in brush])
    # Chebyshev centre: the largest ball inside every half-space.
    res = linprog(np.r_[0, 0, 0, -1], A_ub=np.c_[A, np.ones(len(A))], b_ub=b, bounds=[(None, None)] * 3 + [(0, 1e6)])
    if not res.success or res.x[3] <= 1e-7:
        return False
    try:
        hs = HalfspaceIntersection(np.c_[A, -b], res.x[:3])
        return ConvexHull(hs.intersections).volume > 0 and np.all(np.isfinite(hs.intersections))
    except Exception:
        return False


def summary(out, name):
    m = re.search(r"QMAP output \((\d+) brushes, (\d+) entities\) written to file `%s'" % re.escape(name), out)
    return (int(m.group(1)), int(m.group(2))) if m else None


def check_map(folder, name, out, solids=True):
    try:
        ents = parse_map(os.path.join(folder, name))
    except ValueError as e:
        check(False, "%s: %s" % (name, e))
        return []
    counts = summary(out, name)
    brushes = [b for e in ents for b in e["brushes"]]
    check(counts is not None and counts[0] == len(brushes), "%s brush count %s vs %d" % (name, counts, len(brushes)))
    check(counts is not None and counts[1] == len([e for e in ents if e["classname"] != "func_wall"]),
          "%s entity count" % name)
    bad = [k for k, b in enumerate(brushes) if solids and not bounded_solid(b)]
    check(not bad, "%s: %d brushes bound no solid (first %s)" % (name, len(bad), bad[:3]))
    return ents


def map_files(folder):
    open(os.path.join(folder, "ladder.vect"), "w").write(
        "VECT\n2 10 0\n-5 -5\n0 0\n0 0 0\n5 0 0\n5 5 0\n0 5 0\n-2 2 1\n0 0 3\n5 0 3\n5 5 3\n0 5 3\n-2 2 4\n")
    out = run(folder, ["torus 3 2 100", "scale 2", "qmap bns", "qmap slabs flat", "cradius = 0.5", "qmop scale 100", "qmap slabs slab",
                       "qmop up 1 0 0", "qmap slabs side", "qmop up 0 0 1", "qmop reset", "cradius = 0.1", "nsegments = 0", "qmap bns ends", "nsegments = 12",
                       "load ladder.vect", "qmap span deck", "mode c", "qmap bns sticks", "qmap 414c walls",
                       "qmap 414 plain", "qmap xyz other", "delete 1", "qmap span odd"])
    # Slabs of the default cradius are thinner than one map unit: they keep two units each side, so
    # every brush is a solid.
    check_map(folder, "flat.map", out)
    check(summary(out, "flat.map") == (100, 3), "slab summary")
    ents = check_map(folder, "knot.map", out)
    check(summary(out, "knot.map") == (200, 3), "bns summary %s" % (summary(out, "knot.map"),))
    check([e["classname"] for e in ents][:1] == ["worldspawn"] and len(ents) == 103, "bns entities at top level")
    world = ents[0]["brushes"] if ents else []
    check(all(len(b) == 14 and all(p[2] == "C3A1_W3C" for p in b) for b in world), "cylinder brushes")
    beads = [e for e in ents if e["classname"] == "func_wall"]
    check(all(len(e["brushes"]) == 1 and len(e["brushes"][0]) == 12 and all(p[2] == "CRYS_3B" for p in e["brushes"][0])
              for e in beads), "bead entities")
    for name, up in (("slab.map", (0, 0, 1)), ("side.map", (1, 0, 0))):
        ents = check_map(folder, name, out)
        wrong = 0
        for e in ents:
            for b in e["brushes"]:
                for n, _, tex in b:
                    t = (n / np.linalg.norm(n)) @ np.array(up, float)
                    if abs(abs(t) - 0.8) < 0.01:
                        continue
                    want = "CRETE2_FLR01" if t > 0.8 else "CRETE4_FLR01" if t < -0.8 else "CRETE3_WALL01"
                    wrong += tex != want
        check(wrong == 0, "%s: %d planes with the wrong texture for their facing" % (name, wrong))
    ents = check_map(folder, "ends.map", out, solids=False)
    check(ents and all(len(b) == 2 for b in ents[0]["brushes"]) and len(ents[0]["brushes"]) == 100,
          "nsegments 0: cylinders have only their ends")
    check_map(folder, "deck.map", out)
    check(summary(out, "deck.map") == (5, 3), "span summary %s" % (summary(out, "deck.map"),))
    check(summary(out, "sticks.map") == (10, 3), "cylinders only in mode c")
    walls = open(os.path.join(folder, "walls.map")).read().split("\n")
    check(walls[0] == "// Component #0" and re.match(r"^  set_vector \(current_colour, [\d.]+, [\d.]+, [\d.]+\);$", walls[1])
          and walls[2] == "  wall (0.000000, 0.000000, 5.000000, 0.000000);", "414c wall list %r" % walls[:3])
    plain = open(os.path.join(folder, "plain.map")).read().split("\n")
    check(plain[:2] == ["texture comp0", "wall 0.000000 0.000000  5.000000 0.000000"], "414 wall list %r" % plain[:2])
    check(summary(out, "walls.map") == (10, 0), "wall summary")
    check("unknown output option `" in out and summary(out, "other.map") is None
          and not os.path.exists(os.path.join(folder, "other.map")), "unknown style refused, no file")
    check("Must have even number (>=2) of components." in out and summary(out, "odd.map") is None
          and not os.path.exists(os.path.join(folder, "odd.map")), "odd span refused, no file")


def voxel_files(folder):
    out = run(folder, ["sformat = 19", "torus 3 2 20", "save v.vect", "voxel 50 10 1", "ovoxel 12 1 check",
                       "ovoxel 12 3", "save centred.vect"])
    check(open(os.path.join(folder, "mydim")).read() == "50 50 50\n", "mydim")
    comps = read_vect(os.path.join(folder, "v.vect"))
    expected = raster(comps, 50, 10, 1, (50 - 10) / 10)
    grid = np.zeros((50, 50, 50), dtype=np.uint8)
    for k in range(1, 51):
        path = os.path.join(folder, str(k))
        data = open(path, "rb").read() if os.path.exists(path) else b""
        if k > 12:
            check(len(data) == 2500, "slice %d size" % k)
            grid[k - 1] = np.frombuffer(data, dtype=np.uint8).reshape(50, 50)
    expected[:12] = False  # those slice files were rewritten by ovoxel
    check(np.array_equal(grid[12:] == 255, expected[12:]) and set(np.unique(grid[12:])) <= {0, 255}, "voxel marks")
    check("Checking for correct scale." in out and out.count("Maximum potential is") == 2, "ovoxel runs")
    # ovoxel 12 3: slice k + 1 holds the low byte of trunc(3 V), y fastest, over the centred knot.
    pts = read_vect(os.path.join(folder, "centred.vect"))[0][0]
    P = np.array(pts)
    R = max(P.max(axis=0).max(), -P.min(axis=0).min())
    step = 2 * R / 12
    kelec = 15 * 0.1
    mism = 0
    for k in (0, 5, 11):
        data = np.frombuffer(open(os.path.join(folder, str(k + 1)), "rb").read(), dtype=np.uint8)
        check(len(data) == 144, "ovoxel slice size")
        for i in range(12):
            for j in range(12):
                q = np.array([-R + i * step, -R + j * step, -R + k * step])
                V = sum(kelec / math.sqrt(max(float(((q - p) ** 2).sum()), 0.01)) for p in P)
                want = int(3 * V) & 0xff
                mism += min((int(data[i * 12 + j]) - want) % 256, (want - int(data[i * 12 + j])) % 256) > 1
    check(mism == 0, "ovoxel potential bytes: %d differ" % mism)


def with_windows(folder):
    """With a display: the sound samples are window positions (the window spans -1 .. 1), and the
    q and u previews and `profile draw` run in the real view."""
    r = subprocess.run([BIN, "-stdin", "-nomonitor"], input="\n".join([
        "torus 3 2 40", "sound g 0.1", "mode q", "profile draw 3", "mode u", "profile draw 2", "exit"]) + "\n",
        capture_output=True, text=True, cwd=folder, env=dict(os.environ, HOME=folder, LC_ALL="C", TZ="UTC"), timeout=120)
    check(re.search(r"for 3 trials: .* seconds per trial", r.stdout) and re.search(r"for 2 trials", r.stdout),
          "profile draw with windows: " + r.stdout[-300:])
    path = os.path.join(folder, "g.au")
    frames = np.frombuffer(open(path, "rb").read()[24:], dtype=">i2").reshape(-1, 2) if os.path.exists(path) else None
    check(frames is not None and len(frames) == 26 * 169, "window sound length")
    if frames is not None:
        # The torus (radius 11, which wraps without windows) fills most of the window, inside it.
        lo, hi = frames.min(axis=0), frames.max(axis=0)
        check(np.all(hi < 32766) and np.all(lo > -32766) and np.all(hi > 16000) and np.all(lo < -16000),
              "window sound range %s %s" % (lo, hi))


def main():
    parts = [mrc_files, sound_files, map_files, voxel_files]
    if os.environ.get("DISPLAY"):
        parts.append(with_windows)
    for part in parts:
        with tempfile.TemporaryDirectory() as folder:
            part(folder)
    for f in failures:
        print("FAIL:", f)
    print("%d failures" % len(failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
