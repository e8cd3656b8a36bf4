#!/usr/bin/env python3
"""Checks that no header of a layer names a module of a higher layer.

A lower layer reaches up only through event lists and service tables it owns (core/subscribers.h);
such a table says what the lower layer offers or announces, not who fills or hears it. This check
reads every header of every layer (the order from cmake/Layers.cmake) and reports each identifier
or comment word that names a module of a layer above: its folder, a subfolder, or one of the
module names listed below.

  check_layer_names.py [REPO]          prints each finding as "path:line: layer names HIGHER (name):
                                       text" and exits 1 when there is one

Identifiers are split into their words (snake_case and CamelCase); comments are read word by word.
A name is one or more words and also matches its plural. Only names that mean the module itself
are listed: words a lower layer uses in their plain sense (a window coordinate, the view window a
frame is drawn in, a cubic lattice, a DNA sequence, a tube radius, a console line) are not, nor a
name one of the layer's own modules (or a lower one's) bears, such as core's speech program.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_layers import read_layers  # noqa: E402

HEADER_ENDINGS = (".h", ".hpp", ".inc")

# The names that mean a module of the layer they are listed under (lower case, words apart).
MODULE_NAMES = {
    "dynamics": ["dynamics", "relaxation", "relax", "relax services", "mangle", "mangling"],
    "construct": ["graph mode", "graph draw"],
    "tangles": ["tangle template", "tangle holder", "holder view", "tcalc"],
    "velmora": ["velmora", "reaction tree", "knot distance"],
    "lattice": ["lattice engine", "lattice command", "lattice marker", "bfacf", "clk"],
    "celtic": ["celtic"],
    "dna": ["dna model", "dna display", "dna loop", "bptriad"],
    "fourd": ["fourd", "four d"],
    "render": ["render", "renderer", "specials", "stereo", "anaglyph", "tube mesher",
               "draw hook", "image hook", "writer method"],
    "ui": ["ui", "panel", "control panel", "command window", "window layer",
           "edit mode", "sketch mode", "edit overlay", "edit page", "txt overlay", "bead label",
           "fun sound", "help window", "trackball", "exhibit", "function key", "portal",
           "zoo grid", "tool page", "construction page", "celtic page", "celtic portal",
           "velmora label", "view callback", "link hook", "mouse tool"],
    "scenery": ["scenery", "image reader", "proximity map", "particle", "field line"],
    "export": ["export layer", "exporter", "psout", "pdf script"],
    "interop": ["interop", "lua", "osc", "midi", "d bus", "dbus", "plugin", "plug in", "twin instance",
                "speech", "openal", "procomp"],
    "app": ["app", "wiring"],
}

WORD = re.compile(r"[A-Za-z][A-Za-z0-9]*")
CAMEL = re.compile(r"[A-Z]+(?![a-z])|[A-Z]?[a-z0-9]+")


def words_of(text):
    """The lower-case words of a text: identifiers split at underscores and case changes."""
    out = []
    for token in WORD.findall(text):
        for part in token.split("_"):
            out.extend(w.lower() for w in CAMEL.findall(part))
    return out


def split_line(line, in_block):
    """(code, comment, in_block) of one line; strings are dropped from the code."""
    code, comment = [], []
    i = 0
    while i < len(line):
        if in_block:
            end = line.find("*/", i)
            if end < 0:
                comment.append(line[i:])
                return "".join(code), " ".join(comment), True
            comment.append(line[i:end])
            i = end + 2
            in_block = False
            continue
        if line.startswith("//", i):
            comment.append(line[i + 2:])
            break
        if line.startswith("/*", i):
            in_block = True
            i += 2
            continue
        if line[i] == '"':
            end = i + 1
            while end < len(line) and line[end] != '"':
                end += 2 if line[end] == "\\" else 1
            code.append(" ")
            i = end + 1
            continue
        code.append(line[i])
        i += 1
    return "".join(code), " ".join(comment), in_block


def name_table(layers):
    """{first word: [(words, layer rank, layer, name)]} for the listed names, plurals included."""
    rank = {name: i for i, name in enumerate(layers)}
    table = {}
    for layer, names in MODULE_NAMES.items():
        if layer not in rank:
            continue
        for name in names:
            words = name.split()
            for form in (words, words[:-1] + [words[-1] + "s"]):
                table.setdefault(form[0], []).append((form, rank[layer], layer, name))
    return table


def own_names(repo, layers):
    """For each layer rank, the folder and file names (as words) at that rank or below: a name one
    of the layer's own modules bears whole (core's speech module, say) is its own word there."""
    seen, out = set(), []
    for layer in layers:
        for folder, dirs, files in os.walk(os.path.join(repo, layer)):
            for name in dirs + files:
                seen.add(" ".join(words_of(os.path.splitext(name)[0])))
        out.append(set(seen))
    return out


def findings_in(words, table, own_rank, own):
    found = []
    for i, w in enumerate(words):
        for form, r, layer, name in table.get(w, ()):
            if r <= own_rank or words[i:i + len(form)] != form:
                continue
            if name not in own and name + "s" not in own:
                found.append((layer, name))
    return found


def check(repo, layers):
    rank = {name: i for i, name in enumerate(layers)}
    table = name_table(layers)
    own = own_names(repo, layers)
    problems = []
    for layer in layers:
        for folder, _, files in sorted(os.walk(os.path.join(repo, layer))):
            for file in sorted(files):
                if not file.endswith(HEADER_ENDINGS):
                    continue
                path = os.path.join(folder, file)
                where = os.path.relpath(path, repo)
                in_block = False
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        code, comment, in_block = split_line(line.rstrip("\n"), in_block)
                        if re.match(r"\s*#\s*include", code):
                            continue
                        seen = set()
                        for part in (code, comment):
                            for higher, name in findings_in(words_of(part), table, rank[layer], own[rank[layer]]):
                                if (higher, name) not in seen:
                                    seen.add((higher, name))
                                    problems.append(f"{where}:{number}: {layer} names {higher} ({name}): {line.strip()}")
    return problems


def main(argv):
    args = argv[1:]
    repo = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    layers = read_layers(repo)
    problems = check(repo, layers)
    for p in problems:
        print(p)
    if problems:
        print(f"check_layer_names: {len(problems)} names of higher modules in lower-layer headers")
        return 1
    print("check_layer_names: no header names a module of a higher layer")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
