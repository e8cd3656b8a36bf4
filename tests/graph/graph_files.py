#!/usr/bin/env python3
"""Graph-mode files read back here with struct (little-endian int32, uint16, float64) and checked
against the graphs' definitions: the pentagon graph's pair table and its neighbour lists in the
order the edges are entered, a three-bead path of 94 bytes, the text form of sformat 3, the
listing beside the file, and the start of graph mode in a few megabytes.
Usage: graph_files.py QUIXORAN
"""
import os, struct, subprocess, sys, tempfile, time

BIN = sys.argv[1]
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def env(folder):
    return dict(os.environ, HOME=folder, LC_ALL="C", TZ="UTC")


def run(folder, lines):
    r = subprocess.run([BIN, "-nographics", "-graphmode"], input="\n".join(lines) + "\n", capture_output=True,
                       text=True, cwd=folder, env=env(folder), timeout=120)
    return r.stdout


def penta_layout(layers):
    layer, pos = [], []
    for l in range(layers):
        for p in range(5 << l):
            layer.append(l)
            pos.append(p)
    return layer, pos


def penta_edges(layers):
    """Pairs i < j in pair order: a layer is a cycle; an even bead of the next layer is joined to
    the bead whose position is half its own."""
    layer, pos = penta_layout(layers)
    n = len(layer)
    out = []
    for i in range(n):
        for j in range(i + 1, n):
            s = 5 << layer[i]
            if layer[i] == layer[j] and j - i in (1, s - 1):
                out.append((i, j))
            elif j % 2 == 0 and layer[j] == layer[i] + 1 and pos[j] // 2 == pos[i]:
                out.append((i, j))
    return out


def read_graph(data, lists):
    n = struct.unpack_from("<i", data, 0)[0]
    at = 4
    if not lists:
        table = struct.unpack_from("<%dH" % (n * n), data, at)
        at += 2 * n * n
        adjacency = table
    else:
        adjacency = []
        for _ in range(n):
            c = struct.unpack_from("<h", data, at)[0]
            at += 2
            adjacency.append(list(struct.unpack_from("<%dH" % c, data, at)))
            at += 2 * c
    positions = [struct.unpack_from("<3d", data, at + 24 * b) for b in range(n)]
    check(at + 24 * n == len(data), "the positions end the file")
    return n, adjacency, positions


def listing(text):
    """The coords lines "%4d: %4g %4g %4g : " and the neighbours."""
    rows = {}
    for line in text.split("\n"):
        line = line.replace("Quixoran> ", "")
        head, sep, rest = line.partition(" : ")
        if not sep or ":" not in head:
            continue
        index, _, xyz = head.partition(":")
        try:
            rows[int(index)] = ([float(v) for v in xyz.split()], [int(v) for v in rest.split()])
        except ValueError:
            pass
    return rows


def close(a, b):
    return abs(a - b) <= 1e-5 * max(1.0, abs(b))


with tempfile.TemporaryDirectory() as d:
    # The pair table of a three-layer pentagon graph, and its positions beside the listing.
    out = run(d, ["penta", "save m.g", "coords"])
    data = open(os.path.join(d, "m.g"), "rb").read()
    n, table, positions = read_graph(data, False)
    check(n == 35 and len(data) == 4 + 2 * 35 * 35 + 24 * 35, "35 beads, n x n entries: %d bytes" % len(data))
    tri = [(i, j) for i in range(n) for j in range(i + 1, n)]
    got = [tri[k] for k in range(len(tri)) if table[k]]
    check(got == penta_edges(3), "pair table is the pentagon graph: %s" % got[:8])
    check(all(v in (0, 1) for v in table[:len(tri)]), "entries are 0 or 1")
    check(not any(table[len(tri):]), "entries beyond the triangle are 0")
    rows = listing(out)
    check(sorted(rows) == list(range(35)), "the listing has every bead")
    check(all(close(rows[b][0][k], positions[b][k]) for b in rows for k in range(3)), "listing and file agree")
    for k in range(3):
        lo, hi = min(p[k] for p in positions), max(p[k] for p in positions)
        check(abs(lo + hi) < 1e-9 and hi <= 12, "centred within pgsize on axis %d" % k)
    check("saving as adjacency maxtrix...\nGraph saved to file `m.g'." in out, "matrix save notes")

    # The lists of "penta 3 join": the joins first (class 1, in the lower bead's list only), then
    # the pairs in order, each in both lists; the file holds exactly these records.
    out = run(d, ["graph list", "penta 3 join", "save l.g", "coords"])
    data = open(os.path.join(d, "l.g"), "rb").read()
    n, lists, positions = read_graph(data, True)
    want = [[] for _ in range(35)]

    def add(a, b, cls):
        for x, y in ((a, b), (b, a)) if a > b else ((a, b),):
            if not any(e & 0xFFF == y for e in want[x]):
                want[x].append(cls << 12 | y)
    for p in range(10):
        add(15 + p, 15 + (p + 10) % 20, 1)
    for i, j in penta_edges(3):
        add(j, i, 0)
    check(n == 35 and lists == want, "neighbour lists in insertion order")
    check(len(data) == 4 + sum(2 + 2 * len(r) for r in want) + 24 * 35, "list file size")
    rows = listing(out)
    check(all(rows[b][1] == [e & 0xFFF for e in want[b]] for b in range(35)), "listing prints every entry")
    check("saving as adjacency list...\nGraph saved to file `l.g'." in out, "list save notes")

    # A path of three beads (tree: con 1, bra 0, one root, bead limit 4) is 4 + 18 + 72 = 94 bytes.
    out = run(d, ["tree 1 0 1 4", "save t.g"])
    data = open(os.path.join(d, "t.g"), "rb").read()
    n, table, positions = read_graph(data, False)
    check(len(data) == 94 and n == 3 and list(table[:3]) == [1, 0, 1], "three-bead path: %d bytes" % len(data))
    check("Number of beads is 3." in out, "tree of three beads")

    # sformat 3: text lines of the positions and no note.
    out = run(d, ["penta 2", "sformat = 3", "save s.txt"])
    lines = open(os.path.join(d, "s.txt")).read().split("\n")
    check(len(lines) == 16 and lines[-1] == "" and all(len(l.split()) == 3 for l in lines[:-1]), "15 text lines")
    check("saved" not in out, "no note for the text form")

    # Graph mode starts without a pair table of the bead capacity (800 MB at 20000 beads).
    p = subprocess.Popen([BIN, "-nographics", "-graphmode"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         cwd=d, env=env(d), text=True)
    p.stdin.write("echo started\n")
    p.stdin.flush()
    while "started" not in p.stdout.readline():
        pass
    size_kb = 0
    for line in open("/proc/%d/status" % p.pid):
        if line.startswith("VmSize:"):
            size_kb = int(line.split()[1])
    p.stdin.write("exit\n")
    p.communicate(timeout=60)
    # A sanitizer reserves terabytes of shadow address space; there the size says nothing.
    if size_kb < 1 << 30:
        check(0 < size_kb < 200 * 1024, "graph mode starts small: %d kB" % size_kb)

for f in failures:
    print("FAIL:", f)
print("graph files: %d failures" % len(failures))
sys.exit(1 if failures else 0)
