#!/usr/bin/env python3
"""Every numeric argument of every command, swept through the values that break programs: each usage
form of each help page has each of its argument places filled in turn with 0, -1, 2147483647,
4294967296, nan, inf, a word and an empty word (the other places 1), and the line runs after a knot,
a link or an empty knot (taken in turn, so every command meets all three). One part of the lines
runs in one program without windows; after every line the program must answer within its time, a
refusal must have its text (no empty " *** " line), the knot must hold no NaN or infinity, and a
knot emptied or collapsed onto one point must have been told of; no file in the working folder may pass the file-size cap (set as
the process's limit too, so a runaway writer dies instead of filling the disk).

usage: argument_sweep.py QUIXORAN_BINARY HOME_FOLDER PART PARTS
"""
import os, re, resource, select, shutil, subprocess, sys, tempfile, time

VALUES = ["0", "-1", "2147483647", "-2147483648", "4294967296", "nan", "inf", "text", '""']
STATES = [("a knot", "torus 2 3"), ("a link", "torus 2 4"), ("an empty knot", "delete all")]
# The words whose job is to end the program, to wait as long as asked, to stop or redirect the
# reading or the output, or to start outside programs: each would end or blind the sweep.
SKIPPED = {
    "exit", "quit", "stop", "panic", "panick",                          # the exit routine
    "nap", "sleep", "wait", "pause", "until", "repeat", "every",        # waiting as long as asked
    "silent", "supersilent", "record", "log", "transcript", "echoto",   # output redirected
    "system", "sh", "shell", "run", "exec", "osc", "twin", "shm",       # outside programs
}
LINE_SECONDS = 20.0           # the longest one line may take (under the sanitizers)
FILE_CAP = 256 * 1024 * 1024  # no file the sweep's lines write may be larger


def usage_forms(word, text):
    """The usage forms of one help page, each a list of tokens starting with the command word."""
    forms = []
    for line in text.splitlines():
        if not line.startswith("Usage:"):
            continue
        for part in line[len("Usage:"):].split(" | "):
            tokens = part.replace("[", " ").replace("]", " ").split()
            if not tokens or "..." in tokens:
                continue
            if tokens[0] != word:
                tokens = [word] + tokens
            forms.append([t.split("|")[0] for t in tokens])
    return forms


def is_place(token):
    return bool(re.fullmatch(r"[A-Z][A-Z0-9_]*(\.\.\.)?", token))


def sweep_lines(help_folder):
    lines = []
    for name in sorted(os.listdir(help_folder)):
        word = name[:-4]
        if not name.endswith(".txt") or word in SKIPPED or not re.fullmatch(r"[A-Za-z0-9]+", word):
            continue
        with open(os.path.join(help_folder, name), errors="replace") as f:
            forms = usage_forms(word, f.read())
        seen = set()
        for tokens in forms:
            places = [i for i, t in enumerate(tokens) if is_place(t)]
            for i in places:
                for v in VALUES:
                    line = " ".join(v if k == i else ("1" if k in places else t) for k, t in enumerate(tokens))
                    if line not in seen:
                        seen.add(line)
                        lines.append(line)
    return lines


def knot_state(text):
    """The words of the last `info s' line: components, beads, ..., the box from word 5 to word 10."""
    found = [l.replace("Quixoran> ", "").split() for l in text.splitlines()
             if re.match(r"^(Quixoran> )*\d+ \d+ ", l)]
    return found[-1] if found else None


def run_part(binary, lines, states):
    work = tempfile.mkdtemp(prefix="qx_sweep_")
    env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN") and k != "DISPLAY"}
    env.update({"HOME": work, "TZ": "UTC", "LC_ALL": "C", "BROWSER": "true"})

    def limits():
        resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_CAP, FILE_CAP))

    p = subprocess.Popen([binary, "-nographics"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, cwd=work, env=env, preexec_fn=limits)
    problems, buffer = [], b""

    def read_until(marker):
        nonlocal buffer
        deadline = time.monotonic() + LINE_SECONDS
        while marker not in buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([p.stdout], [], [], left)[0]:
                return None
            chunk = os.read(p.stdout.fileno(), 65536)
            if not chunk:
                return None
            buffer += chunk
        text, buffer = buffer.split(marker, 1)
        return text.decode("utf-8", "replace")

    def send(text):
        try:
            p.stdin.write(text.encode())
            p.stdin.flush()
            return True
        except BrokenPipeError:
            return False

    try:
        for k, line in enumerate(lines):
            state_name, setup = states[k % len(states)]
            where = f"`{line}' after {state_name}"
            if not send(f"{setup}\ninfo s\necho @@B{k}\n{line}\necho @@L{k}\ninfo s\necho @@E{k}\n"):
                problems.append(f"{where}: the program ended"); break
            before = read_until(f"@@B{k}".encode())
            said = read_until(f"@@L{k}".encode())
            after = read_until(f"@@E{k}".encode())
            if before is None or said is None or after is None:
                problems.append(f"{where}: no answer within {LINE_SECONDS:.0f} s (or the program ended)"); break
            b, a = knot_state(before), knot_state(after)
            said_lines = [l for l in said.replace("Quixoran> ", "").splitlines() if l.strip() and "@@" not in l]
            if any(re.fullmatch(r"\s*\*\*\*\s*", l) for l in said_lines):
                problems.append(f"{where}: a message without its text")
            if a and any(w in ("nan", "-nan", "inf", "-inf") for w in a):
                problems.append(f"{where}: numbers out of range in the knot: {' '.join(a)}")
            # A silent success may move the knot; silently emptying it or putting it on one point is
            # the fault (bead count 0 from some, or a box of no size in every direction).
            if b and a and b != a and not said_lines:
                emptied = int(b[1]) > 0 and int(a[1]) == 0
                collapsed = int(a[1]) > 1 and all(a[k] == a[k + 1] for k in (5, 7, 9)) and b[5:11] != a[5:11]
                if emptied or collapsed:
                    problems.append(f"{where}: the knot was {'emptied' if emptied else 'collapsed'} without a word")
        send("echo @@DONE\n")
        if read_until(b"@@DONE") is None and not problems:
            problems.append("the program did not answer after the last line")
        p.stdin.close()
        p.wait(timeout=60)
    except (subprocess.TimeoutExpired, OSError) as e:
        problems.append(f"the program did not end: {e}")
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
        if p.returncode not in (0, None) and not problems:
            problems.append(f"exit status {p.returncode}")
        for root, _, files in os.walk(work):
            for f in files:
                size = os.path.getsize(os.path.join(root, f))
                if size >= FILE_CAP:
                    problems.append(f"file {f} reached the cap ({size} bytes)")
        shutil.rmtree(work, ignore_errors=True)
    return problems


def main():
    binary, home, part, parts = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    lines = sweep_lines(os.path.join(home, "basic", "help"))
    if len(lines) < 2000:
        print(f"FAIL: the help pages gave only {len(lines)} lines")
        return 1
    mine = lines[part::parts]
    # Each part walks the states from a different start, so every line meets its state by its index.
    problems = run_part(binary, mine, STATES[part % 3:] + STATES[:part % 3])
    for pr in problems:
        print("FAIL:", pr)
    if problems:
        return 1
    print(f"ok: part {part} of {parts}: {len(mine)} of {len(lines)} lines")
    return 0


if __name__ == "__main__":
    sys.exit(main())
