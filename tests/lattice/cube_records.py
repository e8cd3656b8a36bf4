#!/usr/bin/env python3
"""CUBE lattice records byte by byte: a reader written here (big-endian, codes least significant
bit first, 1-padding) checks what the program writes for knot components (sformat 21) and for the
lattice engine (bfacf write into a write sequence), and the program's readers are fed records made
here, sound and hostile (counts below 4 or negative, lengths that do not fit the count, a section
with no component before it, a 0 padding bit, code 7, a record cut short).

Usage: cube_records.py QUIXORAN
"""
import os, struct, subprocess, sys, tempfile

STEPS = [(0, 1, 0), (1, 0, 0), (-1, 0, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1)]
failures = []


def check(what, cond, detail=""):
    if not cond:
        failures.append(f"{what}: {detail}")


def pack_codes(codes, pad_bit=1):
    bits = []
    for c in codes:
        bits += [(c >> k) & 1 for k in range(3)]
    while len(bits) % 8:
        bits.append(pad_bit)
    return bytes(sum(bits[i + k] << k for k in range(8)) for i in range(0, len(bits), 8))


def record(start, codes, n=None, length=None, pad_bit=1):
    n = len(codes) if n is None else n
    length = ((3 * len(codes) + 7) >> 3) + 16 if length is None else length
    return b"CUBE" + struct.pack(">IIiii", length & 0xFFFFFFFF, n & 0xFFFFFFFF, *start) + pack_codes(codes, pad_bit)


def parse_record(data, at):
    """(start, points, codes, code bytes, next offset) of the record at `at`; raises on a fault."""
    assert data[at:at + 4] == b"CUBE", data[at:at + 4]
    length, n, x, y, z = struct.unpack(">IIiii", data[at + 4:at + 24])
    nbytes = (3 * n + 7) >> 3
    assert length == nbytes + 16, (length, n)
    raw = data[at + 24:at + 24 + nbytes]
    assert len(raw) == nbytes, "record cut short"
    bits = [(b >> k) & 1 for b in raw for k in range(8)]
    codes = [bits[3 * i] | bits[3 * i + 1] << 1 | bits[3 * i + 2] << 2 for i in range(n)]
    assert all(b == 1 for b in bits[3 * n:]), "padding not all 1"
    assert all(c < 6 for c in codes), codes
    pts = [(x, y, z)]
    for c in codes:
        s = STEPS[c]
        pts.append(tuple(p + d for p, d in zip(pts[-1], s)))
    assert pts[-1] == pts[0], "the closing step does not return to the start"
    return (x, y, z), pts[:-1], codes, raw, at + 24 + nbytes


def sections(data):
    """The tags and payloads of a native knot file after its 16-byte header."""
    at, out = 16, []
    while at < len(data):
        tag = data[at:at + 4]
        at += 4
        if tag == b"endf":
            out.append((tag, b""))
            break
        if tag[0:1].islower():
            out.append((tag, b""))
        elif tag[1:2].islower():
            out.append((tag, data[at:at + 4]))
            at += 4
        else:
            (L,) = struct.unpack(">I", data[at:at + 4])
            out.append((tag, data[at:at + 4 + L]))
            at += 4 + L
    return out


def run(quixoran, work, lines):
    p = subprocess.run([quixoran, "-nographics"], input="\n".join(lines) + "\n", capture_output=True, text=True,
                       cwd=work, timeout=120, env=dict(os.environ, HOME=work))
    out = [l.replace("Quixoran> ", "").strip() for l in p.stdout.split("\n")]
    return [l for l in out if l and not l.startswith("Quixoran") and not l.startswith("Exiting")], p.stderr


def text_knot(work, name, pts):
    with open(os.path.join(work, name), "w") as f:
        f.write(f"{len(pts)}\n" + "".join(f"({x},{y},{z})\n" for x, y, z in pts))


def bead_lines(pts):
    return [f"{x:.6f} {y:.6f} {z:.6f}" for x, y, z in pts]


def main():
    quixoran = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="qx_cube_", ignore_cleanup_errors=True) as work:
        return check_records(quixoran, work)


def check_records(quixoran, work):
    square = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
    rect = [(0, 0, 0), (1, 0, 0), (2, 0, 0), (3, 0, 0), (3, 1, 0), (2, 1, 0), (1, 1, 0), (0, 1, 0)]
    bent = [(2, -1, 5), (2, 0, 5), (2, 0, 6), (1, 0, 6), (1, -1, 6), (1, -1, 5)]
    text_knot(work, "square.txt", square)
    text_knot(work, "rect.txt", rect)
    text_knot(work, "bent.txt", bent)
    text_knot(work, "tri.txt", [(0, 0, 0), (1, 0, 0), (0, 1, 0)])

    # 1. The knot-component writer: the worked example, no padding at n = 8, and a walk in 3-D.
    run(quixoran, work, ["sformat = 21", "load square.txt", "save sq.k", "load rect.txt", "save rect.k",
                         "load bent.txt", "save bent.k"])
    expected = {"sq.k": square, "rect.k": rect, "bent.k": bent}
    for name, pts in expected.items():
        data = open(os.path.join(work, name), "rb").read()
        cubes = [p for t, p in sections(data) if t == b"CUBE"]
        check(name + " has one CUBE section", len(cubes) == 1, str(sections(data)))
        if not cubes:
            continue
        start, got, codes, raw, end = parse_record(b"CUBE" + cubes[0], 0)
        check(name + " points", got == pts, f"{got} != {pts}")
        check(name + " start", start == pts[0], str(start))
        if name == "sq.k":
            check("the unit square's codes are E N W S", codes == [1, 0, 2, 3], str(codes))
            check("the unit square's code bytes are 0x81 0xF6", raw == b"\x81\xf6", raw.hex())
            check("the unit square's record is 26 bytes", end == 26, str(end))
        if name == "rect.k":
            check("n = 8 has three code bytes", len(raw) == 3, raw.hex())

    # 2. The readers give the points back.
    out, _ = run(quixoran, work, ["load rect.k"] + [f"bead {i}" for i in range(8)])
    check("rect.k read back", out[-8:] == bead_lines(rect), "\n".join(out))

    # 3. A diagonal step cannot be written.
    out, err = run(quixoran, work, ["sformat = 21", "load tri.txt", "save tri.k"])
    check("the diagonal step is refused",
          any("bad increment seen!  this file format is for cubic lattice knots only" in l for l in out), "\n".join(out))
    check("the diagonal step is named on standard error", "bad increment (49) (-1 1 0)" in err, err)

    # 4. The engine writer: records appended to the write sequence, in knot coordinates.
    out, _ = run(quixoran, work, ["bfacf size 32", "load bent.txt", "bfacf load", "sequence write walk.cube",
                                  "bfacf write", "bfacf write", "sequence close", "bfacf init", "bfacf write"])
    check("write without an engine", out[-1] == "*** nuthin' loaded in BFACF engine", "\n".join(out))
    data = open(os.path.join(work, "walk.cube"), "rb").read()
    at, records = 0, []
    try:
        while at < len(data):
            start, got, codes, raw, at = parse_record(data, at)
            records.append(got)
    except AssertionError as e:
        check("walk.cube parses", False, repr(e))
    check("two engine records", len(records) == 2, str(records))
    for got in records:
        check("the engine record is the knot's ring", sorted(got) == sorted(bent) and len(got) == 6, str(got))
    out, _ = run(quixoran, work, ["bfacf write"])
    check("write with nothing open", any("nuthin' loaded" in l for l in out), "\n".join(out))
    out, _ = run(quixoran, work, ["bfacf size 32", "load bent.txt", "bfacf load", "bfacf write"])
    check("write with no sequence open", out[-1] == "*** no sequence open for writing", "\n".join(out))

    # 5. The sequence reader: a sound record and hostile ones.
    sq_codes = [1, 0, 2, 3]
    with open(os.path.join(work, "good.cube"), "wb") as f:
        f.write(record((5, 6, 7), sq_codes) + record((0, 0, 0), [1, 1, 1, 0, 2, 2, 2, 3]))
    out, _ = run(quixoran, work, ["sequence open good.cube"] + [f"bead {i}" for i in range(4)] +
                 ["sequence next"] + [f"bead {i}" for i in range(8)])
    check("good.cube first record", bead_lines([(5, 6, 7), (6, 6, 7), (6, 7, 7), (5, 7, 7)]) == out[-13:-9],
          "\n".join(out))
    check("good.cube second record", bead_lines(rect) == out[-8:], "\n".join(out))

    hostile = {
        "two vertices": record((0, 0, 0), [1, 2], n=2),
        "a negative count": record((0, 0, 0), sq_codes, n=-1),
        "a length too short": record((0, 0, 0), sq_codes, length=17),
        "a length too long": record((0, 0, 0), sq_codes, length=19),
        "a 0 padding bit": record((0, 0, 0), sq_codes, pad_bit=0),
        "code 7": b"CUBE" + struct.pack(">IIiii", 18, 4, 0, 0, 0) + b"\xff\xff",
        "cut short": record((0, 0, 0), sq_codes)[:-1],
    }
    for what, rec in hostile.items():
        with open(os.path.join(work, "bad.cube"), "wb") as f:
            f.write(rec)
        out, err = run(quixoran, work, ["load square.txt", "sequence open bad.cube", "info"])
        check("sequence, " + what + ": the knot stays", any("1 component, 4 beads" in l for l in out), "\n".join(out))
        if what in ("two vertices", "a negative count"):
            check("sequence, " + what + ": message", any("a lattice polygon has at least 4" in l for l in out),
                  "\n".join(out))
        if what.startswith("a length"):
            check("sequence, " + what + ": message", any("does not fit its 4 vertices" in l for l in out),
                  "\n".join(out))
        if what == "a 0 padding bit":
            check("sequence, padding: bad bit seen!", "bad bit seen!" in err, err)

    # 6. The native file's CUBE section: sound, and hostile, after a component section or not.
    header = b"Quixoran 1.0  \f\n"

    def native(body):
        return header + body + b"endf"

    comp = b"comp"
    files = {
        "good": native(comp + record((1, 2, 3), sq_codes)),
        "two vertices": native(comp + record((0, 0, 0), [1, 2], n=2)),
        "a negative count": native(comp + record((0, 0, 0), sq_codes, n=-1)),
        "a wrong length": native(comp + record((0, 0, 0), sq_codes, length=30)[:-0 or None] + b"\x00" * 12),
        "no component": native(record((0, 0, 0), sq_codes)),
        "a 0 padding bit": native(comp + record((0, 0, 0), sq_codes, pad_bit=0)),
        "code 7": native(comp + b"CUBE" + struct.pack(">IIiii", 18, 4, 0, 0, 0) + b"\xff\xff"),
        "a huge count": native(comp + b"CUBE" + struct.pack(">IIiii", ((3 * 100000000 + 7) >> 3) + 16,
                                                            100000000, 0, 0, 0) + b"\x00" * 8),
    }
    for what, data in files.items():
        with open(os.path.join(work, "c.k"), "wb") as f:
            f.write(data)
        out, _ = run(quixoran, work, ["load rect.txt", "load c.k", "info"] + [f"bead {i}" for i in range(4)])
        if what == "good":
            check("native CUBE read", out[-4:] == bead_lines([(1, 2, 3), (2, 2, 3), (2, 3, 3), (1, 3, 3)]),
                  "\n".join(out))
            continue
        check("native, " + what + ": refused with a message", any(l.startswith("***") for l in out), "\n".join(out))
        check("native, " + what + ": the knot stays", any("1 component, 8 beads" in l for l in out), "\n".join(out))

    if failures:
        print("\n".join(failures))
        return 1
    print("CUBE records: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
