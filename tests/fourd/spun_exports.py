#!/usr/bin/env python3
"""Exports of a spun `unknot 30 5` (spin plane through beads 0 and 15, 4dss 30: 450 records): the SDL
net counted by a small parser; spface.dxf and the spdxf mesh read by ezdxf's recover; the SDL frame
sequence run against a fake `raytracer` placed first on PATH, which records its arguments and each
spliced scene (and a hanging one, stopped by the time bound); and, with a display, the style-102
wire frame spun-knot.ps rendered by ghostscript with -dSAFER, under a scratch folder whose name
holds shell characters. Usage: spun_exports.py QUIXORAN
"""
import glob, os, re, shutil, stat, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "graphics"))
from window_driver import Program  # noqa: E402

BIN = sys.argv[1]
failures = []
SPIN = ["unknot 30 5", "splane 0 15", "spin"]


def check(cond, what):
    if not cond:
        failures.append(what)


def env_for(folder, **extra):
    e = dict(os.environ, HOME=folder, LC_ALL="C", TZ="UTC")
    e.update(extra)
    return e


def run(folder, lines, args=("-nographics",), **extra):
    r = subprocess.run([BIN, *args], input="\n".join(lines) + "\n", capture_output=True, text=True, cwd=folder,
                       env=env_for(folder, **extra), timeout=120)
    return r.stdout + r.stderr


def sdl_net(path):
    """The rows of cv(...) entries of the file's first patch, and its patch and shader names."""
    text = open(path).read()
    m = re.search(r"patch (\S+) \(", text)
    s = re.search(r"shader = \( (\S+) \)", text)
    body = text[text.index("cvs = (") + len("cvs = ("):]
    rows = []
    for chunk in body.split("          (")[1:]:
        pts = re.findall(r"cv\(\( (-?[\d.]+), (-?[\d.]+), (-?[\d.]+)\), [-\d.]+\)", chunk)
        if pts:
            rows.append([tuple(map(float, p)) for p in pts])
    return (m.group(1) if m else None), (s.group(1) if s else None), rows


def shown_after_slice(n, m, pole, slice_, gap):
    k = min(m * pole, n // 2)
    return sum(1 for i in range(k, n - k) if (i - k) % (m * (slice_ + gap)) < m * slice_)


def test_sdl_and_dxf(folder):
    out = run(folder, SPIN + ["spsdl", "spsdl k", "spsdl k.sdl", "spsdl n P S", "spdxf", "spface"])
    check("Data written to file `spun-knot.sdl'." in out, "spsdl message")
    patch, shader, rows = sdl_net(os.path.join(folder, "spun-knot.sdl"))
    check((patch, shader) == ("SpunKnot", "SpunKnotShader"), "default names %s %s" % (patch, shader))
    # 16 points along the arc (the start bead and the ends of its 15 edges) and 30 around the turn,
    # written with the three wrapped columns of a closed direction.
    check(len(rows) == 16, "SDL rows %d" % len(rows))
    check(all(len(r) == 33 for r in rows), "SDL columns %s" % sorted({len(r) for r in rows}))
    check(all(r[:3] == r[30:33] for r in rows), "SDL wrapped columns")
    # The arc's two ends lie on the spin plane: they do not move as the arc turns.
    for u in (0, 15):
        check(len(set(rows[u])) == 1, "SDL row %d should be one point" % u)
    check(len(set(rows[7])) == 30, "an inner row traces 30 distinct points")
    check(os.path.exists(os.path.join(folder, "k.sdl")), "spsdl k")
    check(os.path.exists(os.path.join(folder, "k.sdl.sdl")), "spsdl k.sdl appends again")
    check(sdl_net(os.path.join(folder, "n.sdl"))[:2] == ("P", "S"), "spsdl n P S")
    check(out.count("command no longer supported, turn debugging on to use this command") == 2, "Debug notices")
    check(not os.path.exists(os.path.join(folder, "spface.dxf")), "spface wrote without Debug")
    check(not os.path.exists(os.path.join(folder, "spun-knot.dxf")), "spdxf wrote without Debug")

    out = run(folder, SPIN + ["Debug=1", "spslice 1 1 1", "spface", "spdxf"])
    check("number of faces is 450" in out, "face count line")
    try:
        import ezdxf
        from ezdxf import recover
    except ImportError:
        print("ezdxf missing: DXF checks skipped")
        return
    doc, auditor = recover.readfile(os.path.join(folder, "spface.dxf"))
    faces = doc.modelspace().query("3DFACE")
    check(len(faces) == shown_after_slice(450, 30, 1, 1, 1), "3DFACEs %d" % len(faces))
    check(not auditor.has_errors, "spface.dxf audit errors")
    mesh_path = os.path.join(folder, "spun-knot.dxf")
    check(stat.S_IMODE(os.stat(mesh_path).st_mode) == 0o644, "spdxf permissions")
    doc, auditor = recover.readfile(mesh_path)
    meshes = [e for e in doc.modelspace() if e.dxftype() == "POLYLINE"]
    check(len(meshes) == 1, "one polygon mesh")
    if meshes:
        vertices = list(meshes[0].vertices)
        check(len(vertices) == 30 * 16, "mesh vertices %d" % len(vertices))


FAKE = """#!/bin/sh
# A stand-in SDL renderer: records its arguments and keeps each scene it is given.
n=$(ls "$LOGDIR" | grep -c '^scene' )
printf '%s|' "$@" >> "$LOGDIR/argv.log"; echo >> "$LOGDIR/argv.log"
cp "$3" "$LOGDIR/scene$n.sdl"
[ -n "$HANG" ] && sleep 30
exit 0
"""


def make_fake(folder):
    bindir = os.path.join(folder, "bin")
    os.makedirs(bindir, exist_ok=True)
    path = os.path.join(bindir, "raytracer")
    with open(path, "w") as f:
        f.write(FAKE)
    os.chmod(path, 0o755)
    logdir = os.path.join(folder, "log")
    os.makedirs(logdir, exist_ok=True)
    return bindir, logdir


def leftovers(folder):
    return [p for p in ("spun.temp.beg", "spun.temp.end", "sdl/spun.temp", "none.temp.beg", "none.temp.end")
            if os.path.exists(os.path.join(folder, p))]


def test_movie(folder):
    bindir, logdir = make_fake(folder)
    path = bindir + ":" + os.environ.get("PATH", "/usr/bin:/bin")
    out = run(folder, SPIN + ["asmovie 2 10 0 0"], PATH=path, LOGDIR=logdir)
    argv = open(os.path.join(logdir, "argv.log")).read().split("\n") if os.path.exists(
        os.path.join(logdir, "argv.log")) else []
    check(argv[:2] == ["-s0.000000|-e0.000000|sdl/spun.temp|", "-s1.000000|-e1.000000|sdl/spun.temp|"],
          "renderer arguments %r" % argv[:2])
    check("Frame 0.000: 4D rotation (0.000, 0.000, 0.000)." in out, "frame 0 line")
    check("Frame 1.000: 4D rotation (10.000, 0.000, 0.000)." in out, "frame 1 line")
    check("Executing: raytracer -s0.000000 -e0.000000 sdl/spun.temp" in out, "Executing line")
    scenes = sorted(glob.glob(os.path.join(logdir, "scene*.sdl")))
    check(len(scenes) == 2, "two spliced scenes, %d" % len(scenes))
    nets = []
    for s in scenes:
        text = open(s).read()
        check(text.startswith("/* The scene of the spun-surface frame sequence"), "scene start kept")
        check(text.rstrip().endswith("/* end of the scene */"), "scene end kept")
        check("cv((0, 0, 0), 1)" not in text, "the placeholder patch replaced")
        check(text.count("patch SpunKnot (") == 1, "one SpunKnot patch")
        nets.append(sdl_net(s)[2])
    if len(nets) == 2:
        check(len(nets[0]) == 16 and nets[0] != nets[1], "each frame its own turned patch")
    check(leftovers(folder) == [], "scene files left: %s" % leftovers(folder))

    # A scene without the named patch: all of it in the first part, the patch after it.
    shutil.rmtree(logdir)
    os.makedirs(logdir)
    run(folder, SPIN + ["asmsetup patch Nope", "asmovie 1 0 0 0"], PATH=path, LOGDIR=logdir)
    text = open(os.path.join(logdir, "scene0.sdl")).read()
    check(text.rstrip().endswith("/* End of patch Nope */"), "scene without the patch: patch last")
    check("cv((0, 0, 0), 1)" in text, "scene without the patch: scene kept whole")

    # Refusals: after suspend, in secure mode; nothing is started.
    shutil.rmtree(logdir)
    os.makedirs(logdir)
    out = run(folder, ["unknot 30 5", "suspend", "asmovie 1 0 0 0"], PATH=path, LOGDIR=logdir)
    check("This command only works for spun knots." in out, "spun-knot message")
    out = run(folder, SPIN + ["asmovie 1 0 0 0"], args=("-nographics", "-securely"), PATH=path, LOGDIR=logdir)
    check("secure mode" in out, "secure mode message: %s" % out[-300:])
    check(os.listdir(logdir) == [], "started in secure mode")
    out = run(folder, SPIN + ["asmovie 0"], PATH=path, LOGDIR=logdir)
    check("Number of frames must be positive." in out, "frame count message")

    # A renderer that hangs is stopped after the bound; the sequence and the clean-up go on.
    start = time.time()
    out = run(folder, SPIN + ["asmsetup timeout 1", "asmovie 2 5 0 0"], PATH=path, LOGDIR=logdir, HANG="1")
    check(time.time() - start < 20, "hanging renderer not stopped")
    check(out.count("still running after 1 seconds: stopped.") == 2, "stop message")
    check(leftovers(folder) == [], "scene files left after a stopped renderer")


def windowed_wire_frame(folder, scratch, args=()):
    p = Program(BIN, folder, args=("-stdin", "-nomonitor", *args), env={"TMPDIR": scratch, "HOSTNAME": "h;touch PWNED4"})
    p.settle()
    for line in SPIN + ["4dsm=102", "spin"]:
        p.send(line)
    # The spinning view writes (or, in secure mode, refuses) the wire frame as it draws.
    p.wait_for(lambda: "`spun-knot.ps'" in p.read())
    p.send("4dsm=1")
    return p.finish("quit")


def test_wire_frame(folder):
    if not os.environ.get("DISPLAY"):
        print("no display: wire frame skipped")
        return
    scratch = os.path.join(folder, "t;touch PWNED;$(touch PWNED2)`touch PWNED3`")
    os.makedirs(scratch)
    out = windowed_wire_frame(folder, scratch, ("-securely",))
    check("secure mode: not writing to `spun-knot.ps'" in out, "secure mode wire frame message")
    check(not os.path.exists(os.path.join(folder, "spun-knot.ps")), "wire frame written in secure mode")
    out = windowed_wire_frame(folder, scratch)
    ps = os.path.join(folder, "spun-knot.ps")
    check(os.path.exists(ps), "spun-knot.ps missing: %s" % out[-400:])
    for name in ("PWNED", "PWNED2", "PWNED3", "PWNED4"):
        check(not glob.glob(os.path.join(folder, "**", name), recursive=True) and not os.path.exists(name),
              "a shell ran: %s" % name)
    if not os.path.exists(ps):
        return
    text = open(ps).read()
    lines = [l for l in text.split("\n") if l.endswith("   P")]
    # Two lines a record, 30 records an arc edge (the windowed spin places its own plane).
    check(len(lines) > 0 and len(lines) % 60 == 0, "wire lines %d, want two per record" % len(lines))
    check(all(len(l.split()) == 5 for l in lines), "each line four numbers and P")
    check(text.rstrip().endswith("showpage"), "trailer")
    check("Data written to file `spun-knot.ps'." in out, "wire frame message")
    check(glob.glob(os.path.join(scratch, "*", "QX*")) == [], "temporary files left")
    r = subprocess.run(["gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=bbox", ps], capture_output=True,
                       text=True, timeout=60)
    check(r.returncode == 0 and "Error" not in r.stdout + r.stderr, "ghostscript: %s" % (r.stdout + r.stderr)[-300:])
    m = re.search(r"%%HiResBoundingBox: ([\d.]+) ([\d.]+) ([\d.]+) ([\d.]+)", r.stderr)
    check(m is not None and max(float(m.group(3)) - float(m.group(1)), float(m.group(4)) - float(m.group(2))) > 50,
          "nothing drawn: %s" % r.stderr)


for test in (test_sdl_and_dxf, test_movie, test_wire_frame):
    with tempfile.TemporaryDirectory() as d:
        test(d)
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("spun-surface exports: all checks passed")
