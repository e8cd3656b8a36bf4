#!/usr/bin/env python3
"""Spun-surface files against the mathematics: the records of a .4ds file written by `ssave` are read
with struct and compared with a spin of the same beads computed here (plain, and twisted with tsn 1
and -1); then `sload` of good and malformed .4ds and text files. Usage: spun_surface_files.py QUIXORAN
"""
import math, os, struct, subprocess, sys, tempfile

BIN = sys.argv[1]
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def run(folder, lines):
    r = subprocess.run([BIN, "-nographics"], input="\n".join(lines) + "\n", capture_output=True, text=True,
                       cwd=folder, env=dict(os.environ, HOME=folder, LC_ALL="C", TZ="UTC"), timeout=120)
    return r.stdout


# A (2, 3) torus knot of 30 beads, written as a text knot file.
N_BEADS = 30
beads = []
for i in range(N_BEADS):
    t = 2 * math.pi * i / N_BEADS
    r = 6 + 2.5 * math.cos(3 * t)
    beads.append((r * math.cos(2 * t), r * math.sin(2 * t), -2.5 * math.sin(3 * t) + 0.3 * math.cos(t)))

sub = lambda a, b: (a[0] - b[0], a[1] - b[1], a[2] - b[2])
dot = lambda a, b: a[0] * b[0] + a[1] * b[1] + a[2] * b[2]
cross = lambda a, b: (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
scale = lambda a, s: (a[0] * s, a[1] * s, a[2] * s)
add = lambda a, b: (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def unit(a):
    l = math.sqrt(dot(a, a))
    return scale(a, 1 / l)


def perpendicular(v):
    return (0.0, v[2], -v[1]) if v[2] ** 2 > v[0] ** 2 + v[1] ** 2 else (v[1], -v[0], 0.0)


def expected_spin(a_bead, b_bead, angle_deg, steps, tsn=0, tsba=0, tsbb=0):
    """The spun surface: the spin plane through beads a, b turned by the angle about their line; the
    arc from a (when the bead after a lies above the plane) to b; every point at height h on the
    circle (h cos phi, h sin phi); with tsn the part between tsba and tsbb also turned tsn times
    about its chord (Rodrigues' rotation)."""
    A, B = beads[a_bead], beads[b_bead]
    d = sub(A, B)
    u = unit(d)
    p = unit(perpendicular(d))
    q = unit(cross(p, d))
    al = math.radians(angle_deg)
    r = add(scale(p, math.cos(al)), scale(q, math.sin(al)))
    e0, e1, e2 = cross(u, r), u, r
    origin = scale(add(A, B), 0.5)
    frame = lambda x: (dot(sub(x, origin), e0), dot(sub(x, origin), e1), dot(sub(x, origin), e2))
    start, end = (a_bead, b_bead) if dot(sub(beads[(a_bead + 1) % N_BEADS], origin), e2) > 0 else (b_bead, a_bead)
    axis = centre = None
    if tsn:
        M = scale(add(beads[tsba], beads[tsbb]), 0.5)
        centre = frame(M)
        D = sub(beads[tsba], M)
        axis = unit((dot(D, e0), dot(D, e1), dot(D, e2)))

    def twist(x, phi):
        ang = phi * tsn
        v = sub(x, centre)
        c, s = math.cos(ang), math.sin(ang)
        rot = add(add(scale(v, c), scale(cross(axis, v), s)), scale(axis, dot(axis, v) * (1 - c)))
        return add(centre, rot)

    records = []
    twisted_edges = 0
    i = start
    while True:
        j = (i + 1) % N_BEADS
        a, b = frame(beads[i]), frame(beads[j])
        twisted = tsn and (tsba < i < tsbb or tsba < j < tsbb)
        twisted_edges += 1 if twisted else 0
        A0, B0 = a + (0.0,), b + (0.0,)
        step, phi = 2 * math.pi / steps, 0.0
        for _ in range(steps):
            phi += step
            ta, tb = (twist(a, phi), twist(b, phi)) if twisted else (a, b)
            A1 = (ta[0], ta[1], ta[2] * math.cos(phi), ta[2] * math.sin(phi))
            B1 = (tb[0], tb[1], tb[2] * math.cos(phi), tb[2] * math.sin(phi))
            records.append((A0, B0, B1, A1))
            A0, B0 = A1, B1
        if j == end:
            break
        i = j
    check(not tsn or twisted_edges > 0, "a twist case twists no edge")
    return records


def read_4ds(path):
    data = open(path, "rb").read()
    magic, n = struct.unpack(">4sI", data[:8])
    check(magic == b"QX4D", f"{path}: magic {magic!r}")
    check(len(data) == 8 + 64 * n, f"{path}: {len(data)} bytes for {n} records")
    recs = []
    for k in range(n):
        v = struct.unpack(">16f", data[8 + 64 * k:8 + 64 * (k + 1)])
        recs.append(tuple(tuple(v[4 * c:4 * c + 4]) for c in range(4)))
    return recs


def same_records(got, want, what):
    if len(got) != len(want):
        failures.append(f"{what}: {len(got)} records, expected {len(want)}")
        return
    worst = 0.0
    for g, w in zip(got, want):
        for gc, wc in zip(g, w):
            for x, y in zip(gc, wc):
                worst = max(worst, abs(x - y))
    check(worst < 1e-4, f"{what}: corners differ by {worst}")


with tempfile.TemporaryDirectory() as folder:
    with open(os.path.join(folder, "torus.txt"), "w") as f:
        f.write(f"{N_BEADS}\n")
        for b in beads:
            f.write("(%.17g,%.17g,%.17g)\n" % b)

    # Plain spinning and twist spinning in both senses, each against the independent spin.
    cases = [("plain", 0, 0, 0, 0, 15, 25.0, 30), ("tsn 1", 1, 2, 28, 0, 15, 25.0, 24),
             ("tsn -1", -1, 4, 11, 3, 18, -40.0, 20)]
    for name, tsn, tsba, tsbb, a, b, angle, steps in cases:
        out = run(folder, ["load torus.txt", f"4dss = {steps}", f"tsn = {tsn}", f"tsba = {tsba}", f"tsbb = {tsbb}",
                           f"splane {a} {b} {angle}", "spin", f"ssave s{tsn}"])
        check("Data saved to file `s%d.4ds'." % tsn in out, f"{name}: {out!r}")
        got = read_4ds(os.path.join(folder, f"s{tsn}.4ds"))
        want = expected_spin(a, b, angle, steps, tsn, tsba, tsbb)
        same_records(got, want, name)
        # Every ring closes: the last record of an edge ends where its first began.
        for e in range(len(got) // steps):
            first, last = got[e * steps], got[e * steps + steps - 1]
            check(all(abs(first[0][k] - last[3][k]) < 1e-4 for k in range(4)), f"{name}: ring {e} does not close")

    plain = read_4ds(os.path.join(folder, "s0.4ds"))
    check(len(plain) == 450, f"30 beads, plane beads 0 and 15, 4dss 30: {len(plain)} records, expected 450")
    check(all(abs(plain[e * 30][0][3]) < 1e-6 for e in range(15)), "corner 0 of each edge's first record lies at w = 0")

    # ssave after sload writes the same bytes; the loaded surface no longer needs the knot.
    out = run(folder, ["sload s1.4ds", "ssave again", "delete all", "spin 10 20 30", "ssave empty_knot"])
    check("data loaded from file `s1.4ds'!!!!!!!!**!!" in out, f"sload: {out!r}")
    check(open(os.path.join(folder, "s1.4ds"), "rb").read() == open(os.path.join(folder, "again.4ds"), "rb").read(),
          "ssave after sload changes the bytes")
    check(open(os.path.join(folder, "s1.4ds"), "rb").read() == open(os.path.join(folder, "empty_knot.4ds"), "rb").read(),
          "a spin of the loaded surface on an empty knot changes its corners")

    # Malformed .4ds files: refused with a message, and the surface loaded before stays.
    # The record count is checked against the file's size before anything is allocated.
    malformed = {
        "huge.4ds": (b"QX4D" + struct.pack(">I", 0xFFFFFFFF), "is too short for its 4294967295 records"),
        "short.4ds": (b"QX4D" + struct.pack(">I", 3) + b"\0" * (64 * 2 + 10), "is too short for its 3 records"),
        "nocount.4ds": (b"QX4D\0\0", "ends before its record count"),
        "magic.4ds": (b"QXKD" + struct.pack(">I", 0), "bad magic number"),
        "stub.4ds": (b"QX4", "bad magic number"),
    }
    for fname, (data, message) in malformed.items():
        open(os.path.join(folder, fname), "wb").write(data)
        out = run(folder, ["sload s1.4ds", f"sload {fname}", "ssave kept"])
        check(message in out and f"data loaded from file `{fname}'" not in out and out.count("getting memory") == 1,
              f"{fname}: {out!r}")
        check(open(os.path.join(folder, "kept.4ds"), "rb").read() == open(os.path.join(folder, "s1.4ds"), "rb").read(),
              f"{fname}: the surface loaded before is lost")

    # Marker records: x = y = 12345 make the rounded z the record's byte (seen through ssave: the
    # corners themselves are kept as they are).
    marker = b"QX4D" + struct.pack(">I", 2) + struct.pack(">16f", 12345.4, 12344.6, 2.2, 0, *([0.0] * 12)) + \
        struct.pack(">16f", *range(16))
    open(os.path.join(folder, "marker.4ds"), "wb").write(marker)
    out = run(folder, ["verbose = 3", "sload marker.4ds", "verbose = 0", "ssave marker_again"])
    check("0:2  " in out, f"marker record: {out!r}")
    check(open(os.path.join(folder, "marker_again.4ds"), "rb").read() == marker, "marker file round trip")

    # Text files of every field count: 16 loads; 12 to 15 and 17 report the inappropriate count,
    # fewer the at-least-12 message; nothing is loaded then.
    for nf in range(1, 19):
        with open(os.path.join(folder, f"f{nf}.txt"), "w") as f:
            f.write(" ".join(str(0.5 * k) for k in range(16)) + "\n")
            f.write(" ".join(str(k + 1) for k in range(nf)) + "\n")
        out = run(folder, ["sload s1.4ds", f"sload f{nf}.txt", "ssave t"])
        got = read_4ds(os.path.join(folder, "t.4ds"))
        if nf == 16:
            check("data loaded from file `f16.txt'" in out, f"16 fields: {out!r}")
            same_records(got, [tuple(tuple(0.5 * (4 * c + k) for k in range(4)) for c in range(4)),
                               tuple(tuple(float(4 * c + k + 1) for k in range(4)) for c in range(4))], "16 fields")
        else:
            msg = f"inappropriate number of coordinates ({nf})" if nf >= 12 else \
                f"expecting at least 12 coordinates, found {nf}"
            check(f" *** {msg}" in out, f"{nf} fields: {out!r}")
            same_records(got, read_4ds(os.path.join(folder, "s1.4ds")), f"{nf} fields keep the surface")

    # A line over 554 characters is refused, not split into a second record.
    long_line = " ".join(["1.0" + "0" * 40] * 16)
    with open(os.path.join(folder, "long.txt"), "w") as f:
        f.write(long_line + "\n")
    out = run(folder, ["sload long.txt"])
    check(len(long_line) > 554 and "longer than 554 characters" in out and "data loaded" not in out,
          f"long line: {out!r}")
    # Blank lines are skipped; a word that is not a number is refused.
    with open(os.path.join(folder, "blank.txt"), "w") as f:
        f.write("\n" + " ".join(["1"] * 16) + "\n\n")
    out = run(folder, ["sload blank.txt", "ssave b"])
    check(len(read_4ds(os.path.join(folder, "b.4ds"))) == 1, f"blank lines: {out!r}")
    with open(os.path.join(folder, "word.txt"), "w") as f:
        f.write(" ".join(["1"] * 15 + ["x"]) + "\n")
    out = run(folder, ["sload word.txt"])
    check("is not a number" in out and "data loaded" not in out, f"word: {out!r}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("spun-surface files: all checks passed")
