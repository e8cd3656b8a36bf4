#!/usr/bin/env python3
"""The layer-name check on a small tree made here: a lower header that names a module above is
found (in an identifier split at its words, and in a comment), plain-sense words and a layer's own
module name are not. Usage: layer_names.py CHECK_SCRIPT."""
import os, shutil, subprocess, sys, tempfile

CHECK = sys.argv[1]
LAYERS = "set(QX_LAYERS\n  core\n  model\n  ui\n  interop\n  app\n)\n"
CLEAN = {
    "core/platform/speech.h": "// Speech through the system's speech program.\nvoid speak();\n",
    "model/view.h": ("// Window coordinates of a bead, a cubic lattice step and a tube radius.\n"
                     "const char* title = \"panel\";\n"),
    "ui/panel/panel.h": "// The control panel shows the knot model's values.\nstruct PanelHooks {};\n",
}
FOUND = {
    "model/history.h": ("struct HistoryPanelHooks {\n"
                        "    void (*set_current_panel)(int) = nullptr;\n"
                        "};\n"),
    "core/output.h": "/* Text for the console,\n   the command window's, written by the Lua link. */\n",
}


def write(repo, files):
    for rel, text in files.items():
        path = os.path.join(repo, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def run(repo, *args):
    r = subprocess.run([sys.executable, CHECK, *args, repo], capture_output=True, text=True)
    return r.returncode, r.stdout


def main():
    failures = []
    repo = tempfile.mkdtemp(prefix="qxnames")
    try:
        write(repo, {"cmake/Layers.cmake": LAYERS, **CLEAN})
        code, out = run(repo)
        if code != 0:
            failures.append(f"plain words and own names were reported:\n{out}")
        write(repo, FOUND)
        code, out = run(repo)
        expected = ["model/history.h:1: model names ui (panel)", "model/history.h:2: model names ui (panel)",
                    "core/output.h:2: core names ui (command window)", "core/output.h:2: core names interop (lua)"]
        if code != 1 or any(e not in out for e in expected):
            failures.append(f"the names of modules above were not all reported:\n{out}")
    finally:
        shutil.rmtree(repo)
    for f in failures:
        print(f)
    print("layer_names: " + ("FAILED" if failures else "the check finds the names above and only those"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
