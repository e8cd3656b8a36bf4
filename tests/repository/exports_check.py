#!/usr/bin/env python3
"""The export check itself, on objects built here from a few lines: a name no other file uses is
found, whether it is a function or a variable and whether it is used nowhere or in its own file;
a name another file or a test uses, main, a function of C linkage, a static name and a class's
member pass; a name in the allow-file passes, and a line there that names nothing left to mend
fails. Usage: exports_check.py CHECK_SCRIPT (skipped, 77,
without a C++ compiler)."""
import os
import shutil
import subprocess
import sys
import tempfile

SOURCES = {
    "lib.cpp": """
        int shared_counter = 0;
        int lonely_counter = 0;
        static int hidden(int x) { return x + lonely_counter; }
        int used_here_only(int x) { return hidden(x) + 1; }
        int never_used(int x) { return x * 2; }
        int used_by_test(int x) { return used_here_only(x); }
        int used_by_main() { return shared_counter; }
        int allowed_for_now() { return 3; }
        extern "C" int plugin_entry(int x) { return x; }
        struct Thing { int member(); };
        int Thing::member() { return 4; }
    """,
    "main.cpp": """
        int used_by_main();
        int main() { return used_by_main(); }
    """,
    "test.cpp": """
        int used_by_test(int);
        extern int shared_counter;
        int run_test() { return used_by_test(shared_counter); }
    """,
}


def main():
    check = sys.argv[1]
    compiler = shutil.which("c++") or shutil.which("g++")
    if not compiler:
        return 77
    with tempfile.TemporaryDirectory() as top:
        objects = {}
        for name, text in SOURCES.items():
            # CMake's layout: <target>.dir/<source>.o
            folder = os.path.join(top, "lib.dir" if name != "test.cpp" else "test.dir")
            os.makedirs(folder, exist_ok=True)
            source = os.path.join(folder, name)
            open(source, "w").write(text)
            objects[name] = source + ".o"
            subprocess.run([compiler, "-c", "-O0", source, "-o", objects[name]], check=True)
        listing = os.path.join(top, "objects.txt")
        with open(listing, "w") as f:
            f.write(f"define {objects['lib.cpp']};{objects['main.cpp']}\nuse {objects['test.cpp']}\n")
        repo = os.path.join(top, "repo")
        os.makedirs(os.path.join(repo, "scripts"))
        open(os.path.join(repo, "scripts", "check_exports.allow"), "w").write("allowed_for_now  # lib.cpp\n")
        run = subprocess.run([sys.executable, check, listing, repo], capture_output=True, text=True)
        out = run.stdout
        found = sorted(line.split(": ", 1)[1].split(" is external")[0]
                       for line in out.splitlines() if "is external" in line)
        expected = ["lonely_counter", "never_used(int)", "used_here_only(int)"]
        if run.returncode != 1 or found != expected:
            print(out, run.stderr)
            print(f"expected exit 1 with {expected}, got {run.returncode} with {found}")
            return 1
        # With those listed too the check passes.
        with open(os.path.join(repo, "scripts", "check_exports.allow"), "a") as f:
            f.write("lonely_counter\nnever_used\nused_here_only\n")
        run = subprocess.run([sys.executable, check, listing, repo], capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stdout, run.stderr)
            return 1
        # A line for a name that another file uses, or that is gone, is stale.
        with open(os.path.join(repo, "scripts", "check_exports.allow"), "a") as f:
            f.write("used_by_test  # lib.cpp\ngone_long_ago\n")
        run = subprocess.run([sys.executable, check, listing, repo], capture_output=True, text=True)
        stale = sorted(line.split(": ", 1)[1].split(" is listed")[0]
                       for line in run.stdout.splitlines() if " is listed" in line)
        if run.returncode != 1 or stale != ["gone_long_ago", "used_by_test"]:
            print(run.stdout, run.stderr)
            print(f"expected exit 1 with the two stale lines, got {run.returncode} with {stale}")
            return 1
    print("exports_check: the check finds the one-file and unused names and the stale allow lines, and passes the rest")
    return 0


if __name__ == "__main__":
    sys.exit(main())
