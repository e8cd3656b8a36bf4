#!/usr/bin/env python3
"""The committed collections of home/tables/ are what the knot command expects of them.

- c3..c8 and d3..d8 hold exactly the files 0.k .. (count-1).k of the program's counts, and each
  loads as a closed knot or link whose segments keep apart;
- every line of SpecialCollection.txt and of newcd/Manifest.txt names a file that loads the same way;
- every table name of each set (basic, ms/, mseq/, mscl/) has its '_' name beside it, a link to the
  same file.

Usage: check_collections.py QUIXORAN TABLES
"""
import os, re, subprocess, sys, tempfile

COUNTS = {"c": [160, 162, 160, 134, 160, 63], "d": [160, 160, 160, 160, 160, 64]}


def main():
    quixoran, tables = sys.argv[1], sys.argv[2]
    failures = []
    files = []
    for letter, counts in COUNTS.items():
        for n, count in zip(range(3, 9), counts):
            folder = "%s%d" % (letter, n)
            have = sorted(os.listdir(os.path.join(tables, folder)))
            want = sorted("%d.k" % k for k in range(count))
            if have != want:
                failures.append("%s holds %d files, expected 0.k .. %d.k" % (folder, len(have), count - 1))
            files += [folder + "/" + f for f in want]
    for listing, prefix in (("SpecialCollection.txt", ""), ("newcd/Manifest.txt", "newcd/")):
        names = [l.strip() for l in open(os.path.join(tables, listing)) if len(l.strip()) >= 3]
        if not names:
            failures.append("%s lists nothing" % listing)
        files += [prefix + n for n in names]
    for folder in ("", "ms", "mseq", "mscl"):
        path = os.path.join(tables, folder)
        for f in os.listdir(path):
            if re.fullmatch(r"\d+(\.\d+){1,2}", f):
                alias = os.path.join(path, f.replace(".", "_"))
                if not (os.path.islink(alias) and os.readlink(alias) == f):
                    failures.append("%s has no '_' link to %s" % (folder or ".", f))

    script = ["verbose = 0"]
    for i, f in enumerate(files):
        script += ["echo case %d" % i, "load " + f, 'if mindist > 0 then "echo distance-ok" else "echo distance-zero"']
    with tempfile.TemporaryDirectory() as work:
        run = subprocess.run([quixoran, "-nographics"], input="\n".join(script) + "\n", capture_output=True,
                             text=True, cwd=work, timeout=280, env=dict(os.environ, HOME=work, QUIXORAN_PATH=tables))
    chunks = re.split(r"case (\d+)\n", run.stdout)
    results = {int(chunks[k]): chunks[k + 1] for k in range(1, len(chunks) - 1, 2)}
    for i, f in enumerate(files):
        text = results.get(i, "")
        if "distance-ok" not in text or "***" in text:
            failures.append("%s: %s" % (f, " ".join(text.replace("Quixoran> ", "").split())[:200]))
    for line in failures:
        print("FAIL " + line)
    print("%d collection files, %d failures" % (len(files), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
