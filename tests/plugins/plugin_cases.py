#!/usr/bin/env python3
"""Plug-in libraries loaded by the real program (no graphics) through an execute-path folder:
named plug-ins and their function table, the update plug-in (update, copy, paste and the
relaxation step's external force), the hedgehog generator, and the refusals (secure mode, names
with folders, relative execute-path entries, counts beyond what the arrays can take).

usage: plugin_cases.py QUIXORAN_BINARY PLUGIN_FOLDER
Each case: lines fed on standard input ({dir} is the plug-in folder), texts that must appear in the
output in this order, texts that must not appear, and file line counts after the run.
"""
import os, shutil, subprocess, sys, tempfile

binary, plugin_dir = sys.argv[1], os.path.abspath(sys.argv[2])

SQUARE = ["addbead 0 0 0", "addbead 1 0 0", "addbead 1 1 0", "addbead 0 1 0", "close all"]

CASES = [
    {"name": "named plug-in: init, lookup, callback through send_command and start_component",
     "input": ["path {dir} x", "par3 = 2.5", "plugin load named", 'plugin call named "par par3"',
               'plugin call named "ring 6"', "par nbeads", "par ncomps", "bead 2",
               "plugin load named", "plugin unload named", "plugin call named x", "plugin unload named"],
     "expect": ["space for 10 plugins allocated", "looking for `libnamed.so'",
                "loaded plugin from `{dir}/libnamed.so'", "can't find function `no_such_function'",
                "plugin callback is `named_callback'", "par3 = 2.500000", "nbeads = 6", "ncomps = 1",
                "-2.000000 3.464102 0.000000",
                "closing old `named' plugin", "loaded plugin from", "closing old `named' plugin",
                "no plugin with name `named'", "no `named' plugin opened"]},
    {"name": "a callback refused: none named, or one the library lacks; the slot is freed",
     "input": ["path {dir} x", "plugin load silent", "plugin call silent x", "plugin load missing",
               "plugin call missing x", "plugin unload missing"],
     "expect": ["loaded plugin from `{dir}/libsilent.so'", "can't find plugin callback function!",
                "no plugin with name `silent'", "plugin callback is `missing_callback'",
                "can't find plugin callback function!", "no plugin with name `missing'",
                "no `missing' plugin opened"],
     "absent": ["plugin callback is `named_callback'"]},
    {"name": "slot table: the first command makes 10, alloc grows to 108 at most and keeps loaded plug-ins",
     "input": ["path {dir} x", "plugin load named", "plugin alloc 5", "plugin alloc 108", "plugin alloc 109",
               'plugin call named "par par4"'],
     "expect": ["space for 10 plugins allocated", "space for 108 plugins allocated",
                "absurd value of `109' plugins requested (maximum is 108), ignoring you...", "par4 = 0.000000"],
     "absent": ["space for 5 plugins"]},
    {"name": "native code only from absolute execute-path folders, never from names with folders",
     "copy": ["libnamed.so"],
     "input": ["path . x", "plugin load named", "plugin load ../named", "plugin load a/b",
               "plugin call named x"],
     "expect": ["looking for `libnamed.so'", "can't open file `libnamed.so'",
                "plug-in name `../named' refused", "plug-in name `a/b' refused", "no plugin with name `named'"],
     "absent": ["loaded plugin from"]},
    {"name": "secure mode loads no plug-in of any kind",
     "args": ["-securely"],
     "input": ["path {dir} x"] + SQUARE + ["plugin load named", "plugin tinit", "plugin genHH load",
               "extforce = 1", "go 3", "par nbeads"],
     "expect": ["secure mode: not loading plug-in `named'", "secure mode: not loading plug-in `libupdate.so'",
                "secure mode: not loading plug-in `libgenHH.so'", "nbeads = 4"],
     "absent": ["loaded plugin from", "Opened library"],
     "counts": [("update_calls.txt", None)]},
    {"name": "update plug-in: update, paste and copy, then closed",
     "input": ["path {dir} x"] + SQUARE + ["plugin tupdate", "plugin tinit", "plugin tinit", "plugin tupdate",
               "bead 2", "plugin tpaste", "plugin tcopy", "bead 2", "par ncomps", "par nbeads",
               "plugin tclose", "plugin tupdate", "plugin tclose"],
     "expect": ["no plugin defined!", "Opened library `{dir}/libupdate.so'",
                "Found update(), copy(), and paste() functions!", "plugin already opened",
                "2.000000 2.000000 0.000000", "2.000000 2.000000 10.000000", "ncomps = 1", "nbeads = 4",
                "no plugin defined!", "not loaded"],
     "counts": [("update_calls.txt", 1)]},
    {"name": "external force: the relaxation step loads the update plug-in and calls it each step",
     "input": ["path {dir} x"] + SQUARE + ["extforce = 1", "go 3", "extforce = 0", "go 2"],
     "expect": ["Opened library `{dir}/libupdate.so'"],
     "counts": [("update_calls.txt", 3)]},
    {"name": "external force without the library: one complaint, not one a step",
     "input": SQUARE + ["extforce = 1", "go 4", "par nbeads"],
     "expect": ["can't open plugin `libupdate.so'", "nbeads = 4"],
     "once": ["can't open plugin `libupdate.so'"]},
    {"name": "hedgehog generator: loaded on first use, refused counts leave the knot",
     "input": ["plugin genHH 6", "path {dir} x"] + SQUARE + ["plugin genHH 8", "plugin genHH load", "plugin genHH 8",
               "par nbeads", "par ncomps", "bead 1", "plugin genHH 13", "par nbeads", "plugin genHH 0",
               "plugin genHH 100000", "par nbeads", "plugin genHH 30000", "par nbeads", "plugin GENHH 10",
               "par nbeads", "plugin genHH nonsense"],
     "expect": ["can't open file `libgenHH.so'", "plugin not loaded", "plugin not loaded",
                "loaded plugin from `{dir}/libgenHH.so'", "generalized hedgehog knot created with 8 edges",
                "nbeads = 8", "ncomps = 1", "4.242641 4.242641 0.00", "nbeads = 8", "too few new beads",
                "too many beads (100000) to make construction", "nbeads = 8",
                "generalized hedgehog knot created with 30000 edges", "nbeads = 30000",
                "generalized hedgehog knot created with 10 edges", "nbeads = 10", "usage: plugin genHH load|N"]},
    {"name": "keywords: unknown ones and what needs a name",
     "input": ["plugin bogus", "plugin call", "plugin load"],
     "expect": ["unknown option `bogus'", "no plugin with name `'", "no plug-in name given"]},
]


def run(case):
    work = tempfile.mkdtemp(prefix="qxplug")
    try:
        for name in case.get("copy", []):
            shutil.copy(os.path.join(plugin_dir, name), work)
        lines = "\n".join(l.replace("{dir}", plugin_dir) for l in case["input"]) + "\n"
        env = dict(os.environ, HOME=work, TZ="UTC", LC_ALL="C")
        p = subprocess.run([binary, "-nographics"] + case.get("args", []), input=lines, cwd=work, env=env,
                           capture_output=True, text=True, timeout=120)
        out = p.stdout + p.stderr
        bad = []
        if p.returncode != 0:
            bad.append("exit status %d" % p.returncode)
        at = 0
        for want in case["expect"]:
            want = want.replace("{dir}", plugin_dir)
            i = out.find(want, at)
            if i < 0:
                bad.append("missing (in order): " + want)
            else:
                at = i + len(want)
        for no in case.get("absent", []):
            if no in out:
                bad.append("present: " + no)
        for once in case.get("once", []):
            if out.count(once) != 1:
                bad.append("%r %d times" % (once, out.count(once)))
        for fname, n in case.get("counts", []):
            path = os.path.join(work, fname)
            got = None if not os.path.exists(path) else len(open(path).read().splitlines())
            if got != n:
                bad.append("%s: %s lines, expected %s" % (fname, got, n))
        if bad:
            print("FAIL:", case["name"])
            for b in bad:
                print("   ", b)
            print(out)
        return not bad
    finally:
        shutil.rmtree(work, ignore_errors=True)


failed = [c["name"] for c in CASES if not run(c)]
print("%d of %d cases passed" % (len(CASES) - len(failed), len(CASES)))
sys.exit(1 if failed else 0)
