#!/usr/bin/env python3
"""Command throughput and start-up time of the real quixoran binary (no graphics).

Usage: bench/throughput.py [path/to/quixoran]   (default: build/quixoran)

Prints, for each workload, the wall time and the command lines per second, with the start-up
cost (measured separately) taken off. Output of the program goes to /dev/null.
"""
import os, statistics, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
BINARY = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "quixoran")


def run(stdin_text, cwd):
    t0 = time.perf_counter()
    p = subprocess.run([BINARY, "-nographics"], input=stdin_text.encode(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, cwd=cwd, env=dict(os.environ, HOME=cwd))
    t = time.perf_counter() - t0
    if p.returncode != 0:
        raise SystemExit(f"quixoran exited with status {p.returncode}")
    return t


def mixed_script(n):
    # A mix of what scripts do: assignments, listings, echo, splitting, comments, repetition.
    lines = [
        "i = 1",
        "i+= 2",
        "j*= 1.5",
        "par verbose",
        "echo step done",
        "nop; nop % two commands and a comment",
        "% a comment line",
        "#3 nop",
        "prompt qx>",
        "version s",
    ]
    return "\n".join(lines[k % len(lines)] for k in range(n)) + "\n"


def main():
    with tempfile.TemporaryDirectory(prefix="qxbench-") as work:
        startups = sorted(run("", work) for _ in range(21))
        startup = statistics.median(startups)
        print(f"start-up and exit: median {startup * 1e3:.1f} ms (min {startups[0] * 1e3:.1f} ms, 21 runs)")

        def report(name, lines, text):
            t = run(text, work)
            net = max(t - startup, 1e-9)
            print(f"{name}: {t:.3f} s, {lines / net:,.0f} lines/s ({net / lines * 1e6:.2f} us per line)")

        report("#1000000 nop", 1_000_000, "#1000000 nop\n")
        assignments = "".join("i = %d\n" % k if k % 2 else "i+= 1\n" for k in range(1_000_000))
        report("1000000 assignments on standard input", 1_000_000, assignments)
        script = os.path.join(work, "mixed.qxs")
        with open(script, "w") as f:
            f.write(mixed_script(100_000))
        report("100000-line mixed script (<mixed.qxs)", 100_000, "<mixed.qxs\n")


if __name__ == "__main__":
    main()
