#!/usr/bin/env python3
"""Walks the command registry of the real binary ("cdinfo all") and checks the help pages in
home/basic/help/: every registration list has a page named after its first word, every page
belongs to a registered command, every page has its usage, one example and its related commands
(all registered words), the topic list names every command once, and every example runs.

A page:
    Usage: WORD FORM ...
           WORD OTHER FORM ...      (further forms, indented)
    what the command does, in a few lines
    Example: COMMAND LINE              (run headless with -nographics)
    Example (window): COMMAND LINE     (needs the view window: run under the display, if any)
    See also: WORD, WORD, ...

An example runs in a fresh folder with -duc, so that its first "!" message ends the program with
status 1022, after `seed` with a fixed number: the program seeds its generator from the clock, and
examples of random-acting commands (Fun, mangle, random ...) would take another path in each run. It
passes when the program reaches the marker echoed after it, exits with 0 and
prints none of the refusals the program prints as plain text ("Zero size.", "Memory not
allocated.", a usage text, an unknown option ...: the list below).

A topic page (a word a user may look for that is no command, such as pd) begins with
"Topic: WORD ..." in place of the usage line and is not a command word; the rest is as above.

usage: check_help_pages.py QUIXORAN_BINARY HELP_FOLDER [WORD ...]   (words: check only these examples)
"""
import concurrent.futures, os, re, subprocess, sys, tempfile

MARK = "@@example-done@@"
SEED = "seed 20261228"
# The refusals the program prints as plain text rather than as "!" messages (which end an example
# run with -duc): the reporter's plain messages and the handlers' own printed complaints and usage
# texts.
PLAIN_REFUSALS = [
    "Zero size.", "Memory not allocated.", "Mirvel!", "not supported in this version", "not implemented",
    "Not implemented", "Not available", "unknown option", "Unknown option", "unknown usage", "unknown keyword",
    "unknown parameter", "Unknown parameter", "unknown curve type", "unknown relational operator",
    "unknown material", "unrecognized option", "incorrect number of arguments", "Incorrect number of arguments",
    "wrong number of arguments", "incorrect us", "improper usage", "inappropriate us", "bad usage",
    "ridiculous usage", "needs more arguments", "needs more parameters", "needs an argument", "needs three labels",
    "Needs four labels", "needs the Conway notation", "Missing a parameter", "needs at least two parameters",
    "must have two components", "must be in graphics mode", "must be a proper link", "only settable in graphics",
    "not defined for open-ended knots", "doesn't work for open components", "not expecting any closed",
    "Improper values.", "Bad value for parameter.", "bad value (should be", "value should be non-zero",
    "No tangles on tangle stack.", "o patches to output", "nothing to align", "nothing to pop", "no axes saved",
    "no crossing with that ID", "eq class has no knots", "can't open", "couldn't open",
    "can't find", "not found\n", "Can't get memory", "can't get memory", "couldn't get memory",
    "Can't allocate memory", "Number too large.", "Too many components!", "too many components",
    "Something terrible", "error!!!", "obsolete form", "obsolete, use something like", "not a PBM", "is too short",
    "choose from", "can't do that!", "index must be in the range", "Can't find any new paths",
    "Not allowing join", "not enough room", "buffer size too small", "Texture name too long.",
    "This command only works for", "endpoints in same pot", "no such uniform", "no portal named",
    "start and stop should be same sign", "needs some parameters", "no timer named", "unknown material component",
    "Nothing to twist spin check",
]
PLAIN_REFUSAL = re.compile("|".join(re.escape(r) for r in PLAIN_REFUSALS))
USAGE_TEXT = re.compile(r"^(Quixoran> )*\s*(\*\*\* )?[Uu]sage:")
TOPICS = "topics.txt"


def registry(binary):
    with tempfile.TemporaryDirectory() as d:
        out = subprocess.run([binary, "-nographics"], input="cdinfo all\n", capture_output=True, text=True,
                             cwd=d, env=dict(os.environ, HOME=d), timeout=60).stdout
    lists = set()
    for line in out.split("\n"):
        line = line.replace("Quixoran> ", "")
        m = re.match(r"^(\S+) \d+ (\S+)$", line)
        if m:
            lists.add(m.group(2))
    return sorted(lists)


def parse_page(text):
    lines = text.rstrip("\n").split("\n")
    examples = [(m.group(1) is not None, m.group(2).strip()) for m in
                (re.match(r"^Example( \(window\))?: (.*)$", l) for l in lines) if m]
    related = [l[len("See also:"):] for l in lines if l.startswith("See also:")]
    return lines, examples, related


def parse_topics(text):
    topics, current = {}, None
    for line in text.split("\n"):
        m = re.match(r"^([A-Z0-9][A-Za-z0-9 ,-]*):\s*(.*)$", line)
        if m and not line.startswith(" "):
            current = m.group(1)
            topics[current] = m.group(2).split()
        elif line.startswith("  ") and current:
            topics[current] += line.split()
        elif not line.strip():
            current = None
    return topics


def run_example(binary, line, window):
    with tempfile.TemporaryDirectory() as d:
        env = dict(os.environ, HOME=d, TZ="UTC", LC_ALL="C")
        if window:
            # The GL driver keeps its allocations to the process end; those are not leaks of ours.
            env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        args = [binary, "-duc"] + (["-stdin", "-nomonitor"] if window else ["-nographics"])
        try:
            p = subprocess.run(args, input=SEED + "\n" + line + "\necho " + MARK + "\nexit\n", capture_output=True, text=True,
                               cwd=d, env=env, timeout=120, errors="replace")
        except subprocess.TimeoutExpired:
            return "did not finish within 120 s"
    asks_help = re.search(r"(^|;)\s*help\b| \?\s*($|;)", line) is not None
    # A help request prints the page, whose words may name the refusals it describes.
    complaints = [] if asks_help else [l.strip() for l in (p.stdout + "\n").split("\n")
                                       if PLAIN_REFUSAL.search(l + "\n") or USAGE_TEXT.match(l)]
    if p.returncode == 0 and MARK in p.stdout and not complaints:
        return None
    if p.returncode == 0 and MARK in p.stdout:
        return "it complains: " + " | ".join(complaints[:2])
    err = (p.stderr.strip().split("\n") or [""])[-3:]
    return "status %d: %s" % (p.returncode, " | ".join(e.strip() for e in err if e.strip()))


def main():
    binary, folder, only = os.path.abspath(sys.argv[1]), sys.argv[2], set(sys.argv[3:])
    failures = []
    lists = registry(binary)
    if len(lists) < 100:
        print("FAIL: the registry listing has only %d entries" % len(lists))
        return 1
    words = {w for l in lists for w in l.split(",")}
    first = {l.split(",")[0] for l in lists}
    pages = {f[:-4] for f in os.listdir(folder) if f.endswith(".txt") and f != TOPICS}

    missing = sorted(first - pages)
    if missing:
        failures.append("commands without a help page (write home/basic/help/WORD.txt for each): " + " ".join(missing))
    topic_pages = set()
    for name in sorted(pages - first):
        with open(os.path.join(folder, name + ".txt"), encoding="ascii", errors="replace") as f:
            if f.readline().startswith("Topic: %s " % name) and name not in words:
                topic_pages.add(name)
    stale = sorted(pages - first - topic_pages)
    if stale:
        failures.append("help pages of no registered command (first word of a synonym list): " + " ".join(stale))

    examples = []
    for name in sorted((pages & first) | topic_pages):
        with open(os.path.join(folder, name + ".txt"), encoding="ascii", errors="replace") as f:
            text = f.read()
        lines, ex, related = parse_page(text)
        problems = []
        if not lines[0].startswith("Topic: " if name in topic_pages else "Usage: "):
            problems.append("the first line is not \"Usage: ...\" (or \"Topic: ...\" for a topic page)")
        if len(ex) != 1:
            problems.append("%d example lines (want one)" % len(ex))
        if len(related) != 1:
            problems.append("%d \"See also:\" lines (want one)" % len(related))
        else:
            unknown = [w for w in re.split(r"[,\s]+", related[0]) if w and w not in words]
            if unknown:
                problems.append("related words that are no command: " + " ".join(unknown))
        wide = [i + 1 for i, l in enumerate(lines) if len(l) > 100 or any(ord(c) < 32 or ord(c) > 126 for c in l)]
        if wide:
            problems.append("lines over 100 characters or with tabs or non-ASCII bytes: %s" % wide)
        if problems:
            failures.append("help/%s.txt: %s" % (name, "; ".join(problems)))
        examples += [(name, w, l) for w, l in ex]

    topic_path = os.path.join(folder, TOPICS)
    if not os.path.exists(topic_path):
        failures.append("no topic list help/" + TOPICS)
    else:
        with open(topic_path, encoding="ascii") as f:
            topics = parse_topics(f.read())
        listed = [w for ws in topics.values() for w in ws]
        twice = sorted({w for w in listed if listed.count(w) > 1})
        absent = sorted(first - set(listed))
        extra = sorted(set(listed) - first)
        if absent:
            failures.append("commands in no topic of help/%s: %s" % (TOPICS, " ".join(absent)))
        if extra:
            failures.append("words in help/%s that are no command's first word: %s" % (TOPICS, " ".join(extra)))
        if twice:
            failures.append("words in more than one topic: " + " ".join(twice))

    display = bool(os.environ.get("DISPLAY"))
    runs = [(n, w, l) for n, w, l in examples if (not only or n in only) and (display or not w)]
    skipped = sorted(n for n, w, l in examples if w and not display and (not only or n in only))
    if skipped:
        print("no display: window examples not run: " + " ".join(skipped))
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        results = list(pool.map(lambda r: (r[0], r[2], run_example(binary, r[2], r[1])), runs))
    broken = [(n, l, e) for n, l, e in results if e]
    for n, l, e in broken:
        failures.append("help/%s.txt: the example `%s' fails: %s" % (n, l, e))
    if broken:
        failures.append("commands whose example fails: " + " ".join(sorted({n for n, _, _ in broken})))

    for f in failures:
        print("FAIL:", f)
    print("%d commands, %d pages, %d examples run, %d failures" % (len(lists), len(pages), len(runs), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
