#!/usr/bin/env python3
"""Random tangle-calculator strings: embedded curves of the knot type the string denotes.

Operation strings are drawn at random (seeded) from integer tangles, fractions and continued
fractions, the twists below a tangle (+ -), the quarter turn and the reflections (@ r x y), the two
mirrors (z Z), sums, products and vertical sums (# * &), closed by N or D. Each string is run by the
program alongside the same operations on Regina tangles (the oracle): the program's knot, written as
a VECT file, must have no two segments that share no bead closer than a small fraction of the tube
(strands that pass through each other make it 0), and the link of its generic projection must be
the closure of the Regina tangle (HOMFLY-PT for knots, which also fixes the chirality; the
component count and the Jones polynomial up to a power of t^1/2 for links, since the program's
component orientations are its own). The strings of the fault reports and a table of Conway
notations (rational, algebraic and polyhedral) with random rational and algebraic ones are checked
for the gap as well.

Run by regina-python:  tangle_strings_regina.py QUIXORAN   (exit 77 = skipped: no Regina)
"""
import math, os, random, subprocess, sys, tempfile

try:
    import regina
except ImportError:
    print("regina-python is not available: skipped")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[0])))
from tangle_regina import read_vect, link_of, min_gap  # noqa: E402

# The least gap allowed: a twentieth of the default bead spacing (0.6) and far below the tube's
# diameter; the calculator's own strands pass at 0.6 (|tgzlow|) or more.
MIN_GAP = 0.03
SEED = 94
RANDOM_STRINGS = 160
MAX_CROSSINGS = 15

# (setup line, operation string) of the fault reports; their knot type is checked as well.
REPORTED = [("", "(2/3)y+"), ("", "(-5/7)Z"), ("", "(3/5)1&"), ("", "(1,4,2)+"),
            ("tangle padding 1", "(2/3)+1#")]
# Conway notations whose knots are checked for the gap (the template oracle checks their types).
CONWAY = ["3", "2 2", "5", "3 2", "2 1 1 2", "4 1 2", "3 1 3", "2 3 1 1", "21,2", "3,3,2", "2,2,2",
          "(3,2)(2,2)", "22,3,2", "3,21,2", "2 1,2 1,2", ".2.2", ".2.20", ".2.20.2", ".21.20", ".21.2",
          ".2.2.2", "2:2:20", "20:20:20", "8*20", "8*1.1.20", "6*", "6**", "8*", "9*", "10*"]


def random_notation(rng):
    """A rational (digits) or algebraic (rational words joined by commas, grouped in brackets)
    Conway notation."""
    word = lambda: "".join(str(rng.randint(1, 4)) for _ in range(rng.randint(1, 3)))
    kind = rng.random()
    if kind < 0.3:
        return word() + word()
    if kind < 0.7:
        return ",".join(word() for _ in range(rng.randint(2, 3)))
    return "(%s)(%s)" % (",".join(word() for _ in range(2)), ",".join(word() for _ in range(2)))


def twist_below(t, sign):
    # A twist of the two bottom ends: turned a quarter counterclockwise they are the right ends.
    t.turn(-1)
    t.twist(sign)
    t.turn(1)


def apply_unary(op, t):
    if op in "+-":
        twist_below(t, -1 if op == "+" else 1)
    elif op == "@":
        t.turn(-1)
    elif op == "r":
        t.negate()
    elif op == "x":
        t.negate()
        t.turn(1)
    elif op == "y":
        t.negate()
        t.turn(-1)
    elif op in "zZ":
        t.changeAll()


def apply_binary(op, upper, lower):
    """lower becomes lower op upper (the calculator's order); False when Regina's add would
    join two vertical tangles into a closed loop."""
    a = regina.Tangle(upper)
    if op == "*":
        lower.negate()
    elif op == "&":
        a.turn(-1)
        lower.turn(-1)
    if a.type() == "|" and lower.type() == "|":
        return False
    lower.add(a)
    if op == "&":
        lower.turn(1)
    return True


def leaf(rng):
    kind = rng.random()
    if kind < 0.4:
        n = rng.randint(1, 4)
        return str(n), regina.Tangle(n)
    if kind < 0.5:
        n = rng.randint(1, 3)
        return "(-%d)" % n, regina.Tangle(-n)
    if kind < 0.85:
        while True:
            q = rng.randint(2, 7)
            p = rng.choice([-1, 1]) * rng.randint(1, 9)
            if math.gcd(p, q) == 1:
                return "(%d/%d)" % (p, q), regina.Tangle(p, q)
    terms = [rng.randint(1, 3) for _ in range(rng.randint(2, 3))]
    p, q = terms[-1], 1
    for t in reversed(terms[:-1]):
        p, q = t * p + q, p
    return "(%s)" % ",".join(map(str, terms)), regina.Tangle(p, q)


def random_string(rng):
    """An operation string and the Regina link it denotes."""
    ops, stack = "", []
    steps = rng.randint(2, 7)
    while steps > 0 or len(stack) != 1:
        steps -= 1
        choice = rng.random()
        if len(stack) >= 2 and (choice < 0.35 or steps <= 0):
            op = rng.choice("#*&")
            upper, lower = stack[-1], regina.Tangle(stack[-2])
            if apply_binary(op, upper, lower) and lower.size() <= MAX_CROSSINGS:
                stack[-2:] = [lower]
                ops += op
            continue
        if stack and (choice < 0.7 or len(stack) >= 3):
            op = rng.choice("+-@rxyzZ")
            t = regina.Tangle(stack[-1])
            apply_unary(op, t)
            if t.size() <= MAX_CROSSINGS:
                stack[-1] = t
                ops += op
            continue
        text, t = leaf(rng)
        if sum(s.size() for s in stack) + t.size() <= MAX_CROSSINGS:
            stack.append(t)
            ops += text
    t = stack[0]
    if rng.random() < 0.2:
        return ops + "D", t.denClosure()
    return ops, t.numClosure()


def expected_of(ops):
    """The Regina link of a reported string, read by the same rules as the random ones."""
    stack, k = [], 0
    while k < len(ops):
        c = ops[k]
        if c == "(":
            end = ops.index(")", k)
            body = ops[k + 1:end]
            if "/" in body:
                p, q = (int(x) for x in body.split("/"))
            elif "," in body:
                terms = [int(x) for x in body.split(",")]
                p, q = terms[-1], 1
                for t in reversed(terms[:-1]):
                    p, q = t * p + q, p
            else:
                p, q = int(body), 1
            stack.append(regina.Tangle(p, q))
            k = end + 1
            continue
        if c.isdigit():
            stack.append(regina.Tangle(int(c)))
        elif c in "#*&":
            lower = stack[-2]
            apply_binary(c, stack[-1], lower)
            stack.pop()
        else:
            apply_unary(c, stack[-1])
        k += 1
    return stack[0].numClosure()


def jones_shape(link):
    jones = link.jones()
    coeffs = [str(jones[e]) for e in range(jones.minExp(), jones.maxExp() + 1)]
    return coeffs if coeffs and int(coeffs[0]) > 0 else coeffs and [str(-int(c)) for c in coeffs]


def type_problem(comps, expected):
    if len(comps) != expected.countComponents():
        return "%d components, expected %d" % (len(comps), expected.countComponents())
    try:
        ours = link_of(comps)
    except ValueError as e:
        return str(e)
    if len(comps) == 1:
        if str(ours.homflyLM()) != str(expected.homflyLM()):
            return "HOMFLY-PT %s, expected %s" % (ours.homflyLM(), expected.homflyLM())
    elif jones_shape(ours) != jones_shape(expected):
        return "Jones polynomial %s, expected %s" % (ours.jones(), expected.jones())
    return None


def main():
    quixoran = os.path.abspath(sys.argv[1])
    rng = random.Random(SEED)
    cases = [(setup, ops, expected_of(ops)) for setup, ops in REPORTED]
    cases += [("", ops, link) for ops, link in (random_string(rng) for _ in range(RANDOM_STRINGS))]
    notations = ["conway " + n.replace(" ", "") for n in CONWAY]
    notations += ["conway " + random_notation(rng) for _ in range(40)]
    script = ["verbose = 0", "tgas = 0", "sformat = 19"]
    runs = [(setup, "tangle " + ops) for setup, ops, _ in cases] + [("", line) for line in notations]
    for k, (setup, line) in enumerate(runs):
        script += ["tangle clear", "tangle push"] + ([setup] if setup else [])
        script += [line, "about x 0.37", "about y 0.23", "save case%d.vect" % k,
                   "tangle pop", "tangle padding 0"]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN")}
        env.update({"HOME": work, "LC_ALL": "C"})
        env.pop("DISPLAY", None)
        run = subprocess.run([quixoran, "-nographics"], input="\n".join(script) + "\n", capture_output=True,
                             text=True, cwd=work, env=env, timeout=280)
        if "***" in run.stdout:
            print("messages:\n" + "\n".join(l for l in run.stdout.split("\n") if "***" in l))
            failures += 1
        for k, (setup, line) in enumerate(runs):
            name = (setup + "; " if setup else "") + line
            path = os.path.join(work, "case%d.vect" % k)
            if not os.path.exists(path):
                print("FAIL %s: no knot written" % name)
                failures += 1
                continue
            comps = read_vect(path)
            problems = []
            gap, where = min_gap(comps)
            if gap < MIN_GAP:
                problems.append("segments %s and %s are %.3g apart" % (where[0], where[1], gap))
            if k < len(cases):
                problem = type_problem(comps, cases[k][2])
                if problem:
                    problems.append(problem)
            if problems:
                failures += 1
                print("FAIL %s: %s" % (name, "; ".join(problems)))
    print("%d tangle strings and %d Conway notations, %d failures" % (len(cases), len(notations), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
