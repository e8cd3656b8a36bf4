#!/usr/bin/env python3
"""Makes home/resource/poly.txt, the table the id command looks knots up in: for every entry of
the knot table, the HOMFLY-PT polynomial the homfly command prints for the table file, and for its
mirror image (reflect z) when that differs, with the names that have it ('*' marks the mirror).
Keys carry single blanks between words, as the id script joins them.

    scripts/make_knot_polynomials.py BUILD/quixoran
"""
import os, re, subprocess, sys, tempfile

here = os.path.dirname(os.path.abspath(sys.argv[0]))
out_path = os.path.join(here, "..", "home", "resource", "poly.txt")


def main():
    quixoran = sys.argv[1]
    script = []
    for i in range(1, 385):
        script += ["echo entry %d" % i, "knot number %d" % i, "echo plain", "homfly",
                   "reflect z", "echo mirror", "homfly"]
    # The last entry's text ends at this marker, before the exit text of the program.
    script.append("echo end of entries")
    with tempfile.TemporaryDirectory() as work:
        run = subprocess.run([quixoran, "-nographics"], input="\n".join(script) + "\n", capture_output=True, text=True,
                             cwd=work, env=dict(os.environ, HOME=work), timeout=1200)
    out = run.stdout.replace("Quixoran> ", "")
    if "\nend of entries\n" not in out:
        sys.exit("the program stopped before the last entry")
    out = out.split("\nend of entries\n", 1)[0] + "\n"
    table = {}
    order = []
    for chunk in re.split(r"^entry \d+\n", out, flags=re.M)[1:]:
        loaded = re.search(r"(?:knot|link) loaded from `([^']+)'", chunk)
        if not loaded:
            continue
        name = loaded.group(1)
        plain = chunk.split("plain\n", 1)[1].split("mirror\n", 1)
        def poly(text):
            lines = [l.strip() for l in text.split("\n") if l.strip() and not l.startswith(" ***")]
            lines = [l for l in lines if "loaded" not in l and not l.startswith("reflect")]
            return " ".join(" ".join(lines).split())
        p, m = poly(plain[0]), poly(plain[1])
        for key, label in ((p, name), (m, name + "*")):
            if not key or (label.endswith("*") and m == p):
                continue
            if key not in table:
                table[key] = []
                order.append(key)
            if label not in table[key]:
                table[key].append(label)
    with open(out_path, "w") as f:
        for key in order:
            f.write("%s|%s\n" % (key, ",".join(table[key])))
    print("%d polynomials written to %s" % (len(order), out_path))


if __name__ == "__main__":
    main()
