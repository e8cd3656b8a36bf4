#!/usr/bin/env python3
"""DXF surfaces of the real program read back with ezdxf (python3-ezdxf).

The polyline writer (pgdxf) and the 3DFACE writer (pfdxf) must describe the same faces; the radius
machine of the surface command is checked through the files: equivalent programs give identical
bytes, and the tube's extent across the knot's plane follows the program's radius.
Exit status 77 (skipped) without ezdxf.
"""
import os, subprocess, sys, tempfile

try:
    import ezdxf
except ImportError:
    print("ezdxf missing: skipped")
    sys.exit(77)

BINARY = sys.argv[1]
# A closed square of four beads in the plane z = 0, rounded to a circle.
KNOT = "addbead 0 0 0\naddbead 1 0 0\naddbead 1 1 0\naddbead 0 1 0\nclose 0\nembed circle 3\n"
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def run(lines, folder):
    p = subprocess.run([BINARY, "-nographics"], input=KNOT + lines + "stop\n", cwd=folder,
                       env=dict(os.environ, HOME=folder), capture_output=True, text=True, timeout=120)
    return p.stdout + p.stderr


def faces_3d(path):
    return [[tuple(e.dxf.get(k)) for k in ("vtx0", "vtx1", "vtx2", "vtx3")]
            for e in ezdxf.readfile(path).modelspace() if e.dxftype() == "3DFACE"]


def polylines(path):
    return [[tuple(v.dxf.location) for v in e.vertices]
            for e in ezdxf.readfile(path).modelspace() if e.dxftype() == "POLYLINE"]


def z_extent(path):
    return max(abs(c[2]) for f in faces_3d(path) for c in f)


with tempfile.TemporaryDirectory() as d:
    # The same knot both ways: each polyline is its face's corners 0, 1, 2, 3 and 0 again.
    out = run("pfdxf faces\npgdxf poly\n", d)
    faces, polys = faces_3d(os.path.join(d, "faces.dxf")), polylines(os.path.join(d, "poly.dxf"))
    check(len(faces) == 144 and len(polys) == 144, "144 faces both ways (%d, %d)" % (len(faces), len(polys)))
    check(all(p == f + [f[0]] for p, f in zip(polys, faces)), "polyline corners equal the 3DFACE corners")
    doc = ezdxf.readfile(os.path.join(d, "poly.dxf"))
    check(doc.dxfversion == "AC1009", "the polyline file carries the R12 header (%s)" % doc.dxfversion)
    flags = [e.dxf.flags for e in doc.modelspace() if e.dxftype() == "POLYLINE"]
    check(all(f == 8 for f in flags), "every polyline is a 3-D polyline")
    check("Number of polylines is 144." in out, "the polyline count is printed")
    # pgdxf always appends .dxf; pfdxf keeps a name that has it.
    run("pgdxf named.dxf\npfdxf kept.dxf\npgdxf\n", d)
    for name in ("named.dxf.dxf", "kept.dxf", "knot.dxf"):
        check(os.path.exists(os.path.join(d, name)), "file %s written" % name)

    # The broken method in force breaks the export without the option word; broff 0 changes nothing.
    out = run("draw broken\npfdxf broken\nbroff=0\npfdxf unbroken\n", d)
    check(out.count("Drawing as a broken surface.") == 2, "both exports under the broken method are broken")
    b, u = faces_3d(os.path.join(d, "broken.dxf")), faces_3d(os.path.join(d, "unbroken.dxf"))
    check(u == faces and b != faces, "broff 0 gives the whole tube, broff 0.1 separated faces")
    run("pgdxf bpoly broken\n", d)
    check(len(polylines(os.path.join(d, "bpoly.dxf"))) == 144, "the broken polyline form has every face")

    # Equivalent radius programs give the same bytes; cyl is the fixed rule's radius.
    def surface_file(name, program, before=""):
        run(before + ("surface radfunction %s\n" % program if program else "") + "pfdxf %s\n" % name, d)
        with open(os.path.join(d, name + ".dxf"), "rb") as f:
            return f.read()

    fixed = surface_file("fixed", "")
    for program in ("cyl", "0.9", "0.3 0.6 add", "1.8 2 div", "0.9 0 div", "5 0.9 exch"):
        check(surface_file("p", program) == fixed, "program `%s' gives the fixed tube" % program)
    check(surface_file("init", "0.2", "") != fixed, "a smaller radius changes the file")
    check(surface_file("reset", "", "surface radfunction 0.2\nsurface init\n") == fixed,
          "surface init brings back the fixed rule")
    bad = surface_file("bad", "add")
    check(bad == fixed, "a refused program leaves the fixed rule")

    # The extent across the plane is the radius: it doubles with the radius program's value.
    surface_file("r2", "0.2")
    surface_file("r4", "0.4")
    z2, z4 = z_extent(os.path.join(d, "r2.dxf")), z_extent(os.path.join(d, "r4.dxf"))
    check(abs(z4 - 2 * z2) < 2e-6 and 0.15 < z2 <= 0.2 + 1e-6, "extent scales with the radius (%f, %f)" % (z2, z4))
    zf = z_extent(os.path.join(d, "fixed.dxf"))
    # sradius (1 + 0.3 sin 4 arc): the wave swells the tube to at most 1.3 times its radius.
    surface_file("wave", "cyl arc 4 mul sin 0.3 mul 1 add mul")
    zw = z_extent(os.path.join(d, "wave.dxf"))
    check(1.2 * zf < zw <= 1.3 * zf + 1e-6, "the wave swells the tube by up to 0.3 (%f vs %f)" % (zw, zf))

if failures:
    sys.exit(1)
print("all DXF checks passed")
