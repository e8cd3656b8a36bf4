#!/usr/bin/env python3
"""Checks that the layers only look down.

The order comes from cmake/Layers.cmake. Two checks:
  check_layers.py [REPO]                 every #include "folder/..." in a layer folder names its own
                                         folder or one below it
                                         and no header includes itself through others
  check_layers.py --objects LIST [REPO]  in the built object files (LIST: lines "layer path"), every
                                         symbol a layer uses is defined in that layer or below, and
                                         no weak definition below is replaced by a higher layer's
Prints each violation and exits 1 when there is one.
"""
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]*"')
ANY_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_ENDINGS = (".cpp", ".h", ".inc", ".c", ".hpp")


def read_layers(repo):
    text = open(os.path.join(repo, "cmake", "Layers.cmake"), encoding="utf-8").read()
    body = re.search(r"set\(QX_LAYERS(.*?)\)", text, re.S)
    if not body:
        sys.exit("check_layers: no QX_LAYERS list in cmake/Layers.cmake")
    layers = []
    for line in body.group(1).splitlines():
        word = line.split("#", 1)[0].strip()
        if word:
            layers.extend(word.split())
    return layers


def check_includes(repo, layers):
    rank = {name: i for i, name in enumerate(layers)}
    problems = []
    for layer in layers:
        top = os.path.join(repo, layer)
        for folder, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and m.group(1) in rank and rank[m.group(1)] > rank[layer]:
                            where = os.path.relpath(path, repo)
                            problems.append(f"{where}:{number}: {layer} includes {m.group(1)}, a higher layer: {line.strip()}")
    return problems


def check_circles(repo, layers):
    """Headers that include themselves through other headers: each circle once, smallest first."""
    graph = {}
    for layer in layers:
        for folder, _, files in os.walk(os.path.join(repo, layer)):
            for name in files:
                if not name.endswith((".h", ".inc", ".hpp")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), repo)
                with open(os.path.join(repo, path), encoding="utf-8", errors="replace") as f:
                    graph[path] = [m.group(1) for m in map(ANY_INCLUDE.match, f) if m]
    circles = set()
    state = {}

    def visit(node, trail):
        state[node] = 1
        trail.append(node)
        for target in graph.get(node, ()):
            if target not in graph:
                continue
            if state.get(target) == 1:
                ring = trail[trail.index(target):]
                start = ring.index(min(ring))
                circles.add(tuple(ring[start:] + ring[:start]))
            elif target not in state:
                visit(target, trail)
        trail.pop()
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node, [])
    return [f"include circle: {' -> '.join(ring + (ring[0],))}" for ring in sorted(circles)]


def symbols(path):
    out = subprocess.run(["nm", "-P", "-C", path], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        # "name type [value size]"; demangled names may hold spaces, the type is the last short word
        m = re.match(r"^(.*) ([A-Za-z])(?: +[0-9a-fA-F]*)*\s*$", line)
        if m:
            yield m.group(1), m.group(2)


def check_objects(listing, layers):
    rank = {name: i for i, name in enumerate(layers)}
    strong = {}   # symbol -> lowest layer rank defining it strongly
    weak = {}     # symbol -> lowest layer rank defining it weakly
    used = []     # (rank, layer, object, symbol)
    for line in open(listing, encoding="utf-8"):
        parts = line.split(None, 1)
        if len(parts) != 2:
            continue
        layer, objects = parts
        for obj in objects.strip().split(";"):
            if not obj:
                continue
            r = rank[layer]
            for name, kind in symbols(obj):
                if kind in "Uwv":  # a use; w and v are weak references
                    used.append((r, layer, obj, name))
                elif kind in "WV":  # a weak definition
                    weak[name] = min(weak.get(name, r), r)
                elif kind in "TDBRGSCu":
                    strong[name] = min(strong.get(name, r), r)
    problems = []
    for r, layer, obj, name in used:
        if name in strong and strong[name] > r and not (name in weak and weak[name] <= r):
            problems.append(f"{os.path.basename(obj)} ({layer}) uses {name}, defined in {layers[strong[name]]}")
    for name, r in weak.items():
        if name in strong and strong[name] > r:
            problems.append(f"{name}: a weak definition in {layers[r]} is replaced by {layers[strong[name]]}")
    return sorted(set(problems))


def main(argv):
    args = argv[1:]
    listing = None
    if args[:1] == ["--objects"]:
        listing = args[1]
        args = args[2:]
    repo = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    layers = read_layers(repo)
    problems = check_objects(listing, layers) if listing else check_includes(repo, layers) + check_circles(repo, layers)
    for p in problems:
        print(p)
    what = "symbols" if listing else "includes"
    if problems:
        print(f"check_layers: {len(problems)} {what} point up the layers or close a circle ({' < '.join(layers)})")
        return 1
    print(f"check_layers: every {what[:-1]} looks down{'' if listing else ', no header includes itself'} ({' < '.join(layers)})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
