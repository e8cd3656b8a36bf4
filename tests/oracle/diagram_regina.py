#!/usr/bin/env python3
"""The diagram constructor against Regina, which serves only as the oracle here.

For every prime knot to 9 crossings of Regina's knot census, the first knots of each census folder
of 10 to 14 crossings, three composite codes, and the Hopf, Whitehead and Borromean links as PD codes, and
knots and links drawn at both ends of the range of LEVEL (2 and 64 points inside each edge), the knot that the
program builds must have the HOMFLY-PT polynomial Regina computes for the code (which also fixes
its chirality), at least as many crossings in the z projection as the code has, and a positive
minimum distance between its segments.

Also every DT code of 1 to 6 crossings (the even labels in every order) is realised exactly when
Regina's fromDT accepts it. Regina accepts some codes with a kink (a crossing at two consecutive
labels) although it refuses the code left when the kink is taken out, which no plane curve can
have; for those the code without the kink decides.

Run by regina-python:  diagram_regina.py QUIXORAN CONSTRUCTOR  (exit 77 = skipped: no Regina)
"""
import itertools, os, re, subprocess, sys, tempfile

try:
    import regina
except ImportError:
    print("regina-python is not available: skipped")
    sys.exit(77)

CENSUS = "/usr/share/regina-normal/examples/knot-census.rga"
KEY = 1733118119
ARCH = {"x86_64": "x86_64", "aarch64": "arm64", "arm64": "arm64"}.get(os.uname().machine, "unknown")


def census_links():
    """(name, Link) for the census knots: all to 9 crossings, the first two of each folder above."""
    root = regina.open(CENSUS)
    out = []
    folder = root.firstChild()
    while folder:
        m = re.match(r"(\d+) crossings", folder.label())
        if m:
            crossings = int(m.group(1))
            kind = folder.firstChild()
            while kind:
                knot = kind.firstChild()
                taken = 0
                while knot and (crossings <= 9 or taken < 2):
                    out.append((knot.label(), knot))
                    taken += 1
                    knot = knot.nextSibling()
                kind = kind.nextSibling()
        folder = folder.nextSibling()
    return out


def regina_realises(code):
    try:
        regina.Link.fromDT(list(code))
        return True
    except Exception:
        return False


def without_kink(code):
    """The DT code with its first kink taken out and the labels closed up; None without a kink."""
    n = len(code)
    pairs = [(2 * k + 1, abs(a)) for k, a in enumerate(code)]
    for odd, even in pairs:
        if abs(odd - even) == 1:
            low = min(odd, even)
            relabel = lambda l: l - 2 if l > low + 1 else l
        elif {odd, even} == {1, 2 * n}:
            relabel = lambda l: l - 1
        else:
            continue
        rest = {}
        for x, y in pairs:
            if (x, y) == (odd, even):
                continue
            x, y = relabel(x), relabel(y)
            if x % 2 == 0:
                x, y = y, x
            rest[x] = y
        return [rest[2 * k + 1] for k in range(n - 1)]
    return None


def realisable(code):
    while True:
        reduced = without_kink(code)
        if reduced is None:
            return regina_realises(code)
        if not reduced:
            return True
        code = reduced


def realisation_failures(constructor):
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for n in range(1, 7):
            for code in itertools.permutations(range(2, 2 * n + 1, 2)):
                out = subprocess.run([constructor, os.path.join(work, "b"), "0", str(KEY), "0", "2"] +
                                     [str(v) for v in code], capture_output=True, text=True, timeout=30).stdout
                ours = out.startswith("% Quixoran")
                if ours != realisable(code):
                    failures += 1
                    print("FAIL DT %s: ours %s, expected %s (%s)" % (code, ours, not ours, out.split("\n")[0]))
    return failures


def parse_polynomial(text):
    """A HOMFLY-PT polynomial as {(power of L, power of M): coefficient}; Regina writes x for L
    and y for M."""
    s = text.replace(" ", "").replace("x", "L").replace("y", "M")
    if s in ("", "0"):
        return {}
    poly = {}
    for sign, coeff, mono in re.findall(r"([+-]?)(\d*)((?:[LM](?:\^-?\d+)?)*)", s):
        if not coeff and not mono:
            continue
        c = int(coeff) if coeff else 1
        if sign == "-":
            c = -c
        powers = {"L": 0, "M": 0}
        for var, power in re.findall(r"([LM])(?:\^(-?\d+))?", mono):
            powers[var] += int(power) if power else 1
        key = (powers["L"], powers["M"])
        poly[key] = poly.get(key, 0) + c
    return {k: v for k, v in poly.items() if v}


def main():
    quixoran = sys.argv[1]
    cases = []  # (name, command line, expected polynomial, crossing number)
    for name, link in census_links():
        code = link.dt(False)
        cases.append((name, "diagram " + code, parse_polynomial(str(link.homflyLM())), link.size()))
    # Composite codes leave each factor's mirror open; these follow Regina's reading.
    for name, code in (("square knot", [4, 6, 2, 10, 12, 8]), ("granny knot", [4, 6, 2, -10, -12, -8]),
                       ("kinked trefoil", [2, 6, 8, 4])):
        link = regina.Link.fromDT(code)
        cases.append((name, "diagram " + " ".join(map(str, code)), parse_polynomial(str(link.homflyLM())), 3))
    for name, link in (("Hopf link", regina.ExampleLink.hopf()), ("Whitehead link", regina.ExampleLink.whitehead()),
                       ("Borromean rings", regina.ExampleLink.borromean())):
        labels = " ".join(re.findall(r"-?\d+", str(link.pd())))
        line = "construct diagram-%s %d 0 2 pd %s" % (ARCH, KEY, labels)
        cases.append((name, line, parse_polynomial(str(link.homflyLM())), link.size()))
    # The ends of the range of LEVEL (points inside each edge of the drawing), knots and links.
    knots = [(name, link) for name, link in census_links() if link.size() in (3, 4, 7, 10)][::3][:6]
    for level in (2, 64):
        for name, link in knots:
            cases.append(("%s at level %d" % (name, level), "diagram refine %d;diagram %s" % (level, link.dt(False)),
                          parse_polynomial(str(link.homflyLM())), link.size()))
        for name, link in (("Whitehead link", regina.ExampleLink.whitehead()),
                           ("Borromean rings", regina.ExampleLink.borromean())):
            labels = " ".join(re.findall(r"-?\d+", str(link.pd())))
            line = "construct diagram-%s %d 0 %d pd %s" % (ARCH, KEY, level, labels)
            cases.append(("%s at level %d" % (name, level), line, parse_polynomial(str(link.homflyLM())), link.size()))

    script = ["verbose = 0"]
    for i, (name, line, _, crossings) in enumerate(cases):
        script += ["echo case %d" % i, line, "homfly",
                   'if xings >= %d then "echo crossings-ok" else "echo crossings-few"' % crossings,
                   'if mindist > 0 then "echo distance-ok" else "echo distance-zero"']
    with tempfile.TemporaryDirectory() as work:
        run = subprocess.run([quixoran, "-nographics"], input="\n".join(script) + "\n", capture_output=True,
                             text=True, cwd=work, timeout=240, env=dict(os.environ, HOME=work))
    chunks = re.split(r"case (\d+)\n", run.stdout)
    results = {int(chunks[k]): chunks[k + 1] for k in range(1, len(chunks) - 1, 2)}
    failures = 0
    for i, (name, line, expected, crossings) in enumerate(cases):
        text = results.get(i, "")
        lines = [l.replace("Quixoran> ", "").strip() for l in text.split("\n")]
        lines = [l for l in lines if l]
        poly_lines = [l for l in lines if "L" in l or "M" in l or re.fullmatch(r"-?\d+", l)]
        got = parse_polynomial(poly_lines[0]) if poly_lines else None
        problems = []
        if got != expected:
            problems.append("HOMFLY-PT %s, expected %s" % (poly_lines[:1], expected))
        if "crossings-ok" not in lines:
            problems.append("fewer than %d crossings" % crossings)
        if "distance-ok" not in lines:
            problems.append("segments touch")
        if problems:
            failures += 1
            print("FAIL %s (%s): %s\n  output: %s" % (name, line, "; ".join(problems), lines))
    failures += realisation_failures(sys.argv[2])
    print("%d cases and the DT codes to 6 crossings, %d failures" % (len(cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
