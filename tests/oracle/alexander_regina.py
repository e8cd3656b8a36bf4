#!/usr/bin/env python3
"""Determinants and Alexander values against Regina (the oracle only).

For each knot of the table to 9 crossings, the Alexander polynomial follows from Regina's
HOMFLY-PT: at L = i, M = i z it is the Conway polynomial, and Delta(t) = Conway(t^1/2 - t^-1/2).
`det` must print |Delta(-1)| and `alex -2` must print |Delta(-2)| of the polynomial normalised to
a non-zero constant term, for the program's own table file of the knot.

Run by regina-python:  alexander_regina.py QUIXORAN TABLES   (exit 77 = skipped: no Regina)
"""
import os, re, subprocess, sys, tempfile

try:
    import regina
except ImportError:
    print("regina-python is not available: skipped")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[0])))
from diagram_regina import parse_polynomial  # noqa: E402
from tables_regina import read_entries  # noqa: E402


def conway(homfly):
    """{power of z: coefficient} from {(power of L, power of M): c} at L = i, M = i z."""
    out = {}
    for (a, b), c in homfly.items():
        e = (a + b) % 4  # i^(a+b)
        assert e % 2 == 0, "a knot's HOMFLY-PT has real values at L = i, M = i z"
        out[b] = out.get(b, 0) + (c if e == 0 else -c)
    return {k: v for k, v in out.items() if v}


def alexander_value(conway_poly, k):
    # z^2 = t - 2 + 1/t, so Delta(t) = sum c_j (t - 2 + 1/t)^(j/2); times t^d (d the top half
    # power) it is a polynomial with non-zero constant term.
    d = max(j // 2 for j in conway_poly)
    total = 0
    for j, c in conway_poly.items():
        h = j // 2
        total += c * k ** (d - h) * (k - 1) ** (2 * h)
    return abs(total)


def main():
    quixoran, tables = sys.argv[1], sys.argv[2]
    entries = read_entries(tables)
    knots = [(i + 1, name, link) for i, (name, comps, link) in enumerate(entries[:85]) if comps == 1]
    script = ["verbose = 0"]
    for index, _, _ in knots:
        script += ["knot number %d" % index, "echo case %d" % index, "det", "echo minus two", "alex -2"]
    with tempfile.TemporaryDirectory() as work:
        run = subprocess.run([quixoran, "-nographics"], input="\n".join(script) + "\n", capture_output=True,
                             text=True, cwd=work, env=dict(os.environ, HOME=work), timeout=280)
    out = run.stdout.replace("Quixoran> ", "")
    chunks = re.split(r"^case (\d+)\n", out, flags=re.M)
    got = {int(chunks[k]): chunks[k + 1] for k in range(1, len(chunks) - 1, 2)}
    failures = 0
    for index, name, link in knots:
        c = conway(parse_polynomial(str(link.homflyLM())))
        want = (alexander_value(c, -1), alexander_value(c, -2))
        text = got.get(index, "")
        parts = text.split("minus two\n")
        def last_int(s):
            nums = [int(m) for m in re.findall(r"^\s*(-?\d+)", s, flags=re.M)]
            return nums[-1] if nums else None
        have = (last_int(parts[0]), last_int(parts[1]) if len(parts) > 1 else None)
        if have != want:
            failures += 1
            print("FAIL %s: det, alex -2 = %s, Regina says %s" % (name, have, want))
    print("%d knots checked, %d failures" % (len(knots), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
