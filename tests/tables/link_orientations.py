#!/usr/bin/env python3
"""id names every link of the knot table in every orientation of its components.

Each table entry of more than one component is loaded and identified as it is, then with each of
its components reversed in turn (revbeads k): every answer must be "link is ..." naming the table's
link (without a star: reversing a component is no mirror image, though where the polynomial of the
reversed link is the mirror's the answer names both). torus 2 4 is 4^2_1 (in either chirality).

Usage: link_orientations.py QUIXORAN
"""
import os, re, subprocess, sys, tempfile

ENTRIES = 384


def run(quixoran, script, work):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN")}
    env.update({"HOME": work, "LC_ALL": "C"})
    env.pop("DISPLAY", None)
    out = subprocess.run([quixoran, "-nographics"], input="\n".join(script) + "\n", capture_output=True, text=True,
                         cwd=work, env=env, timeout=280).stdout
    return out.replace("Quixoran> ", "")


def main():
    quixoran = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        script = []
        for i in range(1, ENTRIES + 1):
            script += ["echo entry %d" % i, "knot number %d" % i, "info"]
        out = run(quixoran, script, work)
        links = {}
        parts = re.split(r"^entry (\d+)\n", out, flags=re.M)
        for i, chunk in zip(parts[1::2], parts[2::2]):
            loaded = re.search(r"link loaded from `([^']+)'", chunk)
            count = re.search(r"^ *(\d+) components,", chunk, flags=re.M)
            if loaded and count:
                links[int(i)] = (os.path.basename(loaded.group(1)), int(count.group(1)))
        if len(links) < 100:
            failures.append("only %d links in the table" % len(links))
        script = ["verbose = 0"]
        asked = []
        for i, (name, n) in sorted(links.items()):
            for k in [None] + list(range(n)):
                asked.append((name, k))
                script += ["knot number %d" % i] + ([] if k is None else ["revbeads %d" % k])
                script += ["echo ask %d" % (len(asked) - 1), "id"]
        asked.append(("4.2.1", "torus 2 4"))
        script += ["torus 2 4", "echo ask %d" % (len(asked) - 1), "id"]
        out = run(quixoran, script, work)
        answers = dict(re.findall(r"^ask (\d+)\n(.*)$", out, flags=re.M))
        for number, (name, k) in enumerate(asked):
            answer = answers.get(str(number), "")
            labels = answer[len("link is "):].split(" or ") if answer.startswith("link is ") else []
            star = r"\*?" if k == "torus 2 4" else ""  # the left-handed one of the pair
            if not any(re.fullmatch(re.escape(name) + star + r"( \(components? [\d ]+ reversed\))?", l) for l in labels):
                what = "as it is" if k is None else ("with component %d reversed" % k if isinstance(k, int) else k)
                failures.append("%s %s: %s" % (name, what, answer or "no answer"))
    for f in failures:
        print("FAIL " + f)
    print("%d links in %d orientations, %d failures" % (len(links), len(asked), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
