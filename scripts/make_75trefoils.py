#!/usr/bin/env python3
"""Writes home/basic/75trefoils.qxs: a zoo "trefoils" of 75 trefoil conformations, each a torus
knot (2, 3) or (3, 2) of 72 beads on its own torus radii, so that the zoo's movie can be tweened."""
import os

out = os.path.join(os.path.dirname(__file__), "..", "home", "basic", "75trefoils.qxs")
lines = ["% 75 trefoil conformations in the zoo `trefoils' (made by scripts/make_75trefoils.py)",
         "silent = 1", "zoo new trefoils"]
for i in range(75):
    p, q = (2, 3) if i % 2 == 0 else (3, 2)
    radius = 3.0 + 0.1 * (i % 25)
    tube = 0.8 + 0.15 * (i % 8)
    lines.append(f"torus {p} {q} 72 {radius:.1f} {tube:.2f}")
    lines.append(f"zoo add trefoil-{i + 1:02d}")
lines.append("silent = 0")
with open(out, "w") as f:
    f.write("\n".join(lines) + "\n")
