#!/usr/bin/env python3
"""Writes the help window's command pages home/basic/help/NAME.txt from home/doc/Help.txt (parts
separated by "---" lines, each part's first line the command word). Run from the source tree."""
import os, sys

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
src = os.path.join(root, "home", "doc", "Help.txt")
out = os.path.join(root, "home", "basic", "help")
os.makedirs(out, exist_ok=True)
with open(src, encoding="ascii") as f:
    parts = f.read().split("---\n")
for part in parts:
    lines = part.strip("\n").split("\n")
    key = lines[0].strip()
    if not key or "/" in key:
        continue
    with open(os.path.join(out, key + ".txt"), "w", encoding="ascii") as f:
        f.write("\n".join(lines[1:]).strip() + "\n")
