#!/usr/bin/env python3
"""The real sound components driven by the real binary and heard through the files they write:
FluidSynth's file driver renders the MIDI notes (the spectrum peaks at the note's frequency);
openal-soft's wave backend records the spatial sources under the display (a 440 Hz source shows
its peak, a fade-in raises the level over two seconds, two sources give both peaks, attached
sources follow relaxing beads within the velocity limit); a wrapper first on PATH records how
espeak-ng is called and runs the real one into a WAV that sox finds not silent.
Usage: sound_outputs.py QUIXORAN
"""
import os, re, select, shutil, subprocess, sys, tempfile, time

try:
    import numpy as np
    from scipy.io import wavfile
except ImportError as e:  # Debian packages (scripts/packages.txt)
    print("skipped:", e)
    sys.exit(77)
if not shutil.which("sox"):
    print("skipped: no sox")
    sys.exit(77)

BIN = sys.argv[1]
HOME_SOUND = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "home", "utilities", "sound")
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def run_paced(folder, steps, args, env_extra):
    """Feeds command lines; a number in the list is a pause in seconds (the program works between)."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("QUIXORAN") and not k.startswith("ALSOFT")}
    # The sound libraries' runtime folder too (PulseAudio's client otherwise makes a pulse-* folder
    # in TMPDIR for each run and never removes it).
    env.update(HOME=folder, XDG_RUNTIME_DIR=folder, LC_ALL="C", TZ="UTC")
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    env.update(env_extra)
    p = subprocess.Popen([BIN] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         cwd=folder, env=env)
    out = b""

    def read_until(text, count, limit):
        # A pause counts from the moment the program has done the lines before it (a slow start,
        # a sanitizer build): a marker line is sent and its answer awaited first.
        nonlocal out
        end = time.time() + limit
        while out.count(text) < count and time.time() < end:
            ready, _, _ = select.select([p.stdout], [], [], 0.1)
            if ready:
                chunk = os.read(p.stdout.fileno(), 65536)
                if not chunk:
                    break
                out += chunk

    markers = 0
    for s in steps:
        if isinstance(s, (int, float)):
            p.stdin.write(b"play volume\n")
            p.stdin.flush()
            markers += 1
            read_until(b"play volume is", markers, 60)
            time.sleep(s)
        else:
            p.stdin.write((s + "\n").encode())
            p.stdin.flush()
    p.stdin.write(b"exit\n")
    p.stdin.close()
    out += p.stdout.read()
    p.wait(timeout=60)
    return re.sub(r"play volume is \d+\n", "", out.decode("utf-8", "replace"))


def read_mono(path, folder):
    """The samples of a WAV (any layout sox reads) as floats of the first channel, and the rate."""
    plain = os.path.join(folder, "plain.wav")
    subprocess.run(["sox", path, "-b", "16", "-e", "signed-integer", plain], check=True, capture_output=True)
    rate, data = wavfile.read(plain)
    if data.ndim > 1:
        data = data[:, 0]
    return data.astype(float) / 32768.0, rate


def peaks(x, rate, count):
    """The frequencies of the count strongest spectral peaks, at least 30 Hz apart."""
    spectrum = np.abs(np.fft.rfft(x * np.hanning(len(x))))
    freqs = np.fft.rfftfreq(len(x), 1.0 / rate)
    found = []
    for i in np.argsort(spectrum)[::-1]:
        if freqs[i] < 50:
            continue
        if all(abs(freqs[i] - f) > 30 for f in found):
            found.append(freqs[i])
        if len(found) == count:
            break
    return sorted(found)


def rms(x):
    return float(np.sqrt(np.mean(x * x))) if len(x) else 0.0


def first_sound(x, level=1e-3):
    idx = np.nonzero(np.abs(x) > level)[0]
    return int(idx[0]) if len(idx) else -1


def midi_notes():
    cases = [("a4 120", 440.0), ("76 120", 659.26)]
    for words, freq in cases:
        with tempfile.TemporaryDirectory() as d:
            wav = os.path.join(d, "midi.wav")
            run_paced(d, ["play init", "play " + words, 1.5, "play close"], ["-nographics"],
                      {"QUIXORAN_FLUID_DRIVER": "file", "QUIXORAN_FLUID_FILE": wav})
            if not os.path.isfile(wav):
                check(False, f"midi {words}: no WAV rendered")
                continue
            x, rate = read_mono(wav, d)
            check(rms(x) > 1e-3, f"midi {words}: silent")
            p = peaks(x, rate, 1)
            check(p and abs(p[0] - freq) < 4, f"midi {words}: peak {p}, expected {freq}")


def speech():
    espeak = shutil.which("espeak-ng")
    if not espeak:
        print("speech part skipped: no espeak-ng")
        return
    with tempfile.TemporaryDirectory() as d:
        bindir = os.path.join(d, "bin")
        os.mkdir(bindir)
        log, wav = os.path.join(d, "argv.log"), os.path.join(d, "speech.wav")
        with open(os.path.join(bindir, "espeak-ng"), "w") as f:
            f.write("#!/bin/sh\nfor a in \"$@\"; do printf '[%%s]' \"$a\"; done >> '%s'\necho >> '%s'\n"
                    "exec '%s' -w '%s' \"$@\"\n" % (log, log, espeak, wav))
        os.chmod(os.path.join(bindir, "espeak-ng"), 0o755)
        path = bindir + ":" + os.environ.get("PATH", "")
        out = run_paced(d, ["say before_on", "say -on", "say -voice Victoria", "say hello_world, it's $(id)"],
                        ["-nographics"], {"PATH": path})
        said = open(log).read() if os.path.isfile(log) else ""
        check(said == "[-v][en-us+f3][--][hello world, it's $(id)]\n", f"speech argv: {said!r} {out!r}")
        if os.path.isfile(wav):
            x, rate = read_mono(wav, d)
            check(rms(x) > 0.01, f"speech WAV is silent (rms {rms(x)})")
        else:
            check(False, "speech: no WAV")
        # Secure mode starts nothing.
        os.remove(log) if os.path.isfile(log) else None
        out = run_paced(d, ["say -on", "say hello"], ["-nographics", "-securely"], {"PATH": path})
        check(not os.path.isfile(log), "speech ran in secure mode")
        check("secure mode: not starting `say'" in out, f"secure speech message: {out!r}")


def openal_run(d, steps):
    wav = os.path.join(d, "oal.wav")
    if os.path.exists(wav):
        os.remove(wav)
    os.makedirs(os.path.join(d, ".config"), exist_ok=True)
    with open(os.path.join(d, ".config", "alsoft.conf"), "w") as f:
        f.write("[wave]\nfile = %s\n" % wav)
    for name in os.listdir(HOME_SOUND):
        if name.endswith(".wav"):
            shutil.copy(os.path.join(HOME_SOUND, name), d)
    out = run_paced(d, steps, ["-stdin", "-nomonitor"], {"ALSOFT_DRIVERS": "wave", "DISPLAY": os.environ["DISPLAY"]})
    if not os.path.isfile(wav):
        return out, None, 0
    x, rate = read_mono(wav, d)
    return out, x, rate


def openal():
    if not os.environ.get("DISPLAY"):
        print("OpenAL part skipped: no display")
        return
    with tempfile.TemporaryDirectory() as d:
        # One 440 Hz source in front of the listener.
        out, x, rate = openal_run(d, ["oal init", "oal source 0 position 0 0 -1 wav tone-a4 on", 1.5, "oal close"])
        check("source 0 at position (0.000, 0.000, -1.000) turned on" in out, f"oal on: {out!r}")
        if x is None:
            check(False, "oal: no WAV recorded")
            return
        s = first_sound(x)
        check(s >= 0, "oal: silent")
        p = peaks(x[s:], rate, 1)
        check(p and abs(p[0] - 440) < 4, f"oal one source: peak {p}")

        # Fade-in over two seconds: the level rises about linearly, then stays.
        out, x, rate = openal_run(d, ["oal init fadein 2", "oal source 0 position 0 0 -1 wav tone-a4 on", 3.2,
                                      "oal close"])
        s = first_sound(x, 1e-4)
        check(s >= 0, "oal fade: silent")
        if s >= 0:
            w = int(0.25 * rate)
            level = [rms(x[s + int(t * rate):s + int(t * rate) + w]) for t in (0.0, 0.5, 1.0, 1.5, 2.4, 2.8)]
            check(level[0] < level[1] < level[2] < level[3], f"oal fade: not rising {level}")
            check(level[3] < 0.95 * level[4], f"oal fade: full level before two seconds {level}")
            check(abs(level[4] - level[5]) < 0.05 * level[5], f"oal fade: not steady after {level}")
            check(level[4] > 0 and 0.3 < level[1] / level[4] < 0.6, f"oal fade: level at 0.5 to 0.75 s against full {level}")

        # Two sources: both tones are heard.
        out, x, rate = openal_run(d, ["oal init", "oal source 0 position 0 0 -1 wav tone-a4 on",
                                      "oal source 1 position 0 0 -1 wav tone-e5 on", 1.5, "oal close"])
        s = first_sound(x)
        p = peaks(x[s:], rate, 2)
        check(len(p) == 2 and abs(p[0] - 440) < 4 and abs(p[1] - 659.26) < 4, f"oal two sources: peaks {p}")

        # Attached sources follow relaxing beads; the velocity sent is capped by vmlimit.
        out, x, rate = openal_run(d, ["torus 2 3", "force 1", "oal init", "oal vmlimit 0.5 velmul 100000",
                                      "oal source 0 wav tone-a4 attach bead 5 on",
                                      "oal source 1 wav tone-c5 attach ecomp 0 on", "go 20", 2.0, "oal vinfo",
                                      "oal close"])
        check("source 0 attached to bead 5 turned on" in out, f"oal attach: {out!r}")
        check("source 1 attached to bead 79 turned on" in out, f"oal attach ecomp: {out!r}")
        speeds = [float(v) for v in re.findall(r"source #\d+: velocity magnitude = ([0-9.]+)", out)]
        check(len(speeds) == 2 and all(0 < v <= 0.5 + 1e-6 for v in speeds), f"oal vinfo: {speeds} {out!r}")


midi_notes()
speech()
openal()
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("sound outputs ok")
