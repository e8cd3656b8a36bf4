#!/usr/bin/env python3
"""Counts the include cycles between modules inside each layer.

A module is a header with its source file (a/b.h and a/b.cpp are module a/b); module A depends on
module B when a file of A includes B's header. Modules that reach each other through such includes
form one cycle (a strongly connected component of more than one module). The layers come from
cmake/Layers.cmake.
Usage: module_cycles.py [--list] [REPO]. Prints, for each layer with a cycle, the number of cycles
and the modules in them (with --list, the modules by name), then the totals. Exits 0.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_layers import read_layers  # noqa: E402

ANY_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_ENDINGS = (".cpp", ".h", ".inc", ".c", ".hpp")


def modules_of(repo, layer):
    """module name -> set of included module names, within the layer."""
    files = {}
    for root, _, names in os.walk(os.path.join(repo, layer)):
        for name in names:
            if name.endswith(SOURCE_ENDINGS):
                path = os.path.join(root, name)
                files[os.path.relpath(path, repo)] = path
    module = {rel: os.path.splitext(rel)[0] for rel in files}
    headers = {rel: module[rel] for rel in files if rel.endswith((".h", ".hpp", ".inc"))}
    deps = {m: set() for m in module.values()}
    for rel, path in files.items():
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = ANY_INCLUDE.match(line)
                if m and m.group(1) in headers and headers[m.group(1)] != module[rel]:
                    deps[module[rel]].add(headers[m.group(1)])
    return deps


def cycles(deps):
    """The strongly connected components of more than one module (Tarjan, iterative)."""
    index, low, on_stack, stack, out = {}, {}, set(), [], []
    counter = 0
    for start in sorted(deps):
        if start in index:
            continue
        work = [(start, iter(sorted(deps[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(deps[child]))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                comp = []
                while True:
                    top = stack.pop()
                    on_stack.discard(top)
                    comp.append(top)
                    if top == node:
                        break
                if len(comp) > 1:
                    out.append(sorted(comp))
    return out


def main():
    args = sys.argv[1:]
    listing = "--list" in args
    args = [a for a in args if a != "--list"]
    repo = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    total_cycles = total_modules = 0
    for layer in read_layers(repo):
        found = cycles(modules_of(repo, layer))
        if not found:
            continue
        sizes = [len(c) for c in found]
        total_cycles += len(found)
        total_modules += sum(sizes)
        print("%s: %d cycle%s of %s modules" % (layer, len(found), "" if len(found) == 1 else "s",
                                                 " + ".join(str(n) for n in sizes)))
        if listing:
            for c in found:
                print("   " + " ".join(c))
    print("total: %d cycles, %d modules in them" % (total_cycles, total_modules))
    return 0


if __name__ == "__main__":
    sys.exit(main())
