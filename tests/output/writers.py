#!/usr/bin/env python3
"""Every writer goes out through the one output routine. For each writer of the table: a FIFO at the
target is refused and the run goes on; a read-only target is refused and stays as it was; a write
that fails part way (a file-size limit, SIGXFSZ ignored, as a full disk) reports a "!" message, no
success message, and leaves the old file byte for byte; secure mode opens nothing; nothing is left
beside the target. Then a SIGTERM in the middle of a large write and a SIGINT with a file held open
remove their temporaries and leave the old files whole, and a start-up removes the temporaries a
killed run left behind, also in a folder named by absolute path (the folders are recorded). pdfout and Lua's io refuse hard links too, write through symbolic links,
and on a full file system of their own (a small tmpfs in a private mount namespace) keep the old
file. Under strace, a file that replaces one with contents is synced before its
rename (what keeps the old file across a crash), and a new or empty target is renamed unsynced. A
scratch file cut short is not handed to homfly's program, and the start-up script a first start makes
is whole or not there.

Usage: writers.py QUIXORAN_BINARY
"""
import os, re, resource, shutil, signal, stat, subprocess, sys, tempfile, time

BINARY = sys.argv[1]
failures = []
OLD = b"old contents that must survive\n"

# label, command lines, the file they write
WRITERS = [
    ("stlout", ["stlout w"], "w.stl"),
    ("objout", ["objout w"], "w.obj"),
    ("export", ["export w"], "w.obj"),
    ("lobjout", ["lobjout w"], "w.obj"),
    ("jvxout", ["jvxout w"], "w.jvx"),
    ("psout", ["psout w"], "w.eps"),
    ("mrcout", ["mrcout w"], "w.mrc"),
    ("pfdxf", ["pfdxf w"], "w.dxf"),
    ("dxf", ["dxf w"], "w.dxf"),
    ("sdxf", ["sdxf w"], "w.dxf"),
    ("pdxf", ["pdxf w"], "w.dxf"),
    ("kpath", ["kpath w.path"], "w.path"),
    ("povray", ["povray w"], "w.pov"),
    ("dowker", ["dowker w.txt"], "w.txt"),
    ("sound", ["sound w 0.1"], "w.au"),
    ("sequence write", ["sequence write w.seq", "sequence close"], "w.seq"),
    ("save", ["save w.k"], "w.k"),
    ("coords", ["coords w.txt"], "w.txt"),
    ("redirection", ["echo hi > w.txt"], "w.txt"),
    ("appending redirection", ["echo hi >> w.txt"], "w.txt"),
    # Lua's io: each failure reaches the script, whose assert reports it
    ("Lua io.open", ["lua . assert(assert(assert(io.open('w.txt','w')):write('new')):close())"], "w.txt"),
    ("Lua io.open appending", ["lua . assert(assert(assert(io.open('w.txt','a')):write('>>')):close())"], "w.txt"),
    ("Lua io.open updating", ["lua . assert(assert(assert(io.open('w.txt','r+')):write('XY')):close())"], "w.txt"),
    ("Lua io.output", ["lua . io.output('w.txt'):write('new')", "lua . assert(io.close())"], "w.txt"),
    ("pdfout", ["pdfout w"], "w.pdf"),
]
# pdfout's converter is ghostscript's ps2pdf (scripts/packages.txt); without it pdfout is left out.
PS2PDF = shutil.which("ps2pdf")
if not PS2PDF:
    print("SKIP pdfout: no ps2pdf")
    WRITERS = [w for w in WRITERS if w[0] != "pdfout"]
# Writers driven by Lua say so in secure mode before any file is named.
LUA_WRITERS = ("Lua io.open", "Lua io.open appending", "Lua io.open updating", "Lua io.output", "pdfout")
# A converter of its own writes pdfout's PDF: a file-size limit stops it before the output routine
# sees anything (the small file system of its own below is pdfout's full disk).
CONVERTED = ("pdfout",)


# what the writers print once a file is out
SUCCESS = ("written to", "exported to", "saved to", "data output to", "write sequence closed", "\nhi\n")


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL", what)


def environment(work):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN")}
    env.update({"HOME": work, "TZ": "UTC", "LC_ALL": "C"})
    return env


def limited(size):
    def set_limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a write past the limit fails with EFBIG
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return set_limit


def run(work, lines, limit=None, options=()):
    """The whole run; a writer that blocks on its target would show as the bound running out."""
    p = subprocess.run([BINARY, "-nographics", *options], input="\n".join(["torus 2 3"] + lines + ["echo the-run-went-on", "stop"]) + "\n",
                       capture_output=True, text=True, cwd=work, env=environment(work), timeout=120,
                       preexec_fn=limited(limit) if limit else None, restore_signals=not limit)
    check("Sanitizer" not in p.stderr and "runtime error" not in p.stderr, f"sanitizer report: {p.stderr[-500:]}")
    return p


def temporaries(work):
    return [n for n in os.listdir(work) if n.startswith(".qxsave")]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def fifo_target(label, lines, target, work):
    """Refused at once with the save's message; the run goes on."""
    path = os.path.join(work, target)
    os.mkfifo(path)
    try:
        p = run(work, lines)
        check(p.returncode == 0 and "the-run-went-on" in p.stdout, f"{label}: the run goes on after a FIFO")
        check(f"not saving over `{target}': not a regular file" in p.stdout, f"{label}: FIFO refused: {p.stdout[-400:]}")
        check(stat.S_ISFIFO(os.lstat(path).st_mode), f"{label}: the FIFO stays a FIFO")
    except subprocess.TimeoutExpired:
        check(False, f"{label}: blocked on a FIFO")


def read_only_target(label, lines, target, work):
    path = os.path.join(work, target)
    write(path, OLD)
    os.chmod(path, 0o444)
    p = run(work, lines)
    check(f"not saving over `{target}': read-only" in p.stdout, f"{label}: read-only refused: {p.stdout[-400:]}")
    check(read(path) == OLD and stat.S_IMODE(os.stat(path).st_mode) == 0o444, f"{label}: read-only file kept")


def full_disk(label, lines, target, work):
    """The disk fills during the write: "!error writing", no success, the old file whole."""
    if label == "sequence write" or label in CONVERTED:
        return  # a sequence nothing was written to stays empty: no write to fail
    path = os.path.join(work, target)
    write(path, OLD)
    os.chmod(path, 0o640)
    p = run(work, lines, limit=2)
    check(p.returncode == 0 and "the-run-went-on" in p.stdout, f"{label}: the run goes on after a full disk")
    check(f"error writing `{target}'" in p.stdout, f"{label}: full disk reported: {p.stdout[-400:]}")
    check(not any(w in p.stdout for w in SUCCESS), f"{label}: no success after a failed write: {p.stdout[-400:]}")
    check(read(path) == OLD, f"{label}: the old file is byte for byte what it was after a full disk")
    check(stat.S_IMODE(os.stat(path).st_mode) == 0o640, f"{label}: the old file's mode kept")


def secure(label, lines, target, work):
    """In secure mode nothing is opened: the old file is not even truncated."""
    path = os.path.join(work, target)
    write(path, OLD)
    p = run(work, lines, options=["-securely"])
    refusal = "secure mode: no Lua" if label in LUA_WRITERS else f"secure mode: not writing to `{target}'"
    check(refusal in p.stdout, f"{label}: secure mode refuses: {p.stdout[-400:]}")
    check(read(path) == OLD, f"{label}: the old file is untouched in secure mode")


def replaced(label, lines, target, work):
    """A plain write replaces the old file (or adds to it) and keeps its mode."""
    path = os.path.join(work, target)
    write(path, OLD)
    os.chmod(path, 0o604)
    run(work, lines)
    new = read(path)
    check(new != OLD and new.startswith(OLD) == (">>" in lines[0]), f"{label}: the file is replaced")
    check(stat.S_IMODE(os.stat(path).st_mode) == 0o604, f"{label}: the replaced file keeps its mode")


def hard_link_target(label, lines, target, work):
    """A file another name shares is refused: neither name changes."""
    path, other = os.path.join(work, target), os.path.join(work, "other-name")
    write(path, OLD)
    os.link(path, other)
    p = run(work, lines)
    check(f"not saving over `{target}': other hard links share it" in p.stdout, f"{label}: hard link refused: {p.stdout[-400:]}")
    check(read(path) == OLD and read(other) == OLD and os.stat(path).st_nlink == 2, f"{label}: both names kept")


def symlink_target(label, lines, target, work):
    """A link is written through: the file it names is replaced, the link stays a link."""
    path, real = os.path.join(work, target), os.path.join(work, "real-file")
    write(real, OLD)
    os.symlink("real-file", path)
    run(work, lines)
    check(os.path.islink(path) and os.readlink(path) == "real-file", f"{label}: the link stays")
    check(read(real) != OLD, f"{label}: the file the link names is replaced")


def writer_table():
    for label, lines, target in WRITERS:
        extra = (hard_link_target, symlink_target) if label in LUA_WRITERS else ()
        for case in (fifo_target, read_only_target, full_disk, secure, replaced) + extra:
            with tempfile.TemporaryDirectory() as work:
                case(label, lines, target, work)
                check(temporaries(work) == [], f"{label}: nothing left beside the target ({case.__name__})")


def failed_in_the_pieces():
    """The mesh writers of a tube whose frames are kept (`smart' on) write it in pieces, each by the
    thread that made it: a write that fails part way through them (a file-size limit of a few
    megabytes under files of five to seven) is reported, no success is claimed, no piece after it
    is written, the old file stays whole and the next line runs."""
    for label, lines, target in [("binary stlout", ["stlout flavour binary", "stlout w"], "w.stl"),
                                 ("export", ["export w"], "w.obj"), ("jvxout", ["jvxout w"], "w.jvx")]:
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, target)
            write(path, OLD)
            p = run(work, ["torus 2 3 2000"] + lines, limit=3 << 20)
            check(p.returncode == 0 and "the-run-went-on" in p.stdout, f"{label}: the run goes on after a failed piece")
            check(f"error writing `{target}'" in p.stdout, f"{label}: the failed piece reported: {p.stdout[-400:]}")
            check(not any(w in p.stdout for w in SUCCESS), f"{label}: no success after a failed piece: {p.stdout[-400:]}")
            check(read(path) == OLD, f"{label}: the old file is whole after a failed piece")
            check(temporaries(work) == [], f"{label}: nothing left beside the target after a failed piece")


# Inside a mount namespace of its own: a small tmpfs at $1 is filled up, then the program runs
# with its input from $3 and its output to $4; what is on the tmpfs afterwards is copied out to $5.
SMALL_DISK = r'''
mount -t tmpfs -o size=256k tmpfs "$1" || exit 77
for f in w.pdf w.txt; do printf 'old contents that must survive\n' > "$1/$f"; done
dd if=/dev/zero of="$1/filler" bs=4k 2>/dev/null
"$2" -nographics < "$3" > "$4" 2>&1
echo "status $?" >> "$4"
mkdir -p "$5" && cp "$1/w.pdf" "$1/w.txt" "$5/" && ls -a "$1" > "$5/listing"
'''


def small_disk_of_its_own():
    """pdfout's PDF and a Lua write onto a full file system other than the scratch folder's: "!error
    writing", no success line, the old files whole, nothing left beside them."""
    if not shutil.which("unshare"):
        print("SKIP the small disk: no unshare")
        return
    with tempfile.TemporaryDirectory() as work:
        disk, after = os.path.join(work, "disk"), os.path.join(work, "after")
        os.mkdir(disk)
        lines = ["torus 2 3", f"pdfout {disk}/w",
                 f"lua . assert(assert(assert(io.open('{disk}/w.txt','w')):write(string.rep('x',100000))):close())",
                 "echo the-run-went-on", "stop"]
        script, infile, outfile = (os.path.join(work, n) for n in ("disk.sh", "input", "output"))
        write(script, SMALL_DISK.encode())
        write(infile, ("\n".join(lines) + "\n").encode())
        p = subprocess.run(["unshare", "-rm", "sh", script, disk, BINARY, infile, outfile, after],
                           capture_output=True, text=True, cwd=work, env=environment(work), timeout=120)
        if p.returncode == 77 or "unshare" in p.stderr:
            print(f"SKIP the small disk: no mount namespace ({p.stderr.strip()[-200:]})")
            return
        out = open(outfile, errors="replace").read()
        check("the-run-went-on" in out and "status 0" in out, f"small disk: the run goes on: {out[-400:]}")
        for name in ("w.pdf", "w.txt") if PS2PDF else ("w.txt",):
            check(f"error writing `{disk}/{name}'" in out, f"small disk: {name} reported: {out[-600:]}")
            check(read(os.path.join(after, name)) == OLD, f"small disk: the old {name} is whole")
        check("PDF written" not in out, f"small disk: no success line for the PDF: {out[-400:]}")
        check("an error:" in out, f"small disk: the Lua script sees its failed close: {out[-400:]}")
        left = [n for n in open(os.path.join(after, "listing")).read().split() if n.startswith(".qxsave")]
        check(left == [], f"small disk: nothing left beside the targets: {left}")


def wait_for(predicate, bound=60):
    """Polls until the predicate holds; False when the bound runs out first."""
    end = time.monotonic() + bound
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.005)
    return False


def killed_writes():
    cases = [
        # a large volume being computed and written when the signal comes
        ("SIGTERM in a large write", ["mrcout -size 640", "mrcout big"], "big.mrc", signal.SIGTERM),
        # a file held open between commands
        ("SIGINT with a file open", ["sequence write big.seq"], "big.seq", signal.SIGINT),
    ]
    for label, lines, target, sig in cases:
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, target)
            write(path, OLD)
            p = subprocess.Popen([BINARY, "-nographics"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, cwd=work, env=environment(work))
            p.stdin.write(("\n".join(["torus 2 3"] + lines) + "\n").encode())
            p.stdin.flush()
            seen = wait_for(lambda: temporaries(work) != [])
            check(seen, f"{label}: the write began")
            p.send_signal(sig)
            p.wait(timeout=60)
            p.stdin.close()
            p.stderr.close()
            check(p.returncode == -sig, f"{label}: the program ends by the signal ({p.returncode})")
            check(temporaries(work) == [], f"{label}: the temporary is removed: {temporaries(work)}")
            check(read(path) == OLD, f"{label}: the old file is whole")


def killed_outright_elsewhere():
    """A run killed outright (no handler runs) while it writes into a folder given by absolute path
    leaves its temporary there; the next start, from another folder, removes it."""
    with tempfile.TemporaryDirectory() as work, tempfile.TemporaryDirectory() as elsewhere:
        os.mkdir(os.path.join(work, ".Quixoran"))  # HOME is work: the preferences folder exists
        path = os.path.join(elsewhere, "big.mrc")
        write(path, OLD)
        p = subprocess.Popen([BINARY, "-nographics"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, cwd=work, env=environment(work))
        p.stdin.write(f"torus 2 3\nmrcout -size 640\nmrcout {elsewhere}/big\n".encode())
        p.stdin.flush()
        check(wait_for(lambda: temporaries(elsewhere) != []), "killed outright: the write began")
        p.kill()
        p.wait(timeout=60)
        p.stdin.close()
        check(temporaries(elsewhere) != [], "killed outright: the temporary is left (nothing ran to remove it)")
        q = subprocess.run([BINARY, "-nographics"], input="stop\n", capture_output=True, text=True, cwd=work,
                           env=environment(work), timeout=60)
        check(q.returncode == 0, "killed outright: the next start")
        check(temporaries(elsewhere) == [], f"killed outright: the next start removes it: {temporaries(elsewhere)}")
        check(read(path) == OLD, "killed outright: the old file is whole")


def stale_temporaries():
    with tempfile.TemporaryDirectory() as work:
        gone = subprocess.Popen(["true"])
        gone.wait()
        names = {
            f".qxsave-{gone.pid}-abcdef": False,      # its process is gone: removed
            f".qxsave-{os.getpid()}-abcdef": True,    # a live process's write: kept
            ".qxsave-Xy12ab": True,                   # the older unnumbered form, fresh: kept
            ".qxsave-Zz34cd": False,                  # ... and untouched for two hours: removed
        }
        for n in names:
            write(os.path.join(work, n), OLD)
        old = time.time() - 7200
        os.utime(os.path.join(work, ".qxsave-Zz34cd"), (old, old))
        p = subprocess.run([BINARY, "-nographics"], input="stop\n", capture_output=True, text=True, cwd=work,
                           env=environment(work), timeout=60)
        check(p.returncode == 0, "a start-up beside stale temporaries")
        for n, kept in names.items():
            check(os.path.exists(os.path.join(work, n)) == kept, f"start-up {'keeps' if kept else 'removes'} {n}")


def synced_only_over_contents():
    strace = shutil.which("strace")
    if not strace:
        print("SKIP the sync cases: no strace")
        return
    # label, what is at the target before, whether the rename must follow a sync of the temporary
    cases = [("a new target", None, False), ("an empty file", b"", False), ("a file with contents", OLD, True)]
    for writer, lines, target in [w for w in WRITERS if w[0] in ("save", "stlout", "appending redirection")]:
        for label, before, synced in cases:
            with tempfile.TemporaryDirectory() as work:
                path = os.path.join(work, target)
                if before is not None:
                    write(path, before)
                trace = os.path.join(work, "trace")
                p = subprocess.run([strace, "-f", "-y", "-o", trace, "-e", "trace=fsync,fdatasync,rename,renameat,renameat2",
                                    BINARY, "-nographics"], input="\n".join(["torus 2 3"] + lines + ["stop"]) + "\n",
                                   capture_output=True, text=True, cwd=work, env=environment(work), timeout=120)
                calls = open(trace).read()
                os.remove(trace)
                if p.returncode != 0 and "ptrace" in p.stderr:
                    print("SKIP the sync cases: ptrace not permitted")
                    return
                lines_of = calls.splitlines()
                renames = [(i, m.group(1)) for i, line in enumerate(lines_of)
                           for m in [re.search(r'rename\w*\(.*"([^"]*\.qxsave-[^"]*)".*"([^"]*)"', line)]
                           if m and os.path.basename(m.group(2)) == target]
                check(len(renames) == 1, f"{writer} over {label}: one rename into the target: {calls[-600:]}")
                for at, temp in renames:
                    synced_at = [i for i, line in enumerate(lines_of[:at])
                                 if re.search(r"f(data)?sync\(\d+<[^>]*/" + re.escape(os.path.basename(temp)) + ">", line)]
                    check(bool(synced_at) == synced,
                          f"{writer} over {label}: {'synced' if synced else 'not synced'} before the rename: {calls[-600:]}")
                check(read(path) != (before or b""), f"{writer} over {label}: the new file is in place")


def scratch_and_startup_files():
    """A scratch file that cannot be written whole is not handed on (homfly's program would read another
    diagram), and the user's start-up script made at a first start is whole or not made at all."""
    with tempfile.TemporaryDirectory() as work:
        p = run(work, ["homfly"], limit=16)
        check("couldn't write the scratch file (is the disc full?)" in p.stdout and "bad crossing data" not in p.stdout,
              f"homfly: a cut scratch file is not read: {p.stdout[-400:]}")
        check("the-run-went-on" in p.stdout, "homfly: the run goes on after a cut scratch file")
        p = run(work, ["homfly"])
        check("-2L^2-L^4+M^2L^2" in p.stdout.replace(" ", ""), f"homfly with room: the trefoil's polynomial: {p.stdout[-400:]}")
    with tempfile.TemporaryDirectory() as work:
        os.mkdir(os.path.join(work, ".Quixoran"))
        rc = os.path.join(work, ".Quixoran", "quixoranrc.qxs")
        run(work, [], limit=64)
        check(not os.path.exists(rc), f"a start-up script cut at 64 bytes is left: {os.path.exists(rc) and read(rc)[:80]}")
        check(temporaries(os.path.join(work, ".Quixoran")) == [], "nothing left beside the start-up script")
        run(work, [])
        check(os.path.exists(rc) and read(rc).endswith(b"\nsilent = false\n"), "the start-up script made whole with room")


def main():
    scratch_and_startup_files()
    small_disk_of_its_own()
    writer_table()
    failed_in_the_pieces()
    synced_only_over_contents()
    killed_writes()
    killed_outright_elsewhere()
    stale_temporaries()
    if failures:
        print(f"{len(failures)} failures")
        sys.exit(1)
    print("all writers went out through the output routine")


main()
