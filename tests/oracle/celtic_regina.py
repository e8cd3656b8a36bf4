#!/usr/bin/env python3
"""Celtic designs copied into the arena are the links the mathematics says, with Regina as the oracle.

An unbroken c x r grid is the alternating link whose Tait graph is the c x r grid graph: its diagram
(seen from +z) is alternating with (c-1)r + c(r-1) crossings, the link has gcd(c, r) components,
and its determinant |V(-1)| equals the number of spanning trees of the grid graph. A closed box mesh
is the alternating link of the box's cell-adjacency graph: seen on the box surface (here through a
stereographic projection from a free cell centre) its diagram is alternating with one crossing per
shared edge, and its determinant is that graph's number of spanning trees. Bordered frames and
a grid with a hole of inactive cells is checked the same way against the graph of the cells that the
breaklines do not separate. The spanning trees are counted here with the matrix-tree theorem, from
the cells' geometry, independently of the program.

Each link is written with `sformat=19; save FILE.vect`, its PD code is read off the projection, and
Regina (fromPD, isAlternating, countComponents, jones) is asked about it.

Run by regina-python:  celtic_regina.py QUIXORAN   (exit 77 = skipped: no Regina)
"""
import math, os, subprocess, sys, tempfile
from fractions import Fraction

try:
    import regina
except ImportError:
    print("regina-python is not available: skipped")
    sys.exit(77)


def run_design(binary, lines):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN")}
    env.update({"LC_ALL": "C"})
    env.pop("DISPLAY", None)
    script = ["celtic actions 0"] + lines + ["celtic copy", "sformat=19", "save celtic.vect"]
    with tempfile.TemporaryDirectory(prefix="qxceltic-", ignore_cleanup_errors=True) as work:
        env["HOME"] = work
        subprocess.run([binary, "-nographics"], input="\n".join(script) + "\n", capture_output=True, text=True,
                       cwd=work, env=env, timeout=120)
        return read_vect(os.path.join(work, "celtic.vect"))


def read_vect(path):
    words = open(path).read().split()
    assert words[0] == "VECT"
    ncomp, nverts = int(words[1]), int(words[2])
    counts = [abs(int(w)) for w in words[4:4 + ncomp]]
    at = 4 + 2 * ncomp
    pts = [tuple(float(w) for w in words[at + 3 * i: at + 3 * i + 3]) for i in range(nverts)]
    comps, k = [], 0
    for n in counts:
        comps.append(pts[k:k + n])
        k += n
    return comps


def cross2(a, b):
    return a[0] * b[1] - a[1] * b[0]


def pd_code(curves):
    """PD code of closed plane curves with heights: a list of [(x, y, h), ...] per component."""
    segs = []  # (component, index, p, q)
    for c, pts in enumerate(curves):
        for i in range(len(pts)):
            segs.append((c, i, pts[i], pts[(i + 1) % len(pts)]))
    events = {c: [] for c in range(len(curves))}
    crossings = []
    for a in range(len(segs)):
        ca, ia, p, q = segs[a]
        for b in range(a + 1, len(segs)):
            cb, ib, r, s = segs[b]
            if ca == cb and (abs(ia - ib) <= 1 or abs(ia - ib) == len(curves[ca]) - 1):
                continue
            d1 = (q[0] - p[0], q[1] - p[1])
            d2 = (s[0] - r[0], s[1] - r[1])
            den = cross2(d1, d2)
            if abs(den) < 1e-15:
                continue
            w = (r[0] - p[0], r[1] - p[1])
            t = cross2(w, d2) / den
            u = cross2(w, d1) / den
            if not (0 < t < 1 and 0 < u < 1):
                continue
            ha = p[2] + t * (q[2] - p[2])
            hb = r[2] + u * (s[2] - r[2])
            x = len(crossings)
            over_a = ha > hb
            crossings.append({"over": (ca, d1) if over_a else (cb, d2), "under": (cb, d2) if over_a else (ca, d1)})
            events[ca].append((ia + t, x, "over" if over_a else "under"))
            events[cb].append((ib + u, x, "under" if over_a else "over"))
    label = 1
    for c in events:
        ev = sorted(events[c])
        m = len(ev)
        if m == 0:
            raise RuntimeError(f"component {c} has no crossing")
        for i, (_, x, role) in enumerate(ev):
            crossings[x][role + "_in"] = label + (i - 1) % m
            crossings[x][role + "_out"] = label + i
        label += m
    pd = []
    for x in crossings:
        du, do = x["under"][1], x["over"][1]
        if cross2(du, do) > 0:
            pd.append((x["under_in"], x["over_in"], x["under_out"], x["over_out"]))
        else:
            pd.append((x["under_in"], x["over_out"], x["under_out"], x["over_in"]))
    return pd


def determinant(link):
    """|V(-1)|: Regina's Jones polynomial is in x = t^(1/2), so t = -1 is x = i."""
    poly = link.jones()
    total = complex(0, 0)
    for e in range(poly.minExp(), poly.maxExp() + 1):
        c = int(str(poly[e]))
        total += c * (1j ** (e % 4))
    return round(abs(total))


def spanning_trees(nodes, edges):
    """Matrix-tree theorem: any cofactor of the Laplacian, in exact rationals."""
    index = {v: i for i, v in enumerate(nodes)}
    n = len(nodes)
    if n == 1:
        return 1
    L = [[Fraction(0)] * n for _ in range(n)]
    for a, b in edges:
        i, j = index[a], index[b]
        L[i][i] += 1
        L[j][j] += 1
        L[i][j] -= 1
        L[j][i] -= 1
    M = [row[1:] for row in L[1:]]
    det = Fraction(1)
    size = n - 1
    for col in range(size):
        piv = next((r for r in range(col, size) if M[r][col] != 0), None)
        if piv is None:
            return 0
        if piv != col:
            M[col], M[piv] = M[piv], M[col]
            det = -det
        det *= M[col][col]
        for r in range(col + 1, size):
            f = M[r][col] / M[col][col]
            if f:
                for k in range(col, size):
                    M[r][k] -= f * M[col][k]
    return int(abs(det))


def grid_graph(c, r, keep=lambda i, j: True):
    nodes = [(i, j) for i in range(c) for j in range(r) if keep(i, j)]
    present = set(nodes)
    edges = []
    for (i, j) in nodes:
        for (a, b) in ((i + 1, j), (i, j + 1)):
            if (a, b) in present:
                edges.append(((i, j), (a, b)))
    return nodes, edges


def ring_graph(c, r):
    """Cells of a circular grid, c to a ring and r rings: each ring a cycle, each cell joined to
    the cells inside and outside it."""
    nodes = [(i, j) for i in range(c) for j in range(r)]
    edges = [((i, j), ((i + 1) % c, j)) for i in range(c) for j in range(r)]
    edges += [((i, j), (i, j + 1)) for i in range(c) for j in range(r - 1)]
    return nodes, edges


def box_graph(nx, ny, nz):
    """Cells of the box surface by their centres; two cells share an edge when they lie on one face
    two apart or on two faces sqrt(2) apart."""
    h = (nx, ny, nz)
    cells = []
    for axis in range(3):
        for sign in (1, -1):
            others = [a for a in range(3) if a != axis]
            for u in range(h[others[0]]):
                for v in range(h[others[1]]):
                    p = [0.0, 0.0, 0.0]
                    p[axis] = sign * h[axis]
                    p[others[0]] = -h[others[0]] + 1 + 2 * u
                    p[others[1]] = -h[others[1]] + 1 + 2 * v
                    cells.append((tuple(p), (axis, sign)))
    edges = []
    for a in range(len(cells)):
        for b in range(a + 1, len(cells)):
            d = math.dist(cells[a][0], cells[b][0])
            same = cells[a][1] == cells[b][1]
            if (same and abs(d - 2) < 1e-9) or (not same and abs(d - math.sqrt(2)) < 1e-9):
                edges.append((a, b))
    return list(range(len(cells))), edges, [c[0] for c in cells]


def tilted(curves):
    """A slight generic tilt of the +z view, so that the strands meeting over an edge middle part."""
    ax, ay = 0.011, 0.017
    out = []
    for pts in curves:
        row = []
        for (x, y, z) in pts:
            y, z = y * math.cos(ax) - z * math.sin(ax), y * math.sin(ax) + z * math.cos(ax)
            x, z = x * math.cos(ay) + z * math.sin(ay), -x * math.sin(ay) + z * math.cos(ay)
            row.append((x, y, z))
        out.append(row)
    return out


def stereographic(curves, pole):
    """Radial projection onto the unit sphere about a point near the centre of the box, then
    stereographic projection from the pole (a cell centre, which no strand passes); the height is
    the distance from that point. The point is off centre because the strands over and under an
    edge middle lie on one ray from the centre itself."""
    o = (0.031, -0.047, 0.023)
    pole = tuple(a - b for a, b in zip(pole, o))
    n = math.sqrt(sum(c * c for c in pole))
    N = tuple(c / n for c in pole)
    e1 = (1.0, 0.0, 0.0) if abs(N[0]) < 0.9 else (0.0, 1.0, 0.0)
    d = sum(a * b for a, b in zip(e1, N))
    e1 = tuple(a - d * b for a, b in zip(e1, N))
    l = math.sqrt(sum(c * c for c in e1))
    e1 = tuple(c / l for c in e1)
    e2 = (N[1] * e1[2] - N[2] * e1[1], N[2] * e1[0] - N[0] * e1[2], N[0] * e1[1] - N[1] * e1[0])
    out = []
    for pts in curves:
        row = []
        for i in range(len(pts)):
            p, q = pts[i], pts[(i + 1) % len(pts)]
            for k in range(16):  # the images of straight pieces bend: follow them closely
                s = k / 16
                v = tuple(a + s * (b - a) - c for a, b, c in zip(p, q, o))
                r = math.sqrt(sum(c * c for c in v))
                w = tuple(c / r for c in v)
                dn = sum(a * b for a, b in zip(w, N))
                row.append((sum(a * b for a, b in zip(w, e1)) / (1 - dn), sum(a * b for a, b in zip(w, e2)) / (1 - dn), r))
        out.append(row)
    return out


def check(name, curves, crossings, components, trees):
    pd = pd_code(curves)
    link = regina.Link.fromPD(pd)
    got = (link.size(), link.isAlternating(), link.countComponents(), determinant(link))
    want = (crossings, True, got[2] if components is None else components, trees)
    ok = got == want
    print(("ok   " if ok else "FAIL ") + f"{name}: crossings, alternating, components, determinant {got}, expected {want}")
    return ok


def main():
    binary = sys.argv[1]
    failures = 0
    for c, r in [(2, 2), (3, 2), (3, 3), (4, 2), (4, 3), (5, 3), (4, 4), (6, 4)]:
        nodes, edges = grid_graph(c, r)
        curves = tilted(run_design(binary, [f"celtic grid {c} {r}"]))
        failures += not check(f"grid {c} x {r}", curves, len(edges), math.gcd(c, r), spanning_trees(nodes, edges))
    # Circular grids, each in a fresh run (the inner radius not given, as the program starts): the
    # Tait graph is a prism of rings; 6 x 2 is the hexagonal prism with 8100 spanning trees. A
    # turned grid keeps its link.
    for c, r, extra in [(3, 1, []), (6, 2, []), (4, 3, []), (6, 2, ["celtic rotate 30"]), (5, 2, [])]:
        nodes, edges = ring_graph(c, r)
        curves = tilted(run_design(binary, [f"celtic cgrid {c} {r}"] + extra))
        failures += not check(f"cgrid {c} {r} {' '.join(extra)}", curves, len(edges), None,
                              spanning_trees(nodes, edges))
    nodes, edges = grid_graph(4, 3)
    curves = tilted(run_design(binary, ["celtic grid 4 3", "celtic rotate 30"]))
    failures += not check("grid 4 x 3 turned by 30 degrees", curves, len(edges), 1, spanning_trees(nodes, edges))
    # A frame one cell wide: the Tait graph is a cycle, the link the torus link T(2, n).
    nodes, edges = grid_graph(5, 4, keep=lambda i, j: i in (0, 4) or j in (0, 3))
    curves = tilted(run_design(binary, ["celtic border 5 4 1"]))
    failures += not check("border 5 4 1", curves, len(edges), 2, spanning_trees(nodes, edges))
    # Inactive cells act as the border: the Tait graph is the graph of the active cells (here a
    # 5 x 5 grid without the cells closer than 2.5 to the centre, a plus sign).
    hole = lambda i, j: math.hypot(2 * i - 4, 2 * j - 4) >= 2.5
    nodes, edges = grid_graph(5, 5, keep=hole)
    curves = tilted(run_design(binary, ["celtic grid 5 5", "celtic inside -1 2.5 off"]))
    failures += not check("5 x 5 with a hole", curves, len(edges), None, spanning_trees(nodes, edges))
    for nx, ny, nz in [(1, 1, 1), (2, 1, 1), (2, 2, 1), (2, 2, 2), (3, 2, 1)]:
        nodes, edges, centres = box_graph(nx, ny, nz)
        curves = run_design(binary, [f"celtic box {nx} {ny} {nz} 0"])
        pole = next(p for p in centres if p[2] == -nz)
        count = sum(len(p) for p in curves) // 2
        failures += not check(f"box {nx} {ny} {nz}", stereographic(curves, pole), len(edges), None,
                              spanning_trees(nodes, edges))
        if count != 4 * len(nodes):
            print(f"FAIL box {nx} {ny} {nz}: {count} path points, expected {4 * len(nodes)}")
            failures += 1
    print(f"{failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
