#!/usr/bin/env python3
"""Runs a .cases file against the real quixoran binary in no-graphics mode.

A case:
    === name
    @args -echo          extra command-line options (always after -nographics)
    @status 1            expected exit status (default 0)
    @raw                 compare the whole output (banner, prompts and exit text kept)
    @file NAME           copy tests/fixtures/NAME into the case's working folder first
    @pairs NAME N ...    write the integers to NAME in the case's folder, each as a little-endian
                         32-bit signed integer (a fraction-pair file: numerator, denominator, ...)
    @fifo NAME           make a named pipe NAME (no writer ever opens it) in the case's folder
    @fsize BYTES         the largest file the run may write (RLIMIT_FSIZE): a writer past its cap
                         is killed instead of filling the disk
    @env NAME=VALUE      extra environment variable (QX_TEST_CLOCK=1: the program's test clock, on which
                         a nap moves the clock on at once, for a case that needs time to pass)
    @sync                feed the input one line at a time, each once the program is done with the line
                         before and has drawn a frame since (for a program that works between lines):
                         after each line it is sent two echoes of a marker, one at a time, and the next
                         line waits for the second; the markers are left out of the output
    @pace SECONDS        feed the input one line every SECONDS, for the few cases that need time to pass
                         between lines (timed commands, a relaxation, a movie playing)
    @until TEXT          (an input line, under @sync) send nothing more until the program has printed
                         TEXT since the line before: what a timed command prints when it fires
    @display             run with the caller's DISPLAY and without -nographics (skipped when there
                         is no display)
    @count FILE TEXT     after the run, append the line "[FILE: N x TEXT]" to the output, N being
                         the number of lines of FILE (in the case's folder) equal to TEXT, or
                         "[FILE: missing]" when the run left no such file
    command lines fed on standard input
    ---
    expected standard output

Expected lines starting with "~ " are regular expressions for one whole line; a line "..." matches
any number of lines. Each case runs in a fresh working folder that is also HOME, with TZ=UTC and
LC_ALL=C, under a wall-clock limit.
"""
import os, re, shutil, struct, subprocess, sys, tempfile

PROMPT = "Quixoran> "
EXIT_TEXT = "\n\nExiting Quixoran\n\n"


def parse(path):
    cases, cur, part = [], None, None
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for line in f.read().split("\n"):
            if line.startswith("=== "):
                cur = {"name": line[4:].strip(), "args": [], "status": 0, "raw": False,
                       "files": [], "fifos": [], "pairs": [], "env": {}, "counts": [], "input": [], "expect": [], "display": False,
                       "pace": 0.0, "sync": False}
                cases.append(cur)
                part = "head"
                continue
            if cur is None:
                continue
            if part == "head" and line.startswith("@") and not line.startswith("@until "):
                key, _, val = line[1:].partition(" ")
                if key == "args":
                    cur["args"] += val.split()
                elif key == "status":
                    cur["status"] = int(val)
                elif key == "raw":
                    cur["raw"] = True
                elif key == "pace":
                    cur["pace"] = float(val)
                elif key == "sync":
                    cur["sync"] = True
                elif key == "display":
                    cur["display"] = True
                elif key == "file":
                    cur["files"].append(val.strip())
                elif key == "pairs":
                    fname, *nums = val.split()
                    cur["pairs"].append((fname, [int(x) for x in nums]))
                elif key == "count":
                    fname, _, text = val.partition(" ")
                    cur["counts"].append((fname, text))
                elif key == "fifo":
                    cur["fifos"].append(val.strip())
                elif key == "fsize":
                    cur["fsize"] = int(val)
                elif key == "env":
                    k, _, v = val.partition("=")
                    cur["env"][k] = v
                else:
                    raise SystemExit(f"{path}: unknown directive @{key}")
                continue
            if part in ("head", "input"):
                if line == "---":
                    part = "expect"
                else:
                    part = "input"
                    cur["input"].append(line)
            else:
                cur["expect"].append(line)
    for c in cases:
        while c["expect"] and c["expect"][-1] == "":
            c["expect"].pop()
    return cases


def normalise(out, raw):
    if raw:
        return out
    i = out.find(PROMPT)
    if i >= 0:
        out = out[i + len(PROMPT):]
    out = out.replace(PROMPT, "")
    if out.endswith(EXIT_TEXT):
        out = out[: -len(EXIT_TEXT)]
    return out


def matches(expect, got):
    # Simple backtracking matcher for "..." wildcards and "~ " regex lines.
    def m(i, j):
        if i == len(expect):
            return j == len(got)
        e = expect[i]
        if e == "...":
            return any(m(i + 1, k) for k in range(j, len(got) + 1))
        if j == len(got):
            return False
        if e.startswith("~ "):
            ok = re.fullmatch(e[2:], got[j]) is not None
        else:
            ok = e == got[j]
        return ok and m(i + 1, j + 1)
    return m(0, 0)


MARK_LINE = re.compile(rb"(?:Quixoran> )?qx-sync-\d+\n")


def run_paced(argv, lines, pace, cwd, env):
    """Feeds the lines one every `pace` seconds, or with pace None each once the program has
    echoed the markers sent after the line before (a generous time-out: a loaded machine is slow)."""
    import threading, time
    proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd,
                            env=env)
    out = {"out": b"", "err": b""}
    seen = threading.Condition()

    def drain(name, stream):
        while True:
            chunk = stream.read1(65536)
            with seen:
                if not chunk:
                    out[name + " done"] = True
                    seen.notify_all()
                    return
                out[name] += chunk
                seen.notify_all()

    readers = [threading.Thread(target=drain, args=(n, s)) for n, s in (("out", proc.stdout), ("err", proc.stderr))]
    for t in readers:
        t.start()
    marks = 0
    since = 0
    late = None
    try:
        for line in lines:
            if line.startswith("@until ") and pace is None:
                text = line[len("@until "):].encode("utf-8", "surrogateescape")
                with seen:
                    if not seen.wait_for(lambda: text in out["out"][since:] or "out done" in out, timeout=60):
                        late = f"`{line[len('@until '):]}' not printed within 60 s"
                        break
                continue
            if pace is not None:
                time.sleep(pace)
            with seen:
                since = len(out["out"])
            proc.stdin.write((line + "\n").encode("utf-8", "surrogateescape"))
            proc.stdin.flush()
            for _ in range(0 if pace is not None else 2):
                marks += 1
                mark = b"qx-sync-%d\n" % marks
                proc.stdin.write(b"echo " + mark)
                proc.stdin.flush()
                with seen:
                    if not seen.wait_for(lambda: mark in out["out"] or "out done" in out, timeout=60):
                        late = f"no echo of the marker after `{line}' within 60 s"
                if late:
                    break
            if late:
                break
        proc.stdin.close()
    except BrokenPipeError:
        pass
    try:
        proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
        raise
    for t in readers:
        t.join()
    done = subprocess.CompletedProcess(argv, proc.returncode, MARK_LINE.sub(b"", out["out"]), out["err"])
    done.late = late  # a wait that timed out fails the case, whatever the output
    return done


def run(binary, case, fixtures):
    work = tempfile.mkdtemp(prefix="qxcase-")
    try:
        for name in case["files"]:
            src = os.path.join(fixtures, name)
            dst = os.path.join(work, os.path.basename(name))
            if os.path.isdir(src):
                shutil.copytree(src, dst)
            else:
                shutil.copy(src, dst)
        for name in case["fifos"]:
            os.mkfifo(os.path.join(work, name))
        for name, nums in case["pairs"]:
            with open(os.path.join(work, name), "wb") as f:
                f.write(struct.pack("<%di" % len(nums), *nums))
        env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN")}
        # The sound libraries' runtime folder is the case's too: PulseAudio's client otherwise leaves
        # a pulse-* folder in TMPDIR.
        env.update({"HOME": work, "XDG_RUNTIME_DIR": work, "TZ": "UTC", "LC_ALL": "C"})
        display = os.environ.get("DISPLAY") if case["display"] else None
        env.pop("DISPLAY", None)
        if display:
            env["DISPLAY"] = display
            # The GL driver keeps allocations to process end; leak reports from it are not ours.
            env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        env.update(case["env"])
        data = "\n".join(case["input"]) + ("\n" if case["input"] else "")
        try:
            mode = [] if display else ["-nographics"]
            if case["pace"] > 0 or case["sync"]:
                p = run_paced([binary] + mode + case["args"], case["input"], None if case["sync"] else case["pace"],
                              work, env)
            else:
                fsize = case.get("fsize")

                def limits():
                    import resource
                    resource.setrlimit(resource.RLIMIT_FSIZE, (fsize, fsize))

                p = subprocess.run([binary] + mode + case["args"], input=data.encode("utf-8", "surrogateescape"),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=work, env=env, timeout=60,
                                   preexec_fn=limits if fsize else None)
        except subprocess.TimeoutExpired:
            return False, "timed out after 60 s"
        out = normalise(p.stdout.decode("utf-8", "surrogateescape"), case["raw"])
        got = out.split("\n")
        while got and got[-1] == "":
            got.pop()
        for fname, text in case["counts"]:
            path = os.path.join(work, fname)
            if not os.path.isfile(path):
                got.append(f"[{fname}: missing]")
                continue
            with open(path, encoding="utf-8", errors="surrogateescape") as f:
                n = sum(1 for line in f.read().split("\n") if line == text)
            got.append(f"[{fname}: {n} x {text}]")
        problems = []
        if getattr(p, "late", None):
            problems.append("gave up waiting: " + p.late)
        if p.returncode != case["status"]:
            problems.append(f"exit status {p.returncode}, expected {case['status']}")
        if not matches(case["expect"], got):
            problems.append("output differs\n--- expected\n" + "\n".join(case["expect"]) +
                            "\n--- got\n" + "\n".join(got))
        if problems and p.stderr:
            problems.append("--- stderr\n" + p.stderr.decode("utf-8", "replace")[-2000:])
        return not problems, "\n".join(problems)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    binary, path = sys.argv[1], sys.argv[2]
    fixtures = sys.argv[3] if len(sys.argv) > 3 else os.path.join(os.path.dirname(path), "..", "fixtures")
    only = sys.argv[4] if len(sys.argv) > 4 else None
    passed = failed = skipped = 0
    for case in parse(path):
        if only and only not in case["name"]:
            continue
        if case["display"] and not os.environ.get("DISPLAY"):
            skipped += 1
            continue
        ok, why = run(binary, case, fixtures)
        if ok:
            passed += 1
        else:
            failed += 1
            print(f"FAIL {case['name']}\n{why}\n")
    print(f"{os.path.basename(path)}: {passed} passed, {failed} failed, {skipped} skipped")
    sys.exit(1 if failed or not (passed or skipped) else 0)


if __name__ == "__main__":
    main()
