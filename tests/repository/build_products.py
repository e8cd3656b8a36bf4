#!/usr/bin/env python3
"""The tracked-build-product check on small repositories made here: sources pass (an executable
shell script, a Wavefront .obj text, binary data), and each kind of product fails by name: a copy of
a real executable, an object file by its name, a static archive by its content.
Usage: build_products.py CHECK_SCRIPT. Exit 77 without git."""
import os, shutil, subprocess, sys, tempfile

CHECK = sys.argv[1]
failures = []


def git(repo, *args):
    subprocess.run(["git", "-C", repo] + list(args), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def check(repo):
    r = subprocess.run([sys.executable, CHECK, repo], capture_output=True, text=True)
    return r.returncode, r.stdout


def write(repo, rel, data, mode=0o644):
    path = os.path.join(repo, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)
    git(repo, "add", rel)


def main():
    if not shutil.which("git"):
        return 77
    repo = tempfile.mkdtemp(prefix="qxproducts")
    try:
        git(repo, "init", "-q")
        write(repo, "scripts/run.sh", b"#!/bin/sh\necho hello\n", 0o755)
        write(repo, "fixtures/cube.obj", b"# a cube\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")
        write(repo, "data/table.bin", bytes(range(256)) * 4)
        code, out = check(repo)
        if code != 0:
            failures.append("sources refused (%d): %s" % (code, out))
        products = {
            "home/resource/linux/helper": (open(shutil.which("true"), "rb").read(), 0o755),
            "lib/part.o": (b"anything at all", 0o644),
            "lib/libpart.a": (b"!<arch>\n" + b"x" * 60, 0o644),
        }
        for rel, (data, mode) in products.items():
            write(repo, rel, data, mode)
        code, out = check(repo)
        if code != 1:
            failures.append("tracked products passed (%d): %s" % (code, out))
        for rel in products:
            if rel + ":" not in out:
                failures.append("%s not named: %s" % (rel, out))
        git(repo, "rm", "-q", "--cached", *products)
        code, out = check(repo)
        if code != 0:
            failures.append("untracked products still counted (%d): %s" % (code, out))
        code, _ = check(tempfile.gettempdir() + "/qx-no-such-checkout")
        if code != 77:
            failures.append("a folder outside git gave %d, not 77" % code)
    finally:
        shutil.rmtree(repo, ignore_errors=True)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
