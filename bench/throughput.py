#!/usr/bin/env python3
"""Command throughput and start-up time of the real quixoran binary (no graphics).

Usage: bench/throughput.py [path/to/quixoran]   (default: build/quixoran)

Prints the peak memory of load + dowker of a 10^6-bead knot beside its raw coordinates (three
doubles a bead), of `refine nbeads` to 10^6 beads beside `torus` making as many, of `spin` of a
10^5-bead knot beside the bytes of its records, `homfly` and `id` of a 10^6-bead trefoil beside
`dowker` (one crossing search and its code), the start-up to exit beside tclsh's (`echo exit | tclsh`, the plain reference, runs taken in
turn so both see the same load) and, for each workload, the wall time and the command lines per
second, with the start-up cost (measured separately) taken off. Output of the program goes to
/dev/null.
"""
import os, shutil, statistics, subprocess, sys, tempfile, time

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


def startup_beside_tclsh(work, runs=41):
    """Medians of start-up to exit: quixoran -nographics and tclsh, each reading "exit"."""
    ours, tcl = [], []
    for _ in range(runs):
        ours.append(run("exit\n", work))
        t0 = time.perf_counter()
        subprocess.run(["tclsh"], input=b"exit\n", stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=work)
        tcl.append(time.perf_counter() - t0)
    return statistics.median(ours), statistics.median(tcl), min(ours), min(tcl)


def peak_kib(lines, cwd):
    """Peak resident size of one run of the program on these command lines, in KiB."""
    p = subprocess.Popen([BINARY, "-nographics"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, cwd=cwd, env=dict(os.environ, HOME=cwd))
    p.stdin.write("".join(l + "\n" for l in lines).encode())
    p.stdin.close()
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        raise SystemExit(f"quixoran exited with status {p.returncode}")
    return usage.ru_maxrss


def memory_of_load_and_dowker(work, beads=1_000_000):
    # The knot: a torus knot refined to 10^6 beads, saved in the native format.
    peak_kib(["allocate %d" % (beads + 10), "torus 2 3 %d" % (beads // 100), "refine 10", "refine 10",
              "save big.k"], work)
    base = peak_kib(["allocate %d" % (beads + 10)], work)
    load = peak_kib(["allocate %d" % (beads + 10), "load big.k"], work)
    both = peak_kib(["allocate %d" % (beads + 10), "load big.k", "mxbx = %d" % beads, "dowker"], work)
    raw = beads * 24 / 1024
    print(f"peak memory at {beads} beads: start-up {base / 1024:.0f} MiB, load {load / 1024:.0f} MiB, "
          f"load + dowker {both / 1024:.0f} MiB; raw coordinates {raw / 1024:.0f} MiB: "
          f"{both / raw:.1f}x ({(both - base) / raw:.1f}x above the start-up's)")


def memory_of_refine_and_spin(work, beads=1_000_000, spun=100_000):
    base = peak_kib(["allocate %d" % (beads + 10)], work)
    torus = peak_kib(["allocate %d" % (beads + 10), "torus 2 3 %d" % beads], work)
    refine = peak_kib(["allocate %d" % (beads + 10), "torus 2 3 1000", "refine nbeads %d" % beads], work)
    print(f"peak memory of refine nbeads {beads} (from 1000 beads) {refine / 1024:.0f} MiB beside torus 2 3 {beads} "
          f"{torus / 1024:.0f} MiB: {refine / torus:.2f}x ({(refine - base) / (torus - base):.2f}x above the "
          f"start-up's {base / 1024:.0f} MiB)")
    knot = ["allocate %d" % (spun + 10), "torus 2 3 %d" % spun, "splane 0 1"]
    before = peak_kib(knot, work)
    spin = peak_kib(knot + ["spin"], work)
    records = 30 * spun * 256 / 1024  # 4dss = 30 records of 256 bytes a bead
    print(f"peak memory of spin at {spun} beads: {spin / 1024:.0f} MiB (the knot alone {before / 1024:.0f} MiB, "
          f"its records {records / 1024:.0f} MiB)")


def crossing_commands_beside_dowker(work, beads=1_000_000, rounds=5):
    """Medians of `rounds` runs of each command after the same set-up, the set-up alone taken off."""
    setup = "allocate %d\ntorus 2 3 %d\nmxbx = %d\n" % (beads + 10, beads, beads + 10)
    times = {}
    for command in ["", "dowker", "homfly", "id"]:
        times[command] = statistics.median(run(setup + command + "\n", work) for _ in range(rounds))
    net = {c: max(times[c] - times[""], 1e-9) for c in ["dowker", "homfly", "id"]}
    print(f"at {beads} beads (trefoil, 3 crossings), set-up taken off: dowker {net['dowker'] * 1e3:.0f} ms, "
          f"homfly {net['homfly'] * 1e3:.0f} ms ({net['homfly'] / net['dowker']:.2f}x), "
          f"id {net['id'] * 1e3:.0f} ms ({net['id'] / net['dowker']:.2f}x)")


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
        memory_of_load_and_dowker(work)
        memory_of_refine_and_spin(work)
        crossing_commands_beside_dowker(work)
        if not shutil.which("tclsh"):
            raise SystemExit("tclsh is the start-up reference: apt-get install tcl")
        startup, tcl, fastest, tcl_fastest = startup_beside_tclsh(work)
        print(f"start-up and exit: median {startup * 1e3:.1f} ms (min {fastest * 1e3:.1f} ms), "
              f"tclsh {tcl * 1e3:.1f} ms (min {tcl_fastest * 1e3:.1f} ms): {startup / tcl:.2f}x "
              f"(min {fastest / tcl_fastest:.2f}x, 41 runs each)")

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
