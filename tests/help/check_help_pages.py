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
prints no complaint of the kind some commands print without "!" (an unknown option or keyword, a
wrong use).

usage: check_help_pages.py QUIXORAN_BINARY HELP_FOLDER [WORD ...]   (words: check only these examples)
"""
import concurrent.futures, os, re, subprocess, sys, tempfile

MARK = "@@example-done@@"
SEED = "seed 20261228"
# Complaints that some commands print as plain text rather than report as "!" messages.
PLAIN_COMPLAINT = re.compile(r"unknown (option|keyword|parameter)|unrecognized option|incorrect us|bad usage|"
                             r"wrong number of arguments|improper usage|inappropriate us", re.I)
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
    complaints = [l.strip() for l in p.stdout.split("\n") if PLAIN_COMPLAINT.search(l)]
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
    stale = sorted(pages - first)
    if stale:
        failures.append("help pages of no registered command (first word of a synonym list): " + " ".join(stale))

    examples = []
    for name in sorted(pages & first):
        with open(os.path.join(folder, name + ".txt"), encoding="ascii", errors="replace") as f:
            text = f.read()
        lines, ex, related = parse_page(text)
        problems = []
        if not lines[0].startswith("Usage: "):
            problems.append("the first line is not \"Usage: ...\"")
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
