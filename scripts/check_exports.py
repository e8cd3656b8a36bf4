#!/usr/bin/env python3
"""Checks that every name the layers export is used outside the file that defines it.

  check_exports.py LIST [REPO]

LIST holds lines "define path;path..." (the objects of the layers and the program, whose external
names are checked) and "use path;path..." (the objects of the tests, the benchmarks and the helper
programs that link them: their references count as uses). An external function or variable of the
global namespace that a defining object holds and no other object refers to is either used nowhere
(remove it) or used in its own file only (make it static, or put it in an anonymous namespace, and
drop its header declaration).

Names that must stay external whatever refers to them: main, and every function of C linkage (the
plugins' and Lua's entry points, callbacks found by name). Sources that this build does not compile
(the benchmarks when they are off, the fuzz targets) count as uses where they name the identifier.
scripts/check_exports.allow lists names let through for now, one a line ('#' begins a comment); a
listed name the check no longer finds is an offender too, so that the list holds only what is left
to mend. Prints each offender and exits 1 when there is one.
"""
import os
import re
import subprocess
import sys

STRONG = set("TDBRGSC")
IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
# Source folders and the target folder their objects would sit in when built.
UNBUILT_SOURCES = (("bench", "qx_bench.dir"), (os.path.join("tests", "fuzz"), "fuzz_"))


def nm(paths):
    """(object, name, type) of every symbol of the objects; names as the objects hold them."""
    for start in range(0, len(paths), 200):
        batch = paths[start:start + 200]
        out = subprocess.run(["nm", "-P", "-A"] + batch, capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            # "object: name type [value size]"
            head, _, rest = line.partition(": ")
            parts = rest.split()
            if len(parts) >= 2:
                yield head, parts[0], parts[1]


def demangle(names):
    if not names:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(names) + "\n", capture_output=True, text=True, check=True).stdout
    return dict(zip(names, out.splitlines()))


def read_listing(listing):
    define, use = [], []
    for line in open(listing, encoding="utf-8"):
        parts = line.split(None, 1)
        if len(parts) != 2:
            continue
        target = define if parts[0] == "define" else use
        target.extend(p for p in parts[1].strip().split(";") if p)
    return define, use


def checked(name, kind):
    """True for a name of the global namespace that a file could keep to itself."""
    if name == "main" or name.startswith("__") or "." in name:
        return False  # the compiler's own (a sanitizer's ODR indicators, say)
    if name.startswith("_Z"):
        # _Z<length><name>: a free function or variable of the global namespace; nested names
        # (classes, named namespaces), operators and the compiler's own tables are left alone.
        return re.match(r"_Z\d", name) is not None
    # Unmangled: a variable of the global namespace, or a function of C linkage (kept).
    return kind != "T"


def source_of(obj):
    """The source file an object was built from (CMake names it <source>.o under <target>.dir)."""
    m = re.search(r"\.dir/(.*)\.o$", obj)
    return m.group(1) if m else obj


def base_name(shown):
    return shown.split("(", 1)[0].strip()


def unbuilt_words(repo, objects):
    words = set()
    for top, target in UNBUILT_SOURCES:
        if any("/" + target in o for o in objects):
            continue
        for folder, _, files in os.walk(os.path.join(repo, top)):
            for name in files:
                if not name.endswith((".cpp", ".h")):
                    continue
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                    words.update(IDENTIFIER.findall(f.read()))
    return words


def read_allowed(repo):
    path = os.path.join(repo, "scripts", "check_exports.allow")
    allowed = set()
    if os.path.exists(path):
        for line in open(path, encoding="utf-8"):
            word = line.split("#", 1)[0].strip()
            if word:
                allowed.add(word)
    return allowed


def offenders(listing, repo):
    define, use = read_listing(listing)
    defined = {}  # symbol -> objects defining it
    referenced = {}  # symbol -> objects referring to it
    defining = set(define)
    for obj, name, kind in nm(define + use):
        if kind == "U":
            referenced.setdefault(name, set()).add(obj)
        elif obj in defining and kind in STRONG and checked(name, kind):
            defined.setdefault(name, set()).add(obj)
    words = unbuilt_words(repo, define + use)
    lonely = {name: objs for name, objs in defined.items() if not (referenced.get(name, set()) - objs)}
    shown = demangle(sorted(lonely))
    found = []
    for name, objs in lonely.items():
        text = shown.get(name, name)
        if base_name(text) in words:
            continue
        found.append((base_name(text), text, sorted(source_of(o) for o in objs)))
    return sorted(found)


def main(argv):
    args = argv[1:]
    if not args:
        sys.exit(__doc__)
    listing = args[0]
    repo = os.path.abspath(args[1] if len(args) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    allowed = read_allowed(repo)
    found = offenders(listing, repo)
    new = [f for f in found if f[0] not in allowed]
    for name, text, sources in new:
        print(f"{' '.join(sources)}: {text} is external but no other file uses it")
    stale = sorted(allowed - {f[0] for f in found})
    for name in stale:
        print(f"scripts/check_exports.allow: {name} is listed but needs no line (drop it)")
    let_through = sum(1 for f in found if f[0] in allowed)
    if new:
        print(f"check_exports: {len(new)} external names used by no other file "
              f"(make them static or remove them; {let_through} more are listed in scripts/check_exports.allow)")
    if stale:
        print(f"check_exports: {len(stale)} lines of scripts/check_exports.allow name nothing left to mend")
    if new or stale:
        return 1
    print(f"check_exports: every external name is used by another file ({let_through} listed in scripts/check_exports.allow)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
