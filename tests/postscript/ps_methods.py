#!/usr/bin/env python3
"""The bead-and-cylinder pages, the older scratch-file method and pdfout, checked with outside
readers: ghostscript runs every page (-dSAFER, nullpage, exit 0) and draws inside its
%%BoundingBox; fragment counts follow from the bead positions by independent arithmetic (a
segment of visible length L' is cut into 2^k stretches, k the least with L'/2^k < pssdl, one
capped); the Zpos keys of pszinfo never decrease; both methods give a patch knot on a letter page
the same psScale; the scratch files are gone after every output, whatever the host name holds;
pdfout's PDF (ps2pdf) passes qpdf --check and pdfinfo shows one page of the EPS box's size.

Usage: ps_methods.py QUIXORAN_BINARY   (exits 77, skipped, without gs)
"""
import math, os, re, shutil, subprocess, sys, tempfile, time

GS = shutil.which("gs")
if not GS:
    print("gs missing: skipped")
    sys.exit(77)
PS2PDF, QPDF, PDFINFO = shutil.which("ps2pdf"), shutil.which("qpdf"), shutil.which("pdfinfo")

BINARY = sys.argv[1]
failures = []


def environment(work, extra=None):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN")}
    env.update({"HOME": work, "TZ": "UTC", "LC_ALL": "C", "TMPDIR": os.path.join(work, "tmp")})
    os.makedirs(env["TMPDIR"], exist_ok=True)
    env.pop("DISPLAY", None)
    env.update(extra or {})
    return env


def run(lines, work, args=(), extra=None):
    p = subprocess.run([BINARY, "-nographics", *args], input="\n".join(lines + ["stop"]) + "\n",
                       capture_output=True, text=True, cwd=work, env=environment(work, extra), timeout=120)
    if p.returncode != 0:
        failures.append(f"exit status {p.returncode} for {lines}: {p.stderr[-300:]}")
    if "runtime error" in p.stderr or "Sanitizer" in p.stderr:
        failures.append(f"sanitizer report for {lines}: {p.stderr[-500:]}")
    return p.stdout


def header_box(text):
    m = re.search(r"^%%BoundingBox: (-?\d+) (-?\d+) (-?\d+) (-?\d+)$", text, re.M)
    return [int(v) for v in m.groups()] if m else None


def gs(args, path):
    return subprocess.run([GS, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE"] + args + [path], capture_output=True,
                          text=True, timeout=120)


def check_page(name, path, slack=1.5):
    """gs runs the page without an error and draws inside its bounding box; returns the text."""
    if not os.path.exists(path):
        failures.append(f"{name}: no file {path}")
        return ""
    text = open(path, encoding="latin-1").read()
    box = header_box(text)
    if not box:
        failures.append(f"{name}: no %%BoundingBox")
        return text
    p = gs(["-sDEVICE=nullpage"], path)
    if p.returncode != 0 or "Error" in p.stdout + p.stderr:
        failures.append(f"{name}: gs failed ({p.returncode}): {(p.stdout + p.stderr)[:300]}")
        return text
    p = gs(["-sDEVICE=bbox"], path)
    m = re.search(r"%%HiResBoundingBox: (\S+) (\S+) (\S+) (\S+)", p.stderr)
    if not m:
        failures.append(f"{name}: gs drew nothing: {p.stderr[:200]}")
        return text
    drawn = [float(v) for v in m.groups()]
    if (drawn[0] < box[0] - slack or drawn[1] < box[1] - slack or drawn[2] > box[2] + slack
            or drawn[3] > box[3] + slack):
        failures.append(f"{name}: drawn extent {drawn} outside the bounding box {box}")
    return text


def zpos_keys(text):
    return [float(v) for v in re.findall(r" % Zpos (\S+)$", text, re.M)]


def check_zpos(name, text):
    keys = zpos_keys(text)
    if not keys:
        failures.append(f"{name}: no Zpos keys")
    elif any(b < a for a, b in zip(keys, keys[1:])):
        failures.append(f"{name}: Zpos keys decrease")


# ---- the bead-and-cylinder counts ----

def stretches(visible, limit):
    k = 0
    while visible / 2 ** k >= limit:
        k += 1
    return 2 ** k


def bead_cylinder_counts(work):
    # Component 0 closed (four beads), component 1 open (three beads): exact positions.
    comp0 = [(0, 0, 0), (1, 0, 0), (1, 2, 0), (0, 2, 0.3)]
    comp1 = [(3, 0, 1), (3, 0.05, 1), (3, 1.5, 2)]
    build = [f"addbead {x} {y} {z}" for x, y, z in comp0] + ["addbead newcomp"] + \
            [f"addbead {x} {y} {z}" for x, y, z in comp1] + ["close 0"]
    segments = [(comp0[i], comp0[(i + 1) % 4]) for i in range(4)] + [(comp1[0], comp1[1]), (comp1[1], comp1[2])]
    rows = [  # mode letters, bradius, pssdl given with psout or None, beads drawn, cylinders drawn
        ("bc", 0.0, None, True, True),
        ("bc", 0.18, 0.3, True, True),
        ("b", 0.18, None, True, False),
        ("c", 0.1, 0.45, False, True),
    ]
    for letters, bradius, limit, beads, cylinders in rows:
        name = f"bc_{letters}_{bradius}_{limit}"
        lines = build + [f"mode {letters}", f"bradius = {bradius}", "pszinfo = 1"]
        lines.append(f"psout {name}" + (f" {limit}" if limit is not None else ""))
        out = run(lines + ["par pssdl"], work)
        text = check_page(name, os.path.join(work, name + ".eps"))
        check_zpos(name, text)
        pssdl = limit if limit is not None else 0.2
        if f"pssdl = {pssdl:.6f}" not in out:
            failures.append(f"{name}: pssdl is not {pssdl} after the output: {out[-200:]}")
        want_bd = 7 if beads else 0
        want_cc = want_uc = 0
        if cylinders:
            for a, b in segments:
                visible = math.dist(a, b) - 0.8 * bradius
                n = stretches(visible, pssdl)
                want_cc += 1
                want_uc += n - 1
        got = {w: len(re.findall(rf"^\S+ \S+ (?:\S+ \S+ )?{w}\d+ ", text, re.M)) for w in ("bd", "cc", "uc")}
        if (got["bd"], got["cc"], got["uc"]) != (want_bd, want_cc, want_uc):
            failures.append(f"{name}: bd/cc/uc lines {got}, expected {want_bd}/{want_cc}/{want_uc}")
        if f"Number of fragments = {want_bd + want_cc + want_uc}." not in out:
            failures.append(f"{name}: fragment count message missing: {out[-300:]}")
    # ccmode 4: the template once per component, the placeholders replaced.
    run(build + ["mode bc", "ccmode = 4", "psout tmpl"], work)
    text = check_page("ccmode 4", os.path.join(work, "tmpl.eps"))
    for word in ("BLACK", "WHITE", "COMP"):
        if word in text:
            failures.append(f"ccmode 4: placeholder {word} left in the page")
    if len(re.findall(r"^/bd\d+ \{", text, re.M)) != 2:
        failures.append("ccmode 4: the template is not written once per component")


# ---- one table of knots for each method ----

KNOTS = [  # name, extra start options, commands
    ("closed", [], ["torus 3 2 60"]),
    ("open", [], ["torus 3 2 60", "open 0"]),
    ("link", [], ["torus 4 2 60"]),
    ("pairs", ["-graphmode"], ["tree 0 0 3"]),
]
METHODS = [  # name, commands before psout, psout words after the file name
    ("beads", ["mode bc"], ""),
    ("templates", ["mode bc", "ccmode = 4"], ""),
    ("old-patch", ["psold = 1", "psmode = 3"], ""),
    ("old-shaded", ["psold = 1", "psmode = 0", "psxing = 1"], ""),
    ("old-string1", ["psold = 1", "psmode = 40"], ""),
    ("old-string2", ["psclusters = 1", "psmode = 42"], ""),
    ("broken", ["psmode = 1"], "broken"),
]


def knot_table(work):
    for kname, args, build in KNOTS:
        for mname, setup, words in METHODS:
            name = f"{kname}_{mname}"
            out = run(build + setup + ["pszinfo = 1", f"psout {name} {words}".rstrip()], work, args)
            if kname == "pairs" and mname not in ("beads", "templates"):
                # Graph mode has no components: the tube methods write a page without a picture.
                p = gs(["-sDEVICE=nullpage"], os.path.join(work, name + ".eps"))
                if p.returncode != 0 or "Error" in p.stdout + p.stderr:
                    failures.append(f"{name}: gs failed: {(p.stdout + p.stderr)[:300]}")
                continue
            text = check_page(name, os.path.join(work, name + ".eps"))
            if text:
                check_zpos(name, text)
            if mname.startswith("old") or mname == "broken":
                if "reverting to old method for PostScript output" not in out:
                    failures.append(f"{name}: the old method was not used")
                if mname.startswith("old-string") and not re.search(r" P\d+ % Zpos", text):
                    failures.append(f"{name}: no string lines")


def same_scale(work):
    out = {}
    for flag in (0, 1):
        run(["torus 3 2 60", "psmode = 3", f"psold = {flag}", f"psout scale{flag}"], work)
        text = open(os.path.join(work, f"scale{flag}.eps"), encoding="latin-1").read()
        out[flag] = [re.search(rf"^/{w} (\S+) def$", text, re.M).group(1) for w in ("psScale", "psXoff", "psYoff")]
    if out[0] != out[1]:
        failures.append(f"psScale/psXoff/psYoff differ between the methods: {out[0]} and {out[1]}")


def old_method_markers(work):
    """Spin-plane definitions come first in the data, a cluster of two beads gives two marks, and
    the old method finds the crossings the in-memory method finds."""
    run(["torus 3 2 30", "spec +spin", "psmode = 3", "psout spin"], work)
    text = check_page("spin plane", os.path.join(work, "spin.eps"))
    data = text.split("% Begin data", 1)[-1].split("\n")
    spin = [n for n, line in enumerate(data) if line.startswith("/SpinPlane")]
    patches = [n for n, line in enumerate(data) if re.search(r" Patch\d+$", line)]
    if len(spin) != 8 or not patches or max(spin) > min(patches):
        failures.append(f"spin plane: {len(spin)} definitions, not all before the patches")
    # The 4-D drawing mode: the spun surface (made for the current beads) through the old method.
    out = run(["torus 3 2 30", "splane 0 10", "mode h", "psmode = 3", "pszinfo = 1", "psout spun"], work)
    text = check_page("spun surface", os.path.join(work, "spun.eps"))
    check_zpos("spun surface", text)
    if "reverting to old method" not in out or len(re.findall(r" Patch0 % Zpos", text)) < 100:
        failures.append(f"spun surface: not drawn by the old method: {out[-200:]}")
    run(["torus 3 2 30", "glue 0 10", "psclusters = 1", "psmode = 3", "psout clusters"], work)
    text = check_page("clusters", os.path.join(work, "clusters.eps"))
    if len(re.findall(r"^\S+ \S+ ClusterMark$", text, re.M)) != 2 or "/ClusterMark {pop pop} def" not in text:
        failures.append("clusters: not two cluster marks with their definition")
    counts = []
    for flag in (0, 1):
        run(["torus 3 2 60", "rot x 30", "psxing = 1", "psmode = 3", f"psold = {flag}", f"psout x{flag}"], work)
        text = check_page(f"crossings {flag}", os.path.join(work, f"x{flag}.eps"))
        counts.append(len(re.findall(r" crossing  % crossing \d+$", text, re.M)))
    if counts[0] != counts[1] or counts[0] < 3:
        failures.append(f"crossing lines of the two methods: {counts}")


def scratch_files_removed(work):
    """While the program still runs, after each old-method output, its scratch folder holds no
    scratch file; a host name full of shell characters runs nothing."""
    host = "h;touch pwned1;`touch pwned2`$(touch pwned3)'x\"y"
    env = environment(work, {"HOSTNAME": host})
    p = subprocess.Popen([BINARY, "-nographics"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True, cwd=work, env=env)
    steps = [["torus 3 2 40", "psold = 1", "psmode = 3", "psout s1"],
             ["psmode = 40", "cyl-rad = 0", "delete all", "addbead 0 0 0", "addbead 1 0 0", "addbead 2 0 0",
              "psout s2"]]
    seen = []
    for n, step in enumerate(steps):
        p.stdin.write("\n".join(step) + f"\necho mark{n}\n")
        p.stdin.flush()
        text = ""
        while f"mark{n}" not in text:
            line = p.stdout.readline()
            if not line:
                break
            text += line
        seen.append(text)
        left = [os.path.join(d, f) for d, _, fs in os.walk(env["TMPDIR"]) for f in fs]
        if left:
            failures.append(f"scratch step {n}: files left in the scratch folder: {left}")
    p.communicate("stop\n", timeout=60)
    if "PostScript written to file `s1.eps'." not in seen[0]:
        failures.append(f"scratch: s1 not written: {seen[0][-300:]}")
    if "x or y range is zero." not in seen[1]:
        failures.append(f"scratch: the zero range is not reported: {seen[1][-300:]}")
    check_page("host name with shell characters", os.path.join(work, "s1.eps"))
    for n in (1, 2, 3):
        if os.path.exists(os.path.join(work, f"pwned{n}")):
            failures.append(f"a shell ran with the host name (pwned{n})")


def pdf_output(work):
    out = run(["pdfout", "lua . echoQX(tostring(eps2pdfFilename) .. '\\n')"], work)
    if "nothing to output" not in out or "nil" not in out:
        failures.append(f"pdfout on an empty knot ran Lua or said nothing: {out[-200:]}")
    out = run(["torus 3 2 60", "pdfout -path", "pdfout -path /bin/false", "pdfout failed"], work)
    if "path is `not set'" not in out or "no PDF written to `failed.pdf'" not in out or re.search(r"^PDF written", out, re.M):
        failures.append(f"pdfout -path or a failing converter: {out[-300:]}")
    out = run(["torus 3 2 60", "pdfout -path /usr/bin/ps2pdf", "pdfout safe"], work, ["-securely"])
    if "secure mode: no Lua" not in out or os.path.exists(os.path.join(work, "safe.pdf")):
        failures.append(f"pdfout ran in secure mode: {out[-200:]}")
    if not PS2PDF:
        print("ps2pdf missing: the PDF cases are skipped")
        return
    # Without a path of the user's, ps2pdf on the search path converts.
    out = run(["torus 3 2 60", "pdfout default"], work)
    path = os.path.join(work, "default.pdf")
    if "PDF written to `default.pdf'." not in out or not os.path.exists(path) or \
            not open(path, "rb").read(5) == b"%PDF-":
        failures.append(f"pdfout without a path did not use ps2pdf: {out[-300:]}")
    if os.path.exists(path):
        os.remove(path)
    names = ["a;b'c", "two  blanks %p", "K.PDF"]
    for mode, words in (("s", ""), ("bc", "")):
        for name in names:
            lines = ["torus 3 2 60", f"mode {mode}", f"pdfout -path {PS2PDF}", f'pdfout "{name}"',
                     "lua . echoQX('[' .. eps2pdfFilename .. ']\\n')", f"psout box_{mode}"]
            out = run(lines, work)
            pdf = name if name.lower().endswith(".pdf") else name + ".pdf"
            if f"[{pdf}]" not in out:
                failures.append(f"pdfout: the name {pdf!r} did not arrive intact: {out[-300:]}")
            before = out.split(f"[{pdf}]")[0]  # pdfout's own output, before the echo and psout
            if f"\nPDF written to `{pdf}'." not in before or "PostScript written" in before:
                failures.append(f"pdfout {name!r}: messages wrong: {out[-300:]}")
            path = os.path.join(work, pdf)
            if not os.path.exists(path):
                failures.append(f"pdfout: no file {pdf!r}")
                continue
            box = header_box(open(os.path.join(work, f"box_{mode}.eps"), encoding="latin-1").read())
            if QPDF:
                q = subprocess.run([QPDF, "--check", path], capture_output=True, text=True)
                if q.returncode != 0:
                    failures.append(f"qpdf --check {pdf!r}: {q.stdout[-200:]}{q.stderr[-200:]}")
            if PDFINFO:
                info = subprocess.run([PDFINFO, path], capture_output=True, text=True).stdout
                pages = re.search(r"^Pages:\s+(\d+)", info, re.M)
                size = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+) pts", info, re.M)
                if not pages or pages.group(1) != "1":
                    failures.append(f"pdfinfo {pdf!r}: not one page: {info}")
                if not size or abs(float(size.group(1)) - (box[2] - box[0])) > 1 or \
                        abs(float(size.group(2)) - (box[3] - box[1])) > 1:
                    failures.append(f"pdfinfo {pdf!r}: page size {size and size.groups()} is not the box {box}")
            os.remove(path)
    leftovers = [f for f in os.listdir(work) if f.endswith(".eps") and f.startswith("lua_")]
    if leftovers:
        failures.append(f"pdfout left scratch files: {leftovers}")


with tempfile.TemporaryDirectory() as work:
    bead_cylinder_counts(work)
    knot_table(work)
    same_scale(work)
    old_method_markers(work)
    scratch_files_removed(work)
    pdf_output(work)

for f in failures:
    print("FAIL:", f)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
