#!/usr/bin/env python3
"""The mechanical part of keeping a one-file name to its file (see scripts/check_exports.py).

  make_static.py REPO FILE:NAME ...        adds `static` to NAME's definition in FILE and drops its
                                           declaration from the headers (with the comment of that
                                           declaration, which moves to the definition)
  make_static.py --remove REPO FILE:NAME   deletes NAME's definition from FILE (an unused one)

A function FILE calls before defining it keeps its declaration there, made static, after the
includes. A name it cannot handle safely (overloads, default arguments in the declaration, a
variable used before its definition, a declaration spread over lines it cannot read) is left alone
and printed with the reason. The build with warnings as errors is the judge of each result.
"""
import os
import re
import sys

HEADER_ENDINGS = (".h", ".hpp", ".inc")


def definition_lines(lines, name):
    """Indices of column-0 lines that define `name` (a function or a variable)."""
    found = []
    pattern = re.compile(r"^(?!static\b|extern\b|\s|//|#|return\b|namespace\b)[^;(]*?[\s*&]" + re.escape(name) +
                         r"\s*(\(|=|;|\[|\{)")
    for i, line in enumerate(lines):
        if pattern.match(line):
            if "(" in line.split(name, 1)[1][:2] and line.rstrip().endswith(";"):
                continue  # a declaration, not a definition
            found.append(i)
    return found


def comment_above(lines, i):
    start = i
    while start > 0 and lines[start - 1].lstrip().startswith("//"):
        start -= 1
    return start


def header_declarations(repo, name):
    """(path, first, last) of every declaration of name in a header."""
    found = []
    pattern = re.compile(r"^(extern\s+)?[A-Za-z_][^;()]*?[\s*&]" + re.escape(name) + r"\s*(\(|;|\[)")
    for top, dirs, files in os.walk(repo):
        dirs[:] = [d for d in dirs if not d.startswith(".") and d not in ("build",)]
        for f in files:
            if not f.endswith(HEADER_ENDINGS):
                continue
            path = os.path.join(top, f)
            lines = open(path, encoding="utf-8").read().split("\n")
            for i, line in enumerate(lines):
                if pattern.match(line):
                    last = i
                    while last < len(lines) and not lines[last].split("//", 1)[0].rstrip().endswith(";"):
                        if lines[last].rstrip().endswith("}") or last - i > 6:
                            last = -1
                            break
                        last += 1
                    found.append((path, i, last))
    return found


def used_before(lines, name, index):
    word = re.compile(r"\b" + re.escape(name) + r"\b")
    for line in lines[:index]:
        code = line.split("//", 1)[0]
        if word.search(code) and not code.lstrip().startswith("#"):
            return True
    return False


def make_static(repo, path, name):
    lines = open(path, encoding="utf-8").read().split("\n")
    defs = definition_lines(lines, name)
    if len(defs) != 1:
        return f"{len(defs)} definitions"
    d = defs[0]
    after = lines[d].split(name, 1)[1].lstrip()
    if not after.startswith("(") and "," in re.sub(r"\{[^}]*\}|\([^)]*\)|\[[^]]*\]", "", lines[d]):
        return "several names in one definition"
    decls = header_declarations(repo, name)
    if len(decls) > 1:
        return f"{len(decls)} declarations"
    forward = None
    if used_before(lines, name, d):
        # A function the file calls before it defines it keeps its declaration, now static, after
        # the includes; a variable cannot be declared static ahead of its definition.
        if not after.startswith("(") or not decls or decls[0][2] < 0:
            return "used before its definition"
        hpath, first, last = decls[0]
        hlines = open(hpath, encoding="utf-8").read().split("\n")
        forward = ["static " + hlines[first]] + hlines[first + 1:last + 1]
        forward[-1] = forward[-1].split("//", 1)[0].rstrip()
    moved = []
    if decls:
        hpath, first, last = decls[0]
        if last < 0:
            return "declaration not read"
        hlines = open(hpath, encoding="utf-8").read().split("\n")
        text = " ".join(hlines[first:last + 1])
        if "(" in text and "=" in text[text.index("("):]:
            return "default arguments"
        if "," in text and "(" not in text:
            return "several names in one declaration"
        start = comment_above(hlines, first)
        # The comment goes with the declaration only when it is the declaration's own.
        following = hlines[last + 1].strip() if last + 1 < len(hlines) else ""
        own = following == "" or following.startswith(("//", "}", "#")) or start == first
        if own and start < first and (start == 0 or hlines[start - 1].strip() == "" or hlines[start - 1].rstrip().endswith(";")):
            moved = hlines[start:first]
        else:
            start = first
        del hlines[start:last + 1]
        # A blank line left doubled where a block went.
        if 0 < start < len(hlines) and hlines[start].strip() == "" and hlines[start - 1].strip() == "":
            del hlines[start]
        open(hpath, "w", encoding="utf-8").write("\n".join(hlines))
    lines[d] = "static " + lines[d]
    if moved and not lines[d - 1].lstrip().startswith("//"):
        lines[d:d] = moved
    if forward:
        at = max(i for i, l in enumerate(lines) if l.startswith("#include")) + 1
        if lines[at].strip():
            lines[at:at] = [""]
        at += 1
        earlier = lines[at].startswith("static ") and lines[at].rstrip().endswith(");")
        lines[at:at] = forward + ([] if earlier else [""])
    open(path, "w", encoding="utf-8").write("\n".join(lines))
    return None


def remove_definition(path, name):
    lines = open(path, encoding="utf-8").read().split("\n")
    defs = [i for i, l in enumerate(lines) if re.match(r"^static\b[^;(]*?[\s*&]" + re.escape(name) + r"\s*(\(|=|;|\[|\{)", l)]
    if len(defs) != 1:
        return f"{len(defs)} static definitions"
    d = defs[0]
    depth, end, opened = 0, None, False
    for j in range(d, len(lines)):
        code = re.sub(r'"(\\.|[^"\\])*"|\'(\\.|[^\'\\])*\'', "", lines[j]).split("//", 1)[0]
        for ch in code:
            if ch in "{":
                depth += 1
                opened = True
            elif ch == "}":
                depth -= 1
        if (opened and depth == 0) or (not opened and code.rstrip().endswith(";")):
            end = j
            break
    if end is None:
        return "end not found"
    start = comment_above(lines, d)
    del lines[start:end + 1]
    if 0 < start < len(lines) and lines[start].strip() == "" and lines[start - 1].strip() == "":
        del lines[start]
    open(path, "w", encoding="utf-8").write("\n".join(lines))
    return None


def main(argv):
    args = argv[1:]
    remove = args[:1] == ["--remove"]
    if remove:
        args = args[1:]
    repo = args[0]
    for item in args[1:]:
        rel, name = item.split(":", 1)
        name = re.sub(r"\[abi:[^\]]*\]", "", name)
        path = os.path.join(repo, rel)
        try:
            why = remove_definition(path, name) if remove else make_static(repo, path, name)
        except (OSError, ValueError) as e:
            why = str(e)
        print(f"{'kept' if why else 'done'} {rel}:{name}{' (' + why + ')' if why else ''}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
