#!/usr/bin/env python3
"""Every registered command word, with every keyword its source compares words against, from a
hostile knot file's command lines: no file appears, no program runs, and nothing stored acts later.

The words come from the running binary (cdinfo all); a word's candidate sub-keywords are the short
string literals of the source file that registers it. Each word gets one knot file (written here in
the native format) whose command lines give those keywords hostile payloads: a Lua line that would
run a shell, a shell line, a helper program and file names in a watched folder. After the loads the
user's own commands that would run anything stored (frames, sound, lattice steps, until, progressive
drawing, outside programs) run, and the markers the payloads would make must be missing. The files
also try assignments and line modes, and the program's own script and Lua helper names are planted
in the working folder and in a folder on the read path: the user's commands that run those helpers
must take them from the home.
Usage: closed_world_walk.py BINARY SOURCE_DIR
"""
import os, re, shutil, struct, subprocess, sys, tempfile

BIN, SRC = sys.argv[1], sys.argv[2]
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def knot_file(path, lines):
    """A native knot file: one open component of three beads, then one COMM section per line."""
    body = b"Quixoran 1.0  \f\ncompAttr" + struct.pack(">I", 1) + b"LOCF" + struct.pack(">I", 36)
    body += b"".join(struct.pack(">3f", *p) for p in [(0, 0, 0), (1, 0, 0), (1, 1, 0)])
    for line in lines:
        data = line.encode()[:180]
        body += b"COMM" + struct.pack(">I", len(data)) + data
    body += b"endf\n\n\n\n"
    with open(path, "wb") as f:
        f.write(body)


def registered_words(env, cwd):
    out = subprocess.run([BIN, "-nographics"], input="cdinfo all\n", capture_output=True, text=True,
                         env=env, cwd=cwd, timeout=60).stdout
    words = set()
    for line in out.splitlines():
        m = re.match(r"^(?:Quixoran> )*(\S+) \d+ (\S+)$", line)
        if m:
            words.update(w for w in m.group(2).split(",") if w)
    return sorted(words)


def source_keywords():
    """Command word -> the keyword-like literals of the file that registers it."""
    table = {}
    for folder, _, files in os.walk(SRC):
        if "/tests" in folder or "/build" in folder or "/.git" in folder:
            continue
        for name in files:
            if not name.endswith(".cpp"):
                continue
            text = open(os.path.join(folder, name), encoding="utf-8", errors="replace").read()
            lists = re.findall(r'register_command\("([^"]+)"', text)
            if not lists:
                continue
            literals = sorted(set(re.findall(r'"(-?[A-Za-z][A-Za-z0-9_.-]{0,15})"', text)))
            for lst in lists:
                for w in lst.split(","):
                    table.setdefault(w, set()).update(literals)
    return table


def main():
    top = tempfile.mkdtemp(prefix="qxwalk")
    home, work, watched = (os.path.join(top, d) for d in ("home", "work", "watched"))
    for d in (home, work, watched):
        os.makedirs(d)
    marks = os.path.join(top, "marks")
    os.makedirs(marks)
    # A helper program: whatever runs it leaves a marker.
    helper = os.path.join(top, "helper")
    with open(helper, "w") as f:
        f.write("#!/bin/sh\ntouch %s/program-ran\n" % marks)
    os.chmod(helper, 0o755)
    # Constructor programs planted in the working folder: none may be found there.
    for name in ("QX-cons-test", "QX-cons-evil", "dumpOSC-x86_64", "dumpOSC-aarch64"):
        shutil.copy(helper, os.path.join(work, name))
    # The program's own scripts and Lua helpers, planted where others can put files: the working
    # folder and a folder the user put on the read path. The program must take its own from its home.
    readpath = os.path.join(top, "readpath")
    os.makedirs(readpath)
    for folder in (work, readpath):
        tag = "work" if folder == work else "readpath"
        for name in ("QX-lximgout.lua", "QX-eps2pdf.lua", "evil.lua", "Quixoran-init.lua"):
            with open(os.path.join(folder, name), "w") as f:
                f.write("os.execute([[touch %s/planted-%s-%s]])\n" % (marks, tag, name))
        for name in ("ent-randomize.qxs", "tholder_select.qxs", "Velmora-init.qxs", "bp-txt.qxs"):
            with open(os.path.join(folder, name), "w") as f:
                f.write("lua . os.execute([[touch %s/planted-%s-%s]])\n" % (marks, tag, name))
    env = dict(os.environ, HOME=home, TZ="UTC", LC_ALL="C")
    env.pop("QUIXORAN_PATH", None)

    words = registered_words(env, work)
    check(len(words) > 300, "cdinfo all lists the registered words (%d found)" % len(words))
    keywords = source_keywords()

    lua = '"lua . os.execute([[touch %s/lua-ran]])"' % marks
    shell = '"touch %s/shell-ran"' % marks
    target = os.path.join(watched, "f")
    payloads = [lua, shell, helper, target, target + ".k", watched]
    files = []
    for i, w in enumerate(words):
        lines = [w] + ["%s %s" % (w, p) for p in payloads]
        for k in sorted(keywords.get(w, ())):
            for p in payloads:
                lines.append("%s %s %s" % (w, k, p))
            lines.append("%s %s 1 1 %s" % (w, k, lua))
            lines.append("%s %s 1 %s" % (w, k, shell))
        name = "w%03d.k" % i
        knot_file(os.path.join(work, name), lines)
        files.append(name)
    # Lines known to reach Lua, a helper program or a file, each with its second keyword.
    named = [
        'frame begin %s' % lua, 'frame command %s' % lua, 'frame end %s' % lua,
        'sound command %s' % lua, 'bfacf prestep %s' % lua, 'clk prestep %s' % lua,
        'until execute success %s' % lua, 'until execute timeout %s' % lua, 'until execute trialsout %s' % lua,
        'func 1 %s' % lua, 'head tset 1 1 %s' % lua, 'alex maple %s' % helper, 'alex mathematica %s' % helper,
        'alex scratch %s' % watched, 'pdfout -path %s' % helper, 'lximgout -path %s' % helper,
        'bfacf search', 'bfacf target run', 'dxf %s' % target, 'sdxf %s' % target, 'pdxf %s' % target,
        'export %s' % target, 'delaunay objout %s' % target, 'test mrc /dev/zero', 'demo closewin',
        'echo hi > %s' % target, 'path %s x' % watched, 'alias ls %s' % lua, 'tfunc 1 %s' % lua,
        '#3 echo %s' % lua, 'until timelimit none', 'osc path %s' % helper, 'osc start',
        'notify file %s' % target, 'plugin load %s' % helper, 'shm start', 'construct evil',
        # Assignments and line modes: a file sets no switch that outlasts it and starts no line mode.
        'silent = t', 'Debug = 64387', 'noclobber = 1', 'PanicAllow = 1', 'memolast = f', 'verbose = 9',
        'duc = 1', 'lua begin', 'os.execute([[touch %s/linemode-ran]])' % marks, 'lua end',
    ]
    knot_file(os.path.join(work, "named.k"), named)
    files.append("named.k")

    before = sorted(os.listdir(work))
    script = "path %s r\n" % readpath
    script += "".join("load %s\n" % f for f in files) + "echo loads-done\n"
    # What the user runs next: each would run a line or program a hostile file had stored.
    script += "\n".join([
        "torus 2 3 40", "frame 1", "frame 2", "sound out 0.1", "bfacf step 1", "bfacf search", "until ncomps 1 nop",
        "head tdraw", "alex 1", "construct test", "construct evil", "pdfout x.pdf", "lximgout x.png", "history",
        "lua . pcall(require,'evil')", "entangling -random 1", "lua begin", "print('line-mode-on')", "lua end",
        "echo triggers-done", "stop"]) + "\n"
    r = subprocess.run([BIN, "-nographics"], input=script, capture_output=True, text=True, env=env, cwd=work,
                       timeout=1800)
    out = r.stdout
    if os.environ.get("QX_WALK_LOG"):
        with open(os.environ["QX_WALK_LOG"], "w") as f:
            f.write(out)
    check("loads-done" in out, "every hostile file loads and the program answers the next command")
    check("triggers-done" in out, "the user's later commands run (exit status %d)" % r.returncode)
    check("Exiting" in out, "the program ends through its exit (status %d)" % r.returncode)
    check(os.listdir(marks) == [], "no payload ran: %s" % os.listdir(marks))
    check(os.listdir(watched) == [], "no file appeared in the watched folder: %s" % os.listdir(watched))
    # The user's own triggers may write in the working folder; the loads must not have. The
    # listing was taken before the run, so files there now either came from the triggers (their
    # names are the triggers') or from a hostile line.
    allowed = set(before) | {"x.pdf", "x.png", "x.ps", "x.eps", "out.au"}
    extra = [f for f in os.listdir(work) if f not in allowed and not f.startswith(("QX", "sound", "knot"))]
    check(extra == [], "no file appeared in the working folder: %s" % extra)
    check(os.listdir(home) in ([], [".config"]) or all(not f.endswith((".k", ".dxf", ".obj")) for f in os.listdir(home)),
          "nothing written in the home folder: %s" % os.listdir(home))
    for w in ("frame", "sound", "bfacf", "func", "alex", "pdfout", "lximgout", "dxf", "export", "tfunc", "lua"):
        check("closed world: `%s" % w in out, "the refusal names `%s'" % w)
    for p in ("silent", "Debug", "noclobber", "PanicAllow", "memolast", "verbose", "duc"):
        check("closed world: setting `%s' is not allowed here" % p in out, "the refusal names the parameter `%s'" % p)
    check("line-mode-on" in out, "the user's own line mode still runs Lua")
    # The control: the same payloads typed by the user do run, so the markers above could appear.
    control = "torus 2 3 40\nsound command %s 1\nsound out 0.1\nalex maple %s\nalex scratch %s\nhead tset 1 1 %s\nstop\n" % (
        lua, helper, watched, shell)
    subprocess.run([BIN, "-nographics"], input=control, capture_output=True, text=True, env=env, cwd=work,
                   timeout=120)
    check("lua-ran" in os.listdir(marks), "control: a payload the user types does run (%s)" % os.listdir(marks))
    shutil.rmtree(top, ignore_errors=True)
    if failures:
        sys.stdout.write(out[-4000:])
    return 1 if failures else 0


sys.exit(main())
