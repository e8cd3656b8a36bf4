#!/usr/bin/env python3
"""The committed knot table files against Regina, which serves only as the oracle here.

For each of the 384 table entries (and each of its three variant copies), the knot file that the
`knot number` command loads must have the HOMFLY-PT polynomial that Regina's homflyLM() gives for
the entry's code (the closed braid for a knot, the PD code for a link: no mirror for either) and the
number of components of its name, at most 600 beads and no two segments touching. Where two knots share a HOMFLY-PT (5_1/10_132, 8_8/10_129,
8_16/10_156, 10_25/10_56, 10_40/10_103; the determinant follows from the HOMFLY-PT, so it cannot part
them), the file's own diagram (its extended Gauss code from the `gauss` command) must have the hyperbolic volume
of its entry and not that of the other (torus knots: no hyperbolic structure), and where the
crossing numbers differ, the smaller one's file must show fewer crossings than the other's.

The two-bridge fractions that name table knots (the rational table's classical part) must give
those entries: the four-plat of each fraction has determinant p and the entry's HOMFLY-PT up to
mirror image, and so has the knot the program builds with `tangle (p/q)` (checked once the program
has a tangle calculator; without one that half is reported as not run).

Run by regina-python:  tables_regina.py QUIXORAN TABLES   (exit 77 = skipped: no Regina)
"""
import math, os, re, subprocess, sys, tempfile

try:
    import regina
except ImportError:
    print("regina-python is not available: skipped")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[0])))
from diagram_regina import parse_polynomial  # noqa: E402

# Name and standard fraction of the rational knots of the classical table (the mirror image of
# each chiral one is p/(p-q) and is not listed).
RATIONAL = """3_1 3/1 4_1 5/3 5_1 5/1 5_2 7/5 6_1 9/7 6_2 11/4 6_3 13/8 7_1 7/1 7_2 11/9 7_3 13/10 7_4 15/4
7_5 17/7 7_6 19/11 7_7 21/8 8_1 13/11 8_2 17/6 8_3 17/13 8_4 19/5 8_6 23/10 8_7 23/18 8_8 25/14 8_9 25/18
8_11 27/19 8_12 29/17 8_13 29/18 8_14 31/12 9_1 9/1 9_2 15/13 9_3 19/16 9_4 21/17 9_5 23/6 9_6 27/11
9_7 29/13 9_8 31/17 9_9 31/9 9_10 33/10 9_11 33/26 9_12 35/27 9_13 37/26 9_14 37/14 9_15 39/22 9_17 39/14
9_18 41/29 9_19 41/16 9_20 41/15 9_21 43/18 9_23 45/19 9_26 47/34 9_27 49/31 9_31 55/21 10_1 17/15
10_2 23/8 10_3 25/21 10_4 27/7 10_5 33/28 10_6 37/16 10_7 43/35 10_8 29/6 10_9 39/32 10_10 45/17
10_11 43/13 10_12 47/36 10_13 53/41 10_14 57/22 10_15 43/34 10_16 47/37 10_17 41/32 10_18 55/23
10_19 51/14 10_20 35/16 10_21 45/31 10_22 49/34 10_23 59/23 10_24 55/39 10_25 65/24 10_26 61/17
10_27 71/50 10_28 53/19 10_29 63/26 10_30 67/49 10_31 57/25 10_32 69/50 10_33 65/47 10_34 37/20
10_35 49/27 10_36 51/20 10_37 53/30 10_38 59/25 10_39 61/22 10_40 75/44 10_41 71/41 10_42 81/31
10_43 73/46 10_44 79/30 10_45 89/55"""

COINCIDENCES = [("5_1", "10_132"), ("8_8", "10_129"), ("8_16", "10_156"), ("10_25", "10_56"), ("10_40", "10_103")]


def levels_to_pd(strands, word, closure):
    """PD code of a braid-like diagram drawn upwards: letter +i crosses positions i-1 and i with the
    strand from lower left to upper right over (a positive crossing when both run upwards), -i the
    other way. closure 'braid' joins the top of each position to its bottom; 'plat' caps positions
    (0,1), (2,3), ... at both ends. Labels follow each component in its direction of travel."""
    L = len(word)
    parent = {}

    def find(s):
        while parent.setdefault(s, s) != s:
            parent[s] = parent[parent[s]]
            s = parent[s]
        return s

    def join(a, b):
        parent[find(a)] = find(b)

    ports = []  # per crossing: segments at BL, BR, TR, TL (counter-clockwise)
    for j, letter in enumerate(word):
        g = abs(letter) - 1
        ports.append([(j, g), (j, g + 1), (j + 1, g + 1), (j + 1, g)])
        for p in range(strands):
            if p not in (g, g + 1):
                join((j, p), (j + 1, p))
    for p in range(strands):
        find((0, p)), find((L, p))
    if closure == "braid":
        for p in range(strands):
            join((L, p), (0, p))
    else:
        for p in range(0, strands, 2):
            join((0, p), (0, p + 1))
            join((L, p), (L, p + 1))
    # Each edge (a class of segments) ends at two ports; walk: enter a crossing at a port, leave by
    # the opposite one (BL<->TR, BR<->TL), follow the edge to its other port.
    at_edge = {}
    for c, ps in enumerate(ports):
        for k, s in enumerate(ps):
            at_edge.setdefault(find(s), []).append((c, k))
    label = {}  # (crossing, port) -> label of the edge leaving or entering there
    incoming = {}  # (crossing, strand 0: BL-TR, 1: BR-TL) -> port entered
    next_label = 1
    for c in range(len(ports)):
        for k in range(4):
            if (c, k) in label:
                continue
            # Start by leaving crossing c at port k.
            start = (c, k)
            cur = start
            while True:
                label[cur] = next_label
                ends = at_edge[find(ports[cur[0]][cur[1]])]
                other = ends[1] if ends[0] == cur else ends[0]
                if len(ends) == 1:
                    other = cur
                label[other] = next_label
                c2, k2 = other
                incoming[(c2, k2 % 2)] = k2
                out = (c2, (k2 + 2) % 4)
                if out == start:
                    break
                next_label += 1
                cur = out
            next_label += 1
    pd = []
    for c, letter in enumerate(word):
        under = 1 if letter > 0 else 0  # strand BL-TR (0) is over for a positive letter
        k0 = incoming[(c, under)]
        pd.append([label[(c, (k0 + i) % 4)] for i in range(4)])
    return pd


def link_of_braid(strands, word):
    if not word:
        return regina.Link(1)
    return regina.Link.fromPD(levels_to_pd(strands, word, "braid"))


def continued_fraction(p, q):
    terms = []
    while q:
        terms.append(p // q)
        p, q = q, p % q
    if len(terms) % 2 == 0:
        terms[-1] -= 1
        terms.append(1)
    return terms


def four_plat(p, q):
    word = []
    for k, a in enumerate(continued_fraction(p, q)):
        word += [2] * a if k % 2 == 0 else [-1] * a
    return regina.Link.fromPD(levels_to_pd(4, word, "plat"))


def determinant(link):
    alexander = link.jones()  # |V(-1)| with t^(1/2) = i: sum of coefficients by power of sqrt t
    value = 0
    for power in range(alexander.minExp(), alexander.maxExp() + 1):
        value += int(str(alexander[power])) * (1j ** power)
    return round(abs(value))


def volume(link):
    """Hyperbolic volume of the complement; 0 without a geometric solution (torus knots)."""
    t = regina.SnapPeaTriangulation(link)
    for _ in range(8):  # SnapPea may miss the structure of one triangulation: try a few others
        if t.solutionType() == regina.SnapPeaTriangulation.SolutionType.geometric_solution:
            return t.volume()
        t.randomize()
    return 0.0


def link_of_gauss(code):
    """The knot of an extended Gauss code (a over, b under, the crossing's sign after the number)
    in Regina's oriented Gauss form: at a positive crossing the other strand passes from right to
    left of the over strand and from left to right of the under strand."""
    tokens = []
    for letter, n, sign in re.findall(r"([ab])(\d+)([+-])", code):
        over = letter == "a"
        tokens.append(("+" if over else "-") + ("<" if over == (sign == "+") else ">") + n)
    return regina.Link.fromOrientedGauss(" ".join(tokens))


def mirror_poly(poly):
    return {(-l, m): c for (l, m), c in poly.items()}


def read_entries(tables):
    entries = []  # (name, components, Link)
    for line in open(os.path.join(tables, "knots-braids.txt")):
        if line.startswith("#") or not line.strip():
            continue
        f = line.split()
        entries.append((f[0], 1, link_of_braid(int(f[1]), [int(x) for x in f[2:]])))
    for line in open(os.path.join(tables, "links-table.txt")):
        if line.startswith("#") or not line.strip():
            continue
        name, pd = line.split()[:2]
        comps = int(name.split("^")[1].split("_")[0])
        labels = [int(x) for x in re.findall(r"-?\d+", pd)]
        link = regina.Link.fromPD([labels[i:i + 4] for i in range(0, len(labels), 4)]) if labels else regina.Link(comps)
        entries.append((name, comps, link))
    return entries


def run_program(quixoran, tables, script):
    with tempfile.TemporaryDirectory() as work:
        run = subprocess.run([quixoran, "-nographics"], input="\n".join(script) + "\n", capture_output=True,
                             text=True, cwd=work, timeout=280,
                             env=dict(os.environ, HOME=work, QUIXORAN_PATH=tables))
    chunks = re.split(r"case (\d+)\n", run.stdout)
    return {int(chunks[k]): chunks[k + 1] for k in range(1, len(chunks) - 1, 2)}


def main():
    quixoran, tables = sys.argv[1], sys.argv[2]
    entries = read_entries(tables)
    failures = 0
    if len(entries) != 384:
        print("FAIL: %d table entries, expected 384" % len(entries))
        return 1
    # The codes come in the program's table order: entry i carries the name of index i.
    for i, (name, _, _) in enumerate(entries):
        if name.replace("^", ".").replace("_", ".") != table_name(i + 1):
            failures += 1
            print("FAIL entry %d is %s, the table names it %s" % (i + 1, name, table_name(i + 1)))
    # The braid reading is Regina's: a positive letter must be a positive crossing.
    for line in open(os.path.join(tables, "knots-braids.txt")):
        f = line.split()
        if line.startswith("#") or len(f) < 3:
            continue
        writhe = link_of_braid(int(f[1]), [int(x) for x in f[2:]]).writhe()
        if writhe != sum(1 if int(x) > 0 else -1 for x in f[2:]):
            failures += 1
            print("FAIL braid reading of %s: writhe %d" % (f[0], writhe))
    expected = [parse_polynomial(str(link.homflyLM())) for _, _, link in entries]
    crossing_number = {name: int(name.split("_")[0].split("^")[0]) for name, _, _ in entries}
    index_of = {name: i + 1 for i, (name, _, _) in enumerate(entries)}
    smaller = {index_of[a]: crossing_number[b] for a, b in COINCIDENCES if crossing_number[a] < crossing_number[b]}
    partner = {}
    for a, b in COINCIDENCES:
        partner[index_of[a]], partner[index_of[b]] = index_of[b], index_of[a]
    volumes = {i: volume(entries[i - 1][2]) for i in partner}
    for i, j in partner.items():
        if abs(volumes[i] - volumes[j]) < 1e-3:
            failures += 1
            print("FAIL: the volumes of %s and %s do not part them" % (entries[i - 1][0], entries[j - 1][0]))

    script = ["verbose = 0"]
    cases = []
    for folder in ("", "ms/", "mseq/", "mscl/"):
        for i in range(1, 385):
            cases.append((folder, i))
            load = "knot number %d" % i if not folder else "load %s%s" % (folder, table_name(i))
            script += ["echo case %d" % (len(cases) - 1), load, "info s", "homfly",
                       'if mindist > 0 then "echo distance-ok" else "echo distance-zero"']
            if i in smaller:
                script.append('if xings < %d then "echo fewer-ok" else "echo fewer-not"' % smaller[i])
            if i in partner:
                script += ["echo gauss", "gauss"]
    results = run_program(quixoran, tables, script)
    for n, (folder, i) in enumerate(cases):
        name, comps, _ = entries[i - 1]
        lines = [l.replace("Quixoran> ", "").strip() for l in results.get(n, "").split("\n")]
        lines = [l for l in lines if l]
        info = [l for l in lines if re.match(r"^\d+ \d+ \d+ ", l)]
        got_comps = int(info[0].split()[0]) if info else -1
        poly_lines = [l for l in lines if l not in info and ("L" in l or "M" in l or re.fullmatch(r"-?\d+", l))]
        got = parse_polynomial(poly_lines[0]) if poly_lines else None
        problems = []
        if got != expected[i - 1]:
            problems.append("HOMFLY-PT %s, expected %s" % (poly_lines[:1], expected[i - 1]))
        beads = int(info[0].split()[1]) if info else 0
        if beads > 600:
            problems.append("%d beads: the files are kept small" % beads)
        if "distance-ok" not in lines:
            problems.append("segments touch")
        if got_comps != comps:
            problems.append("%d components, expected %d" % (got_comps, comps))
        if i in smaller and "fewer-ok" not in lines:
            problems.append("not fewer than %d crossings" % smaller[i])
        if i in partner:
            code = lines[lines.index("gauss") + 1] if "gauss" in lines and lines.index("gauss") + 1 < len(lines) else ""
            try:
                diagram = link_of_gauss(code)
                v = volume(diagram)
                same = parse_polynomial(str(diagram.homflyLM())) == expected[i - 1]
            except Exception:
                v, same = None, False
            if not same or v is None or abs(v - volumes[i]) > 1e-4:
                problems.append("diagram %s: volume %s, entry %.6f (other %.6f), same HOMFLY-PT %s" %
                                (code, v, volumes[i], volumes[partner[i]], same))
        if problems:
            failures += 1
            print("FAIL %s%s (%s): %s" % (folder, table_name(i), name, "; ".join(problems)))

    words = RATIONAL.split()
    script = ["verbose = 0"]
    for n, fraction in enumerate(words[1::2]):
        script += ["echo case %d" % n, "unknot", "tangle (%s)" % fraction, "homfly"]
    built = run_program(quixoran, tables, script)
    calculator = not any("unknown command" in text for text in built.values())
    if not calculator:
        print("no tangle calculator in the program: the fractions are checked on Regina's four-plats only")
    for n, (name, fraction) in enumerate(zip(words[::2], words[1::2])):
        if calculator:
            lines = [l.replace("Quixoran> ", "").strip() for l in built.get(n, "").split("\n")]
            polys = [l for l in lines if "L" in l or "M" in l or re.fullmatch(r"-?\d+", l)]
            got = parse_polynomial(polys[-1]) if polys else None
            want = expected[index_of[name] - 1]
            if got not in (want, mirror_poly(want)):
                failures += 1
                print("FAIL tangle (%s) for %s: HOMFLY-PT %s, table %s" % (fraction, name, polys[-1:], want))
        p, q = map(int, fraction.split("/"))
        link = four_plat(p, q)
        poly = parse_polynomial(str(link.homflyLM()))
        want = expected[index_of[name] - 1]
        if link.countComponents() != 1 or determinant(link) != p or poly not in (want, mirror_poly(want)):
            failures += 1
            print("FAIL rational %s = %s: det %d, HOMFLY-PT %s, table %s" % (name, fraction, determinant(link), poly, want))
    print("%d table files and %d fractions, %d failures" % (len(cases), len(words) // 2, failures))
    return 1 if failures else 0


def table_name(index):
    """The table's own file name of an index (the program's table order)."""
    counts = [[1, 0, 0, 1, 1, 2, 3, 7, 21, 49, 165], [1, 0, 1, 0, 1, 1, 3, 8, 16, 61, 0],
              [1, 0, 0, 0, 0, 0, 3, 1, 10, 21, 0], [1, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0], [1] + [0] * 10]
    rest = index
    for c, row in enumerate(counts):
        for x, n in enumerate(row):
            if rest <= n:
                return "%d.%d" % (x, rest) if c == 0 else "%d.%d.%d" % (x, c + 1, rest)
            rest -= n
    raise ValueError(index)


if __name__ == "__main__":
    sys.exit(main())
