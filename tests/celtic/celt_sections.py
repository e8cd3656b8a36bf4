#!/usr/bin/env python3
"""The Celtic grid's section of the native knot file, read byte by byte here (big-endian ints, IEEE
singles) from files the real binary writes, and hostile sections fed back to it.

Usage: celt_sections.py QUIXORAN
"""
import os, struct, subprocess, sys, tempfile

HEADER = b"Quixoran 1.0  \x0c\n"
FAILURES = []


def run(binary, lines, cwd):
    p = subprocess.run([binary, "-nographics"], input="\n".join(lines) + "\nexit\n", capture_output=True,
                       text=True, cwd=cwd, timeout=120, env=dict(os.environ, HOME=cwd))
    return p.stdout.replace("Quixoran> ", "")


def check(cond, what):
    if not cond:
        FAILURES.append(what)
        print("FAIL", what)


def celt(path):
    """The payload of the file's CELT section: written after the knot's own sections, just before
    "endf", so the last tag CELT whose length reaches exactly to "endf" is the one."""
    data = open(path, "rb").read()
    assert data.startswith(HEADER), data[:20]
    i = data.rfind(b"CELT")
    while i >= 0:
        (length,) = struct.unpack(">I", data[i + 4:i + 8])
        if data[i + 8 + length:i + 12 + length] == b"endf":
            return data[i + 8:i + 8 + length]
        i = data.rfind(b"CELT", 0, i)
    return None


def summary(text):
    lines = [l for l in text.splitlines() if "knot path segments" in l]
    return lines[-1] if lines else None


def write_file(path, body):
    with open(path, "wb") as f:
        f.write(HEADER + b"CELT" + struct.pack(">I", len(body)) + body + b"endf\n")


def main():
    binary = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="celt_", ignore_cleanup_errors=True) as d:
        return check_sections(binary, d)


def check_sections(binary, d):

    # Rectangular: "grid", rows, columns, one zero code per cell.
    run(binary, ["celtic grid 4 2", "save rect.k"], d)
    body = celt(os.path.join(d, "rect.k"))
    check(body == b"grid" + struct.pack(">ii", 2, 4) + bytes(8), "4 x 2 grid body %r" % body)

    # Circular: "Grid", rings, cells per ring, "CIRC", the inner radius as a single, 36 codes.
    run(binary, ["celtic cgrid 12 3 1.5 0.5", "save circ.k"], d)
    body = celt(os.path.join(d, "circ.k"))
    check(body is not None and len(body) == 56, "circular grid length")
    if body:
        check(body[:16] == b"Grid" + struct.pack(">ii", 3, 12) + b"CIRC", "circular grid head %r" % body[:16])
        check(struct.unpack(">f", body[16:20])[0] == 1.5 and body[20:] == bytes(36), "circular grid radius and codes")

    # Breaklines by clicks and a cell switched off: codes 16 << edge for primary, 1 << edge for
    # secondary, 255 for the inactive cell; read back to the same traced design.
    design = ["celtic grid 4 1", "celtic auto off", "celtic click -2 0.5", "celtic click -0.5 0",
              "celtic inside -0.5 0.5 3 0 off"]
    out = run(binary, design + ["celtic diagram", "save codes.k", "celtic grid 5", "load codes.k", "celtic diagram"], d)
    body = celt(os.path.join(d, "codes.k"))
    check(body is not None and body[:12] == b"grid" + struct.pack(">ii", 1, 4), "4 x 1 head")
    if body:
        codes = list(body[12:])
        check(codes == [32, 128 + 2, 8, 255], "inactive cell and breaklines %r" % codes)
    lines = [l for l in out.splitlines() if "knot path segments" in l]
    check(len(lines) == 2 and lines[0] == lines[1], "round trip of the switched-off grid %r" % lines)

    design = ["celtic grid 3 2", "celtic auto off", "celtic click -1 0.5", "celtic click 0.5 -1",
              "celtic click 2 -1.5", "celtic click 3 -1.5"]
    out = run(binary, design + ["celtic diagram", "save marks.k", "celtic grid 5", "load marks.k", "celtic diagram"], d)
    body = celt(os.path.join(d, "marks.k"))
    if body:
        codes = list(body[12:])
        primaries = sum(bin(c >> 4).count("1") for c in codes)
        secondaries = sum(bin(c & 15).count("1") for c in codes)
        # Inner edges are set on both sides; the click on the border edge in one cell only.
        check((primaries, secondaries) == (3, 2), "breakline bits %r" % codes)
    lines = [l for l in out.splitlines() if "knot path segments" in l]
    check(len(lines) == 2 and lines[0] == lines[1], "round trip of breaklines %r" % lines)

    # A primary breakline stored on one side of its edge only comes back on both sides.
    if body:
        one_sided = bytearray(body)
        one_sided[12 + 1] = 0  # cell 1 loses its copy of the edge it shares with cell 0 (16 << 3)
        write_file(os.path.join(d, "onesided.k"), bytes(one_sided))
        run(binary, ["load onesided.k", "save again.k"], d)
        again = celt(os.path.join(d, "again.k"))
        check(again is not None and list(again[12:]) == list(body[12:]), "one-sided primary %r" % again)

    # Mesh: 8 + 69 N bytes, corners as singles, neighbours in range, iden 0..3; read back the same.
    out = run(binary, ["celtic Penrose 1 1 1 0", "celtic diagram", "save mesh.k", "celtic grid 2", "verbose = 7",
                       "load mesh.k", "verbose = 1", "celtic diagram"], d)
    check("Ncells = 6\n" in out and out.count("breaklines 0\n") == 6, "mesh diagnostics at verbosity 7")
    body = celt(os.path.join(d, "mesh.k"))
    check(body is not None and len(body) == 8 + 69 * 6 and body[:8] == b"Mesh" + struct.pack(">i", 6), "mesh head")
    if body:
        for i in range(6):
            e = body[8 + 69 * i: 8 + 69 * (i + 1)]
            corners = [struct.unpack(">fffi", e[16 * k:16 * k + 16]) for k in range(4)]
            idens = struct.unpack(">4b", e[64:68])
            check(all(0 <= c[3] < 6 for c in corners), "mesh neighbours of cell %d" % i)
            check(all(0 <= v <= 3 for v in idens), "mesh iden of cell %d" % i)
            check(all(abs(x) in (0.0, 1.0, 2.0) for c in corners for x in c[:3]), "box corners of cell %d" % i)
    lines = [l for l in out.splitlines() if "knot path segments" in l][-2:]
    check(len(lines) == 2 and lines[0] == lines[1], "mesh round trip %r" % lines)

    # Hostile sections: a message, the grid kept (the same traced design as before the load).
    grid = struct.pack(">ii", 2, 4)
    hostile = {
        "short": (b"gr", "bad CELT section length"),
        "overflow": (b"grid" + struct.pack(">ii", 65536, 65536) + bytes(4), "bad CELT section"),
        "mismatch": (b"grid" + grid + bytes(100), "bad CELT section"),
        "refused": (b"Grid" + struct.pack(">ii", 1, 2) + b"CIRC" + struct.pack(">f", 1.0) + bytes(2),
                    "bad value for parameter"),
        "shape": (b"Grid" + grid + b"OVAL" + struct.pack(">f", 1.0) + bytes(8), "unknown grid shape"),
        "cellcount": (b"Mesh" + struct.pack(">i", 0x7fffffff), "bad CELT section"),
    }
    mesh = bytearray(body or b"")
    if mesh:
        mesh[8 + 64] = 7  # iden 7 across an existing neighbour
        hostile["iden"] = (bytes(mesh), "bad value p->iden")
    for name, (payload, message) in sorted(hostile.items()):
        write_file(os.path.join(d, name + ".k"), payload)
        out = run(binary, ["celtic grid 3 2", "celtic diagram", "load %s.k" % name, "celtic diagram"], d)
        lines = [l for l in out.splitlines() if "knot path segments" in l]
        check(message in out, "%s: message %r in %r" % (name, message, out))
        check(len(lines) == 2 and lines[0] == lines[1], "%s: grid kept %r" % (name, lines))

    # An unknown type is skipped with its length, and the rest of the file is read.
    write_file(os.path.join(d, "unknown.k"), b"XXXX" + bytes(6))
    out = run(binary, ["celtic grid 3 2", "celtic diagram", "load unknown.k", "celtic diagram"], d)
    check("Unknown file format in CELT section, skipping 6 bytes." in out, "unknown type message %r" % out)
    check("loaded from" in out, "unknown type: file read on %r" % out)

    print("%d failures" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
