#!/usr/bin/env python3
"""The surface exporters' files read by outside readers: admesh for STL, ezdxf for DXF, povray for
.pov, xmllint for JVX, assimp for OBJ, and the strict readers of mesh_check for OBJ and SDL.

Usage: mesh_readers.py QUIXORAN. Exits 77 (skipped) when a reader is missing."""
import collections, math, os, re, shutil, struct, subprocess, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mesh_check  # noqa: E402

try:
    import ezdxf.recover
    import numpy
except ImportError as e:
    print("skipped: %s" % e)
    sys.exit(77)
for tool in ("admesh", "povray", "xmllint", "assimp"):
    if not shutil.which(tool):
        print("skipped: %s missing" % tool)
        sys.exit(77)

BINARY = sys.argv[1]
failures = []
# Every run's folder lies in this one, removed when the script ends, however it ends.
SCRATCH = tempfile.TemporaryDirectory(prefix="qxmesh", ignore_cleanup_errors=True)


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def run(lines):
    """Runs the command lines in a fresh folder; returns (folder, output)."""
    d = tempfile.mkdtemp(dir=SCRATCH.name)
    env = dict(os.environ, HOME=d, TZ="UTC", LC_ALL="C")
    p = subprocess.run([BINARY, "-nographics"], input="\n".join(lines + ["quit"]) + "\n", cwd=d, env=env,
                       capture_output=True, text=True, timeout=240)
    check(p.returncode == 0, "exit status %d after %s: %s" % (p.returncode, lines, p.stderr[-500:]))
    return d, p.stdout


def no_negative_zero(path):
    with open(path, errors="replace") as f:
        return "-0.000000" not in f.read()


def admesh(path):
    out = subprocess.run(["admesh", path], capture_output=True, text=True, errors="replace").stdout
    num = lambda label: int(re.search(label + r"\s*:\s*(\d+)", out).group(1))
    return {"facets": num("Number of facets"), "parts": num("Number of parts"), "degenerate": num("Degenerate facets"),
            "reversed": num("Facets reversed"), "disconnected": num("Total disconnected facets")}


def admesh_faces(verts, faces, base=1):
    """admesh's reading of a polygon mesh (fanned into an ASCII STL, each facet's normal from its
    corners' order): the facets it had to turn and the volume it found."""
    with tempfile.NamedTemporaryFile("w", suffix=".stl", dir=SCRATCH.name, delete=False) as f:
        f.write("solid m\n")
        for face in faces:
            p = [tuple(map(float, verts[i - base])) for i in face]
            for k in range(1, len(p) - 1):
                a, b, c = p[0], p[k], p[k + 1]
                u = [b[j] - a[j] for j in range(3)]
                v = [c[j] - a[j] for j in range(3)]
                n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
                f.write("facet normal %g %g %g\nouter loop\n" % n)
                for q in (a, b, c):
                    f.write("vertex %r %r %r\n" % q)
                f.write("endloop\nendfacet\n")
        f.write("endsolid m\n")
    out = subprocess.run(["admesh", f.name], capture_output=True, text=True, errors="replace").stdout
    os.unlink(f.name)
    return (int(re.search(r"Facets reversed\s*:\s*(\d+)", out).group(1)),
            float(re.search(r"Volume\s*:\s*(-?[0-9.]+)", out).group(1)))


def outward_cylinder(points, faces, generators):
    """Whether every face of an open cylinder (generator lines of equal length, faces 0-based) has a
    normal that points away from the axis through the two end rings' centres."""
    steps = len(points) // generators - 1
    centre = lambda s: [sum(points[g * (steps + 1) + s][j] for g in range(generators)) / generators for j in range(3)]
    a, b = centre(0), centre(steps)
    axis = [b[j] - a[j] for j in range(3)]
    length = math.sqrt(sum(x * x for x in axis))
    axis = [x / length for x in axis]
    for face in faces:
        q = [points[i] for i in face]
        n = [0.0, 0.0, 0.0]
        for k in range(len(q)):
            p, r = q[k], q[(k + 1) % len(q)]
            n[0] += (p[1] - r[1]) * (p[2] + r[2])
            n[1] += (p[2] - r[2]) * (p[0] + r[0])
            n[2] += (p[0] - r[0]) * (p[1] + r[1])
        m = [sum(p[j] for p in q) / len(q) - a[j] for j in range(3)]
        along = sum(m[j] * axis[j] for j in range(3))
        radial = [m[j] - along * axis[j] for j in range(3)]
        if sum(n[j] * radial[j] for j in range(3)) <= 0:
            return False
    return True


# ---- STL: the drawn tube, 2 x nsegments x ncurve x beads facets ----
d, out = run(["torus 3 2 20", "stlout a", "stlout ordering cw", "stlout cw", "stlout ordering ccw",
              "stlout flavour binary", "stlout b", "colour 0 red", "stlout flavour colour", "stlout c",
              "colour 0 white", "stlout w", "reset", "stlout r"])
facets = 2 * 12 * 3 * 20
for name, reversed_ in (("a", 0), ("cw", facets), ("b", 0), ("c", 0), ("r", 0)):
    m = admesh(os.path.join(d, name + ".stl"))
    check(m["facets"] == facets and m["parts"] == 1 and m["degenerate"] == 0 and m["disconnected"] == 0,
          "STL %s: %s" % (name, m))
    # admesh counts a facet once for its orientation; the clockwise file is turned wholly.
    check((m["reversed"] == 0) if reversed_ == 0 else (m["reversed"] >= facets), "STL %s reversed: %s" % (name, m))
check(no_negative_zero(os.path.join(d, "a.stl")), "ASCII STL writes -0.000000")
with open(os.path.join(d, "a.stl")) as f:
    lines = f.read().split("\n")
check(lines[0] == "solid a.stl" and lines[-2] == "endsolid", "ASCII STL frame: %r %r" % (lines[0], lines[-2]))
for name, attribute in (("b", 0), ("c", 0xFC00), ("w", 0xFFFF)):
    data = open(os.path.join(d, name + ".stl"), "rb").read()
    check(len(data) == 84 + 50 * facets, "binary STL %s size %d" % (name, len(data)))
    check(data[79] == 12 and b"\r" not in data[:80] and b"\0" not in data[:80], "binary STL %s header" % name)
    check(struct.unpack("<I", data[80:84])[0] == facets, "binary STL %s facet count" % name)
    records = numpy.frombuffer(data[84:], dtype=numpy.dtype([("f", "<f4", (12,)), ("a", "<u2")]))
    check(set(records["a"].tolist()) == {attribute}, "STL %s attributes %s" % (name, set(records["a"].tolist())))
check("Vertices ordered CCW" in out and "Vertices ordered CW" in out, "STL ordering report")

# A binary file's count is the facets it holds, also where the tubes' own resolution differs from
# the one the header was first made for (`nseg` per component, no twist fix to draw before it).
d, out = run(["smart = 0", "torus 3 2 30", "nseg 20", "stlout flavour binary", "stlout n", "stlout flavour colour",
              "ncur 4", "stlout m"])
for name, facets in (("n", 2 * 20 * 3 * 30), ("m", 2 * 20 * 4 * 30)):
    data = open(os.path.join(d, name + ".stl"), "rb").read()
    check(struct.unpack("<I", data[80:84])[0] == facets and len(data) == 84 + 50 * facets,
          "binary STL %s: count %d, size %d, %d facets made" % (name, struct.unpack("<I", data[80:84])[0], len(data), facets))
    m = admesh(os.path.join(d, name + ".stl"))
    check(m["facets"] == facets and m["parts"] == 1 and m["disconnected"] == 0, "STL %s: %s" % (name, m))

# ---- OBJ from export: the mesher's own counts (ncur 3 rounded up to 4) ----
d, out = run(["torus 2 4 40", "open 0", "export two", "close 0", "export -mat -yup m", "export -nomat -zup z",
              "export -size 10cm s", "export -mat -xup knot.OBJ"])
verts, faces, groups = mesh_check.read_obj(os.path.join(d, "two.obj"))
# The open component: end sections make 75 rings; the closed one 80 rings and the repeated first.
check(len(verts) == 12 * 75 + 12 * 81, "OBJ vertices %d" % len(verts))
check(sum(1 for f in faces if len(f) == 12) == 2 and sum(1 for f in faces if len(f) == 4) == 12 * 74 + 960,
      "OBJ faces %s" % collections.Counter(len(f) for f in faces))
check(all(1 <= i <= len(verts) for f in faces for i in f), "OBJ indices in range")
edges, volume = mesh_check.welded_edges(verts, faces)
check(set(edges.values()) == {2}, "welded OBJ tube not closed: %s" % collections.Counter(edges.values()))
check(volume > 0, "OBJ faces turn inwards (volume %f)" % volume)
check(groups == ["QXcomp0", "QXcomp1"], "OBJ groups %s" % groups)
check(no_negative_zero(os.path.join(d, "two.obj")), "OBJ writes -0.000000")
info = subprocess.run(["assimp", "info", os.path.join(d, "two.obj")], capture_output=True, text=True)
check(info.returncode == 0 and re.search(r"Faces:\s+\d+", info.stdout), "assimp info: %s" % info.stdout[-300:])
text = open(os.path.join(d, "m.obj")).read().split("\n")
check(text[1] == "# up direction is y" and text[2] == "mtllib m.mtl", "OBJ -mat header %r" % text[:3])
mtl = open(os.path.join(d, "m.mtl")).read()
check(mtl.count("newmtl mat") == 2 and "newmtl mat0\nKd " in mtl, "MTL entries")
check(os.path.exists(os.path.join(d, "knot.OBJ")) and os.path.exists(os.path.join(d, "knot.OBJ.mtl")),
      "knot.OBJ keeps its name and gets knot.OBJ.mtl")
# -yup writes y z x: the same tube as the z-up file, coordinates turned.
zv, _, _ = mesh_check.read_obj(os.path.join(d, "z.obj"))
yv, _, _ = mesh_check.read_obj(os.path.join(d, "m.obj"))
check(yv[5] == (zv[5][1], zv[5][2], zv[5][0]), "-yup order %s %s" % (yv[5], zv[5]))
# -size scales every coordinate by one factor (the knot's diameter becomes 10; the tube reaches out
# beyond it by its scaled radius).
sv, _, _ = mesh_check.read_obj(os.path.join(d, "s.obj"))
ratios = {round(float(a[0]) / float(b[0]), 3) for a, b in zip(sv, zv) if abs(float(b[0])) > 1}
span = max(float(v[0]) for v in sv) - min(float(v[0]) for v in sv)
check(len(ratios) == 1 and 9 < span < 11, "sized export: ratios %s, span %f" % (ratios, span))

# ---- JVX ----
d, out = run(["torus 3 2 20", "jvxout", "mode bc", "jvxout cb", "mode s", 'jvxout "a&b<c"'])
for name in ("knot.jvx", "cb.jvx", "a&b<c.jvx"):
    path = os.path.join(d, name)
    lint = subprocess.run(["xmllint", "--noout", "--nonet", path], capture_output=True, text=True)
    check(lint.returncode == 0, "xmllint %s: %s" % (name, lint.stderr[:300]))
    if lint.returncode:
        continue
    body = open(path, encoding="latin-1").read()
    for geom in re.findall(r"<geometry .*?</geometry>", body, re.S):
        pts = re.search(r'<points num="(\d+)">(.*?)</points>', geom, re.S)
        fcs = re.search(r'<faces num="(\d+)">(.*?)</faces>', geom, re.S)
        plist = re.findall(r"<p>", pts.group(2))
        flist = [list(map(int, x.split())) for x in re.findall(r"<f>([^<]*)</f>", fcs.group(2))]
        check(len(plist) == int(pts.group(1)) and len(flist) == int(fcs.group(1)), "JVX counts in %s" % name)
        check(all(0 <= i < len(plist) for f in flist for i in f), "JVX face index out of range in %s" % name)
        # Faces point outwards: a closed tube or bead as admesh reads it, a cylinder by its axis.
        gname = re.search(r'name="([^"]*)"', geom).group(1)
        pvals = [tuple(map(float, x.split())) for x in re.findall(r"<p>([^<]*)</p>", pts.group(2))]
        if gname.startswith("Cylinder"):
            check(outward_cylinder(pvals, flist, len(pvals) - len(flist)), "JVX %s %s faces inwards" % (name, gname))
        elif name != "cb.jvx" or gname == "Bead #0":
            turned, volume = admesh_faces(pvals, flist, 0)
            check(turned == 0 and volume > 0, "JVX %s %s: admesh turned %d facets, volume %f" %
                  (name, gname, turned, volume))
check("<title>a&amp;b&lt;c.jvx</title>" in open(os.path.join(d, "a&b<c.jvx"), encoding="latin-1").read(),
      "JVX title escaped")
cb = open(os.path.join(d, "cb.jvx"), encoding="latin-1").read()
check(cb.count('name="Cylinder #') == 20 and cb.count('name="Bead #') == 20, "JVX cylinders and beads")

# A cylinder shorter than 0.45 is one step long: 2 x nseg points, nseg faces; 2.7 long is three.
d, out = run(["addbead 0 0 0", "addbead 0.3 0 0", "addbead 0.3 2.7 0", "mode c", "jvxout short"])
body = open(os.path.join(d, "short.jvx"), encoding="latin-1").read()
found = re.findall(r'<geometry name="Cylinder #(\d+)">.*?<points num="(\d+)">.*?<faces num="(\d+)">', body, re.S)
check(found == [("0", "24", "12"), ("1", "48", "36")], "JVX short cylinders %s" % found)

# ---- Control nets: SDL, POV-Ray, DXF; tube paths ----
d, out = run(["torus 3 2 20", "nsegments = 8", "ncurve = 4", "sdl", "povray", "dxf", "pdxf", "kpath kp 3 2",
              "sdxf f 1 2"])
uk, vk, rows = mesh_check.parse_sdl(os.path.join(d, "knot.sdl"))
check(uk == [float(i) for i in range(13)] and vk == [float(i) for i in range(85)], "SDL knots %d %d" % (len(uk), len(vk)))
check(rows == [83] * 11, "SDL rows %s" % rows)
doc, _ = ezdxf.recover.readfile(os.path.join(d, "knot.dxf"))
meshes = [e for e in doc.modelspace() if e.dxftype() == "POLYLINE"]
check(len(meshes) == 1 and meshes[0].dxf.m_count == 80 and meshes[0].dxf.n_count == 8 and
      len(list(meshes[0].vertices)) == 640, "DXF polygon mesh")
doc, _ = ezdxf.recover.readfile(os.path.join(d, "f.dxf"))
m = [e for e in doc.modelspace() if e.dxftype() == "POLYLINE"][0]
check(m.dxf.m_count == 82 and m.dxf.n_count == 9 and len(list(m.vertices)) == 82 * 9, "fudged DXF mesh")
doc, _ = ezdxf.recover.readfile(os.path.join(d, "knot-path.dxf"))
paths = [e for e in doc.modelspace() if e.dxftype() == "POLYLINE"]
check(len(paths) == 1 and len(list(paths[0].vertices)) == 80, "DXF tube path")
kp = open(os.path.join(d, "kp")).read().split("\n")[:-1]
check(len(kp) == 40 and all(len(l.split()) == 3 for l in kp), "kpath every second ring: %d lines" % len(kp))
check(oct(os.stat(os.path.join(d, "knot.dxf")).st_mode & 0o777) == "0o644", "DXF file mode")
pov = open(os.path.join(d, "knot.pov")).read()
check(pov.count("bicubic_patch") == 8 * 80, "POV-Ray patches %d" % pov.count("bicubic_patch"))
with open(os.path.join(d, "scene.pov"), "w") as f:
    f.write('camera { location <0, 0, -60> look_at <0, 0, 0> }\nlight_source { <20, 20, -40> color rgb 1 }\n'
            '#declare ksurf = texture { pigment { color rgb <1, 0.5, 0.2> } }\n#include "knot.pov"\n')
render = subprocess.run(["povray", "+Iscene.pov", "+Oscene.png", "+W64", "+H48", "-D"], cwd=d, capture_output=True,
                        text=True)
check(render.returncode == 0, "povray: %s" % render.stderr[-400:])

# An open component: only the cells whose v index is at most ncurve (beads - 3) are written.
d, out = run(["torus 3 2 10", "open 0", "ncurve = 4", "povray o"])
cells = re.findall(r"#declare knot(\d+) =", open(os.path.join(d, "o.pov")).read())
check(cells and all(int(c) % 40 <= 28 for c in cells) and len(cells) == 12 * 29, "open POV-Ray cells %d" % len(cells))

# ---- objout ----
d, out = run(["torus 3 2 20", "objout", "objout normals n"])
verts, faces, groups = mesh_check.read_obj(os.path.join(d, "knot.obj"))
check(len(verts) == 720 and len(faces) == 720, "objout counts %d %d" % (len(verts), len(faces)))
edges, volume = mesh_check.welded_edges(verts, faces)
check(set(edges.values()) == {2}, "objout tube not closed: %s" % collections.Counter(edges.values()))
for name in ("knot.obj", "n.obj"):
    verts, faces, _ = mesh_check.read_obj(os.path.join(d, name))
    turned, volume = admesh_faces(verts, faces)
    check(turned == 0 and volume > 0, "objout %s: admesh turned %d facets, volume %f" % (name, turned, volume))
n = open(os.path.join(d, "n.obj")).read()
check(n.count("\nvn ") == 720 and re.search(r"\nf (\d+)//\1 (\d+)//\2 ", n), "objout normals")
d, out = run(["torus 2 6 60", "open 1", "objout k"])
for k in ("k00.obj", "k01.obj"):
    verts, faces, _ = mesh_check.read_obj(os.path.join(d, k))
    check(all(1 <= i <= len(verts) for f in faces for i in f), "objout %s indices" % k)
verts, faces, _ = mesh_check.read_obj(os.path.join(d, "k01.obj"))
edges, _ = mesh_check.welded_edges(verts, faces)
# An open tube without caps: its two end rings are the only edges in one face.
check(collections.Counter(edges.values())[1] == 24, "open objout tube: %s" % collections.Counter(edges.values()))

if failures:
    print("%d failures" % len(failures))
    sys.exit(1)
print("all mesh reader checks passed")
