"""Strict small readers of the mesh files the exporters write, for the outside-reader tests."""
import re


def read_obj(path):
    """Vertices and faces of an OBJ file; every line must be a comment, v, f, g, usemtl or mtllib."""
    verts, faces, groups = [], [], []
    for n, line in enumerate(open(path), 1):
        w = line.split()
        if not w or w[0].startswith("#"):
            continue
        if w[0] == "v":
            assert len(w) == 4, (path, n, line)
            verts.append(tuple(w[1:]))
        elif w[0] == "f":
            idx = [int(t.split("/")[0]) for t in w[1:]]
            assert len(idx) >= 3, (path, n, line)
            faces.append(idx)
        elif w[0] == "g":
            groups.append(" ".join(w[1:]))
        elif w[0] in ("usemtl", "mtllib", "vn"):
            pass
        else:
            raise AssertionError("unexpected OBJ line %d: %r" % (n, line))
    return verts, faces, groups


def welded_edges(verts, faces, base=1):
    """Edge -> count after welding vertices with equal text; and the signed volume."""
    key = {}
    ids = [key.setdefault(v, len(key)) for v in verts]
    edges = {}
    vol = 0.0
    for f in faces:
        g = [ids[i - base] for i in f]
        for a, b in zip(g, g[1:] + g[:1]):
            if a != b:
                e = (min(a, b), max(a, b))
                edges[e] = edges.get(e, 0) + 1
        p = [tuple(map(float, verts[i - base])) for i in f]
        for k in range(1, len(p) - 1):
            a, b, c = p[0], p[k], p[k + 1]
            vol += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0])
                    + a[2] * (b[0] * c[1] - b[1] * c[0])) / 6.0
    return edges, vol


def parse_sdl(path):
    """(uknots, vknots, rows of cv entries) of the first patch of an SDL file."""
    text = open(path).read()
    uk = re.search(r"uknots = \(([^)]*)\)", text).group(1)
    vk = re.search(r"vknots = \(([^)]*)\)", text).group(1)
    body = text[text.index("cvs = (") + 7:text.index("/* End of patch")]
    rows = [r for r in body.split("          (")[1:]]
    counts = [len(re.findall(r"cv\(\( -?[0-9.]+, -?[0-9.]+, -?[0-9.]+\), -?[0-9.]+\)", r)) for r in rows]
    return [float(x) for x in uk.split(",")], [float(x) for x in vk.split(",")], counts
