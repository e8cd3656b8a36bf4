#!/usr/bin/env python3
"""Checks that no build product is tracked: no machine code, object file or library.

A build writes only into its build folder, and what it makes there is never committed: a tracked
helper goes stale against its source and carries the build machine's paths. A tracked file counts
as a build product by its content (the magic numbers of ELF, Mach-O, PE and COFF objects, static
archives and compiled Python or Java), or by a name only a build gives (.o, .so, .dylib, .dll,
.exe, .pyc). Scripts marked executable are sources and pass.
Usage: check_build_products.py [REPO]. Prints each product and exits 1 when there is one; exits 77
when REPO is not a git checkout (a source archive has nothing tracked to check).
"""
import os
import re
import subprocess
import sys

PRODUCT_NAME = re.compile(r"\.(o|so|dylib|dll|exe|pyc|pyo)$|\.so\.\d[\d.]*$", re.I)

# Leading bytes of machine code, objects and libraries.
MAGIC = (
    (b"\x7fELF", "ELF executable, object or library"),
    (b"!<arch>\n", "static library"),
    (b"!<thin>\n", "static library"),
    (b"\xfe\xed\xfa\xce", "Mach-O"),
    (b"\xfe\xed\xfa\xcf", "Mach-O"),
    (b"\xce\xfa\xed\xfe", "Mach-O"),
    (b"\xcf\xfa\xed\xfe", "Mach-O"),
    (b"\xca\xfe\xba\xbe", "Mach-O universal binary or Java class"),
    (b"\x4c\x01", "COFF object (i386)"),
    (b"\x64\x86", "COFF object (x86-64)"),
    (b"\x64\xaa", "COFF object (arm64)"),
)


def pe_image(head):
    """A DOS stub whose header points at a PE signature: a Windows executable or DLL."""
    if len(head) < 0x40 or head[:2] != b"MZ":
        return False
    offset = int.from_bytes(head[0x3C:0x40], "little")
    return offset + 4 <= len(head) and head[offset:offset + 4] == b"PE\0\0"


def coff_object(head, magic):
    """A COFF header: machine, then a plausible section count and an empty optional header."""
    if len(head) < 20 or head[:2] != magic:
        return False
    sections = int.from_bytes(head[2:4], "little")
    optional = int.from_bytes(head[16:18], "little")
    return 0 < sections < 1000 and optional == 0


def product_kind(path):
    name = os.path.basename(path)
    if PRODUCT_NAME.search(name):
        return "build product by its name"
    try:
        with open(path, "rb") as f:
            head = f.read(4096)
    except OSError:
        return None
    if pe_image(head):
        return "Windows executable or DLL"
    if len(head) >= 16 and head[:4] in (b"\x42\x0d\x0d\x0a", b"\x55\x0d\x0d\x0a", b"\x61\x0d\x0d\x0a",
                                         b"\x6f\x0d\x0d\x0a", b"\xa7\x0d\x0d\x0a", b"\xcb\x0d\x0d\x0a"):
        return "compiled Python"
    for magic, kind in MAGIC:
        if kind.startswith("COFF"):
            if coff_object(head, magic):
                return kind
        elif head.startswith(magic):
            return kind
    return None


def tracked_files(repo):
    try:
        out = subprocess.run(["git", "-C", repo, "ls-files", "-z", "--cached"], check=True,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    return [p for p in out.decode("utf-8", "surrogateescape").split("\0") if p]


def main():
    repo = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    files = tracked_files(repo)
    if files is None:
        print("check_build_products: %s is not a git checkout" % repo)
        return 77
    problems = []
    for rel in files:
        path = os.path.join(repo, rel)
        if os.path.islink(path) or not os.path.isfile(path):
            continue
        kind = product_kind(path)
        if kind:
            problems.append("%s: %s is tracked" % (rel, kind))
    for p in problems:
        print(p)
    if problems:
        print("%d build products tracked; builds write them into their build folder" % len(problems))
        return 1
    print("no build product among %d tracked files" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
