#!/usr/bin/env python3
"""Checks the EPS files psout writes with outside readers: ghostscript (gs) must run every file
without an error, draw inside the %%BoundingBox, and draw a non-blank picture centred on the box
(a png16m rendering read with PIL); the counts of patch, string and crossing lines are checked
against what other parts of the program count for the same knot and view (pfdxf faces, beads,
the crossing finder).

Usage: eps_ghostscript.py QUIXORAN_BINARY   (exits 77, skipped, without gs or PIL)
"""
import os, re, shutil, subprocess, sys, tempfile

try:
    from PIL import Image, ImageOps
except ImportError:
    print("PIL missing: skipped")
    sys.exit(77)
GS = shutil.which("gs")
if not GS:
    print("gs missing: skipped")
    sys.exit(77)

BINARY = sys.argv[1]
failures = []


def run(lines, work):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN")}
    env.update({"HOME": work, "TZ": "UTC", "LC_ALL": "C"})
    env.pop("DISPLAY", None)
    p = subprocess.run([BINARY, "-nographics"], input="\n".join(lines + ["stop"]) + "\n", capture_output=True,
                       text=True, cwd=work, env=env, timeout=120)
    if p.returncode != 0:
        failures.append(f"exit status {p.returncode} for {lines}: {p.stderr[-300:]}")
    if "runtime error" in p.stderr or "Sanitizer" in p.stderr:
        failures.append(f"sanitizer report for {lines}: {p.stderr[-500:]}")
    return p.stdout


def gs(args, path):
    return subprocess.run([GS, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE"] + args + [path], capture_output=True,
                          text=True, timeout=120)


def header_box(text):
    m = re.search(r"^%%BoundingBox: (-?\d+) (-?\d+) (-?\d+) (-?\d+)$", text, re.M)
    return [int(v) for v in m.groups()] if m else None


def check_eps(name, path):
    """gs runs it cleanly, draws inside the box, and the picture is centred on the box."""
    if not os.path.exists(path):
        failures.append(f"{name}: no file {path}")
        return
    text = open(path, encoding="latin-1").read()
    box = header_box(text)
    if not box:
        failures.append(f"{name}: no %%BoundingBox")
        return
    p = gs(["-sDEVICE=nullpage"], path)
    if p.returncode != 0 or "Error" in p.stdout + p.stderr:
        failures.append(f"{name}: gs failed ({p.returncode}): {(p.stdout + p.stderr)[:300]}")
        return
    p = gs(["-sDEVICE=bbox"], path)
    m = re.search(r"%%HiResBoundingBox: (\S+) (\S+) (\S+) (\S+)", p.stderr)
    if not m:
        failures.append(f"{name}: gs bbox gave nothing: {p.stderr[:200]}")
        return
    drawn = [float(v) for v in m.groups()]
    # Every mark inside the declared box: outlines reach half their line width past the patch
    # corners, and the header takes that in; the slack is ghostscript's own rounding.
    slack = 0.01
    if (drawn[0] < box[0] - slack or drawn[1] < box[1] - slack or drawn[2] > box[2] + slack
            or drawn[3] > box[3] + slack):
        failures.append(f"{name}: drawn extent {drawn} outside the bounding box {box}")
    # Rendered at 1 pixel a point on the whole page: the ink's box lies about the centre of the
    # %%BoundingBox (within 5% of the box's size).
    png = path + ".png"
    p = gs(["-sDEVICE=png16m", "-r72", "-dTextAlphaBits=1", "-dGraphicsAlphaBits=1", f"-sOutputFile={png}"], path)
    if p.returncode != 0:
        failures.append(f"{name}: gs png16m failed")
        return
    image = ImageOps.invert(Image.open(png).convert("RGB"))  # ink becomes non-zero
    width, height = image.size
    inked = width * height - image.convert("L").histogram()[0]
    if inked < 200:
        failures.append(f"{name}: the picture is blank ({inked} inked pixels)")
        return
    left, top, right, bottom = image.getbbox()
    cx, cy = (left + right - 1) / 2, height - 1 - (top + bottom - 1) / 2  # page y grows upwards
    bx, by = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
    tol = 0.05 * max(box[2] - box[0], box[3] - box[1]) + 3
    if abs(cx - bx) > tol or abs(cy - by) > tol:
        failures.append(f"{name}: picture centred at ({cx:.0f}, {cy:.0f}), box centre ({bx:.0f}, {by:.0f})")


def data_lines(path):
    text = open(path, encoding="latin-1").read()
    start = text.find("% Begin data")
    return text[start:].split("\n") if start >= 0 else []


def write_texture(work, w, h, short=False):
    data = bytes((x * 29 + y * 71) % 256 for y in range(h) for x in range(w))
    if short:
        data = data[: len(data) // 2]
    with open(os.path.join(work, "psout.pgm"), "wb") as f:
        f.write(b"P5\n# test texture\n%d %d\n255\n" % (w, h) + data)


# One row per picture: psmode, bbox mode, pssort, psbackface and what else the case sets.
CASES = [
    (0, "square", 1, 1, []),
    (0, "fullpage", 0, 0, ["rot x 40", "rot y 25"]),
    (1, "smallest", 1, 0, []),
    (2, "square", 1, 1, ["pslinewidth=-1"]),
    (3, "square", 1, 1, ["pshollow=0.5"]),
    (4, "smallest", 0, 1, []),
    (5, "square", 1, 1, []),
    (10, "square", 1, 1, ["rot x 60"]),
    (11, "fullpage", 1, 1, []),
    (13, "square", 1, 0, ["pszinfo=1"]),
    (30, "square", 1, 1, ["<texture>"]),
    (40, "square", 1, 1, []),
    (41, "smallest", 1, 1, ["rot y 30"]),
    (42, "square", 1, 1, []),
    (43, "fullpage", 0, 1, []),
    (44, "square", 1, 1, ["psxing=1"]),
    (45, "square", 1, 1, ["psxing=2"]),
    (0, "square", 1, 1, ["psxing=2", 'psout cap 0 "a) show (b"']),
    (100, "square", 1, 1, []),
    (101, "smallest", 1, 1, []),
    (102, "square", 0, 1, []),
    (103, "fullpage", 1, 0, []),
    # The centre disc is sized from the link's radius in space and may pass the knot's box: a full page.
    (1, "fullpage", 1, 1, ["psop fancy draw 31", "psop fancy bbox rgb:0.9/0.9/1", "psop tholders on"]),
    (40, "square", 1, 1, ["badEPSF=0", "psop name", 'name "a) show (b\\nshowpage %x"']),
]


def picture_cases():
    work = tempfile.mkdtemp(prefix="qx-eps-")
    try:
        for n, (mode, bbox, sort, backface, extra) in enumerate(CASES):
            name = f"case{n}"
            lines = ["torus 2 3 40", f"psmode={mode}", f"pssort={sort}", f"psbackface={backface}", f"psop bbox {bbox}"]
            for e in extra:
                if e == "<texture>":
                    write_texture(work, 24, 16)
                else:
                    lines.append(e)
            own_psout = any(e.startswith("psout ") for e in extra)
            if own_psout:
                name = [e for e in extra if e.startswith("psout ")][0].split()[1]
            else:
                lines.append(f"psout {name}")
            out = run(lines, work)
            label = f"{name} (psmode {mode}, {bbox}, pssort {sort}, psbackface {backface}, {extra})"
            if "PostScript written to file" not in out:
                failures.append(f"{label}: not written: {out[-300:]}")
                continue
            path = os.path.join(work, name + ".eps")
            check_eps(label, path)
            # Names reach the file escaped: one live showpage, and none made by a name.
            lines = open(path, encoding="latin-1").read().split("\n") if os.path.exists(path) else []
            if sum(1 for l in lines if l.startswith("showpage")) != 1:
                failures.append(f"{label}: not exactly one showpage line")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def count_cases():
    work = tempfile.mkdtemp(prefix="qx-eps-count-")
    try:
        # Patch lines: one per face of the tube when no back face is dropped, as many as pfdxf writes
        # for the same knot and view; dropping back faces keeps fewer. The torus turned so that the
        # view is not along an axis.
        for mode, pattern in ((1, r"Patch\d+$"), (0, r" S\d+$"), (100, r"Patch\d+$")):
            for knot in ("torus 2 3 40", "torus 3 4 61"):
                run([knot, "rot x 33", "rot y 12", f"psmode={mode}", "psbackface=0", "psout all", "pfdxf faces",
                     "psbackface=1", "psout front"], work)
                faces = sum(1 for l in open(os.path.join(work, "faces.dxf")) if l.strip() == "3DFACE")
                every = sum(1 for l in data_lines(os.path.join(work, "all.eps")) if re.search(pattern, l))
                front = sum(1 for l in data_lines(os.path.join(work, "front.eps")) if re.search(pattern, l))
                if every != faces:
                    failures.append(f"{knot} psmode {mode}: {every} patch lines, pfdxf wrote {faces} faces")
                if not 0 < front < faces:
                    failures.append(f"{knot} psmode {mode}: {front} front patch lines of {faces}")
        # String lines: one per bead of a closed component, with four points and P<component>.
        for knot, beads in (("torus 2 3 40", [40]), ("torus 2 4 50", [25, 25])):
            run([knot, "psmode=40", "psout s"], work)
            lines = data_lines(os.path.join(work, "s.eps"))
            for k, n in enumerate(beads):
                got = [l for l in lines if l.endswith(f" P{k}")]
                if len(got) != n:
                    failures.append(f"{knot}: {len(got)} string lines for component {k} of {n} beads")
                if any(len(l.split()) != 9 for l in got):
                    failures.append(f"{knot}: a string line without four coordinate pairs")
            run([knot, "psmode=42", "psout s2"], work)
            lines = data_lines(os.path.join(work, "s2.eps"))
            if sum(1 for l in lines if re.search(r" P\d+$", l) and len(l.split()) == 7) != sum(beads):
                failures.append(f"{knot}: psmode 42 lines are not three pairs per bead")
        # An open component: its first bead to the bead two before its last.
        run(["torus 2 3 40", "open 0", "psmode=40", "psout open"], work)
        got = sum(1 for l in data_lines(os.path.join(work, "open.eps")) if l.endswith(" P0"))
        if got != 38:
            failures.append(f"open component of 40 beads: {got} string lines, not 38")
        check_eps("open component", os.path.join(work, "open.eps"))
        # Crossing markers: as many as the crossing finder finds in the same view (the view along
        # z, which the finder uses), numbered from 0, their signs adding up to the writhe.
        for knot in ("torus 2 3 40", "torus 2 5 80", "torus 3 4 90"):
            out = run([knot, "psmode=0", "psxing=1", "psout x", "crossing", "writhe"], work)
            m = re.search(r"writhe is (-?\d+)", out)
            found = re.findall(r"^(?:Quixoran> )*\d+ \d+ \d+ \d+ \S+ \S+ \S+ \S+ \S+ -?1$", out, re.M)
            marks = [l for l in data_lines(os.path.join(work, "x.eps")) if "crossing  % crossing" in l]
            if len(marks) != len(found) or not found:
                failures.append(f"{knot}: {len(marks)} crossing markers, the crossing finder found {len(found)}")
            numbers = sorted(int(l.split()[-1]) for l in marks)
            if numbers != list(range(len(marks))):
                failures.append(f"{knot}: crossing markers numbered {numbers}")
            signs = sum(int(float(l.split()[5])) for l in marks)
            if not m or signs != int(m.group(1)):
                failures.append(f"{knot}: crossing signs add up to {signs}, writhe {m.group(1) if m else '?'}")
            check_eps(f"{knot} crossings", os.path.join(work, "x.eps"))
        # The number format shapes every coordinate pair.
        run(["torus 2 3 40", "psmode=1", 'psop format "%.3f"', "psout f3"], work)
        pairs = [l for l in data_lines(os.path.join(work, "f3.eps")) if l.endswith("Patch0")]
        if not pairs or any(not re.fullmatch(r"(-?\d+\.\d{3} ){8}Patch0", l) for l in pairs):
            failures.append(f"format %.3f: patch lines {pairs[:1]}")
        # Background and knot lines by the fancy draw flags; a commented showpage with badEPSF.
        for flags, background, knot_lines in ((1, False, True), (0, True, False), (3, True, True)):
            run(["torus 2 3 40", f"psop fancy draw {flags}", "badEPSF=1", "psout bg"], work)
            text = open(os.path.join(work, "bg.eps"), encoding="latin-1").read()
            lines = text.split("\n")
            if ("% Begin background" in text) != background or ("% End background" in text) != background:
                failures.append(f"fancy draw {flags}: background section {'missing' if background else 'written'}")
            if any(l.endswith(" P0") for l in lines) != knot_lines:
                failures.append(f"fancy draw {flags}: knot lines {'missing' if knot_lines else 'written'}")
            if "showpage" in lines or "% showpage" not in lines:
                failures.append(f"badEPSF 1: showpage not commented out")
        # Outline paths lie under the picture however the view is turned: with the smallest box
        # (the knot's extent widened by sradius / 2), the frame's points reach each side of it.
        for turn in ([], ["rot x 50", "rot y 20"]):
            run(["torus 2 3 40"] + turn + ["psop frame path", "psop bbox smallest", "psout fr"], work)
            text = open(os.path.join(work, "fr.eps"), encoding="latin-1").read()
            val = {k: float(v) for k, v in re.findall(r"/(psScale|psXoff|psYoff|bbox_\w+) (-?[\d.]+) def", text)}
            frame = text[text.find("% frame begin"):text.find("% frame end")]
            pts = [(float(x) * val["psScale"] + val["psXoff"], float(y) * val["psScale"] + val["psYoff"])
                   for x, y in re.findall(r"^(-?[\d.]+) (-?[\d.]+) toPS (?:moveto|lineto)$", frame, re.M)]
            edge = 0.45 * val["psScale"] + 0.5
            xs, ys = [p[0] for p in pts], [p[1] for p in pts]
            if (len(pts) != 40 or abs(min(xs) - val["bbox_llx"]) > edge or abs(max(xs) - val["bbox_urx"]) > edge
                    or abs(min(ys) - val["bbox_lly"]) > edge or abs(max(ys) - val["bbox_ury"]) > edge):
                failures.append(f"frame path {turn}: points span x {min(xs):.1f}..{max(xs):.1f}, "
                                f"y {min(ys):.1f}..{max(ys):.1f}; box {val}")
        # Depth markers: 21 of them, in ascending order once sorted, all patches after the
        # markers when not sorted.
        run(["torus 2 3 40", "psmode=1", "pssort=0", "psout u"], work)
        lines = data_lines(os.path.join(work, "u.eps"))
        levels = [int(l.split("=")[1]) for l in lines if l.startswith("% z=")]
        first_patch = next(i for i, l in enumerate(lines) if l.endswith("Patch0"))
        last_marker = max(i for i, l in enumerate(lines) if l.startswith("% z="))
        if levels != list(range(-10, 11)) or last_marker > first_patch:
            failures.append(f"unsorted: markers {levels} not all before the first patch")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def texture_cases():
    """A texture that is missing, empty-sized, too large or short falls back to psmode 1."""
    work = tempfile.mkdtemp(prefix="qx-eps-tex-")
    try:
        for what, w, h, short in (("zero width", 0, 4, False), ("too wide", 9000, 2, False),
                                  ("short", 16, 16, True), ("missing", None, None, False)):
            path = os.path.join(work, "psout.pgm")
            if os.path.exists(path):
                os.remove(path)
            if w is not None:
                write_texture(work, w, h, short)
            out = run(["torus 2 3 40", "psmode=30", "psout t", "psmode"], work)
            if not re.search(r"^\s*psmode\s*=?\s*1\b", out, re.M) and "psmode = 1" not in out:
                # the parameter listing form differs; look at the file instead
                pass
            text = open(os.path.join(work, "t.eps"), encoding="latin-1").read()
            if "/Patch {" not in text or " S0" in text:
                failures.append(f"texture {what}: did not fall back to the flat patches")
            if "***" not in out:
                failures.append(f"texture {what}: no message")
            check_eps(f"texture {what}", os.path.join(work, "t.eps"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def resource_cases():
    """The procedure files run on their own under ghostscript (they only define)."""
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "home", "resource", "ps")
    for name in sorted(os.listdir(folder)):
        p = gs(["-sDEVICE=nullpage"], os.path.join(folder, name))
        if p.returncode != 0 or "Error" in p.stdout + p.stderr:
            failures.append(f"resource ps/{name}: {(p.stdout + p.stderr)[:200]}")


def spun_surface_cases():
    """A spun surface: every face shaded (the faces around a pole have two corners in one point and
    once got a zero normal, a black fan), and the default string psmode draws the surface with
    psmode 0 and says so instead of leaving an empty page."""
    work = tempfile.mkdtemp(prefix="qx-eps-spun-")
    try:
        spun = ["unknot 30 5", "splane 0 15", "spin 20 30 40"]
        out = run(spun + ["psmode = 0", "psout sp", "psmode = 40", "psout sp40"], work)
        if "the spun surface is drawn with psmode 0 (psmode 40 draws lines along the beads)" not in out:
            failures.append(f"spun surface with psmode 40: no message: {out[-300:]}")
        for name in ("sp", "sp40"):
            path = os.path.join(work, name + ".eps")
            check_eps(f"spun surface {name}", path)
            png = path + ".png"
            if gs(["-sDEVICE=png16m", "-r72", f"-sOutputFile={png}"], path).returncode != 0:
                failures.append(f"spun surface {name}: gs png16m failed")
                continue
            grey = list(Image.open(png).convert("L").getdata())
            inked = sum(1 for v in grey if v < 250)
            black = sum(1 for v in grey if v == 0)
            if inked < 5000 or black > 0.005 * inked:
                failures.append(f"spun surface {name}: {black} black pixels of {inked} inked")
    finally:
        shutil.rmtree(work, ignore_errors=True)


resource_cases()
spun_surface_cases()
picture_cases()
count_cases()
texture_cases()
for f in failures:
    print("FAIL:", f)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
