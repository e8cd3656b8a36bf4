#!/usr/bin/env python3
"""A psout far too large to wait for (a shaded psmode with images of 300 x 300 pixels: some 2 GB)
answers SIGUSR2 while it runs: the command ends with its message, the file it would have replaced
keeps its old bytes, no temporary is left beside it, and the next psout writes a whole file.

The signal is sent again and again until the line after psout has run; the test waits for what the
program prints, never for a fixed time. Usage: psout_interrupt.py BINARY
"""
import os, signal, sys, tempfile, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "interop"))
from headless_program import HeadlessProgram  # noqa: E402

BIN = os.path.abspath(sys.argv[1])
OLD = b"%!PS the old picture\n"


def main():
    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)
            print("FAIL:", what)

    with tempfile.TemporaryDirectory() as work:
        target = os.path.join(work, "big.eps")
        with open(target, "wb") as f:
            f.write(OLD)
        run = HeadlessProgram(BIN, work, 120.0)
        for line in ["torus 2 3 100", "psmode = 10", "psM = 300", "psN = 300", "echo start"]:
            run.send(line)
        check(run.wait_for("start\n"), "the set-up ran")
        before = len(run.text())
        run.send("psout big")
        run.send("echo after")
        sent = time.time()
        # A signal that comes before psout has begun is served between lines and stops nothing:
        # it is sent again until the line after psout has run.
        ended = run.wait_for("after\n", poke=lambda: run.p.send_signal(signal.SIGUSR2))
        check(ended, "psout ends at the interrupt and the next line runs")
        part = run.text()[before:]
        check("*** psout interrupted" in part, "psout says it was interrupted")
        check("PostScript written" not in part, "no success message")
        print("psout stopped %.2f s after it was sent" % (time.time() - sent))
        with open(target, "rb") as f:
            check(f.read() == OLD, "the old file keeps its bytes")
        left = sorted(n for n in os.listdir(work) if n != ".Quixoran")
        check(left == ["big.eps"], "nothing left beside it: %s" % left)
        for line in ["psM = 4", "psN = 4", "psout big", "echo again"]:
            run.send(line)
        check(run.wait_for("again\n"), "the next psout runs")
        with open(target, "rb") as f:
            text = f.read()
        check(text.startswith(b"%!PS-Adobe") and text.rstrip().endswith(b"grestore"),
              "the next psout writes a whole file")
        run.send("stop")
        run.p.wait(timeout=120)
        if failures:
            print(run.text()[-3000:])
    print("%d passed, %d failed" % (0 if failures else 1, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
