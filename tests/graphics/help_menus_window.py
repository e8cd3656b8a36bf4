#!/usr/bin/env python3
"""The help window, the pop-up menus and panel psout under a display, driven from outside: the help
window's size and place read with xwininfo, its close button, scrolling drag and near-corner
warning worked with xdotool, its close gadget asked through a WM_DELETE_WINDOW message, F1's
marker file; menus opened with right clicks on the control-panel window and entries chosen, the
page read back with "panel info"; the panel's EPS read back by Ghostscript.

usage: help_menus_window.py QUIXORAN_BINARY
Exits 77 (skipped) without a display, xdotool, xwininfo or gs.
"""
import ctypes, os, re, shutil, subprocess, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_driver import Program, wait_for  # noqa: E402

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def xwininfo(wid):
    out = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
    get = lambda key: int(re.search(key + r":\s+(-?\d+)", out).group(1))
    return get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"), get("Height")


def viewable_windows():
    out = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
    found = {}
    for wid in re.findall(r"^\s+(0x[0-9a-f]+)", out, re.M):
        info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
        if "IsViewable" in info:
            found[wid] = xwininfo(wid)
    return found


def screen_size():
    out = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True).stdout
    return int(re.search(r"Width:\s+(\d+)", out).group(1)), int(re.search(r"Height:\s+(\d+)", out).group(1))


class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessage), ("pad", ctypes.c_long * 24)]


# What a window manager sends when the user presses a window's close gadget.
def send_wm_delete(wid):
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    d = x.XOpenDisplay(None)
    ev = XEvent()
    ev.xclient.type = 33  # ClientMessage
    ev.xclient.window = int(wid, 0)
    ev.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
    ev.xclient.format = 32
    ev.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(d, int(wid, 0), 0, 0, ctypes.byref(ev))
    x.XFlush(d)
    x.XCloseDisplay(d)


HELP_PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "home", "basic", "help")


# Every line fits between the first baseline and the close button: 17.31 pixels a line and 80 for
# the margins, at least 122.
def window_height(lines):
    return max(122, int((lines - 1) * 17.31 + 80))


# The bands of rows holding white (text) pixels in the window's image, read with ImageMagick's
# import; the close button's label is black on orange and counts for none. Returns how many there
# are and whether they follow one another a line apart: "More...." is drawn a line below the first
# line left out, so a page cut short by its last two lines has as many bands, with an empty line
# before the last two.
def text_bands(wid, want):
    seen = [None, False]

    def shown():
        r = subprocess.run(["import", "-window", wid, "-depth", "8", "ppm:-"], capture_output=True)
        if r.returncode == 0 and r.stdout.startswith(b"P6"):
            tops = count_bands(r.stdout)
            seen[0] = len(tops)
            seen[1] = all(b - a < 1.5 * 17.31 for a, b in zip(tops, tops[1:]))
        return seen[0] == want and seen[1]
    wait_for(shown)
    return seen[0], seen[1]


def count_bands(data):  # an 8-bit PPM image
    fields, pos = [], 2
    while len(fields) < 3:
        m = re.compile(rb"\s*(#[^\n]*\n\s*)*(\d+)").match(data, pos)
        fields.append(int(m.group(2)))
        pos = m.end()
    width, height = fields[0], fields[1]
    pixels = data[pos + 1:]
    white = [any(pixels[3 * (y * width + x):3 * (y * width + x) + 3] == b"\xff\xff\xff" for x in range(width))
             for y in range(height)]
    return [y for y in range(height) if white[y] and (y == 0 or not white[y - 1])]


class Run(Program):
    def __init__(self, binary, home):
        super().__init__(binary, home)
        self.panel = self.find("Quixoran Control Panel")
        self.settle()


ENTRY = 25   # a freeglut menu entry in its Helvetica 18 font
BORDER = 2


def entry_y(menu, index):
    return menu[1] + BORDER + ENTRY * index + ENTRY // 2


def open_menu(run, known):
    run.xdo("mousemove", "--window", run.panel, "100", "300")
    run.xdo("mousedown", "3")
    run.xdo("mouseup", "3")
    return opened(known)


# The one window that became viewable since `known` was taken, once it is there.
def opened(known):
    def one():
        new = [v for k, v in viewable_windows().items() if k not in known]
        return new[0] if len(new) == 1 else None
    return wait_for(one)


# Opens the main menu, the submenu at main_index, and clicks its entry sub_index.
def choose(run, main_index, sub_index):
    known = viewable_windows()
    main = open_menu(run, known)
    if main is None:
        return False
    known = viewable_windows()
    run.xdo("mousemove", str(main[0] + 40), str(entry_y(main, main_index)))
    sub = opened(known)
    if sub is None:
        return False
    run.xdo("mousemove", str(sub[0] + 30), str(entry_y(sub, sub_index)))
    run.xdo("click", "1")
    return True


def help_window_checks(run, sw, sh):
    run.send("help tab")
    wid = run.find("Quixoran Help")
    check(wid is not None, "help tab opens the help window")
    if wid is None:
        return
    page = open(os.path.join(HELP_PAGES, "tab.txt")).read().rstrip("\n").split("\n")
    widest = max(len(l) for l in page) * 9  # the 9x15 font
    w = max(487, min(sw - 10, widest + 10))
    h = window_height(len(page))
    got = xwininfo(wid)
    check(got == ((sw - w) // 2, (sh - h) // 2, w, h), f"help window geometry {got}, expected {((sw - w) // 2, (sh - h) // 2, w, h)}")
    # A page of ordinary length (a topic page of 7 lines) and the longest command page show whole
    # at once: one band of white text rows for each line that is not blank, and no "More...."
    # (with "(click and drag text)", two bands) in place of the last lines.
    for word in ("dt", "diagram"):
        run.send("help popup close")
        run.gone("Quixoran Help")
        run.send("help " + word)
        wid = run.find("Quixoran Help")
        page = open(os.path.join(HELP_PAGES, word + ".txt")).read().rstrip("\n").split("\n")
        want = sum(1 for l in page if l.strip()) + (word == "diagram")  # its alternate name's line
        bands, packed = text_bands(wid, want) if wid else (None, False)
        check(bands == want and packed,
              f"help {word}: {bands} bands of text shown{'' if packed else ' with an empty line between'}, "
              f"expected all {want} lines one after another")
    # "WORD ?" shows the same page in the window, also as a second request.
    run.send("help popup close")
    run.send("tab ?")
    check(run.find("Quixoran Help") is not None, "tab ? opens the help window")
    run.send("help popup close")
    run.send("help")
    check(run.find("Quixoran Help") is not None, "help alone opens the topic list in the help window")

    # A long file: 17.31 pixels a line, bounded by the screen height - 110.
    with open(os.path.join(run.home, "long.txt"), "w") as f:
        f.write("".join(f"line {i}\n" for i in range(100)))
    run.send("help popup long.txt")
    wid = run.find("Quixoran Help")
    got = xwininfo(wid) if wid else None
    h = min(window_height(100), sh - 110)
    check(got is not None and got[2:] == (487, h), f"long help window size {got}, expected 487 x {h}")
    if wid is None:
        return
    # A drag scrolls (and never above the start); then the pointer runs to the top-left corner.
    run.xdo("mousemove", "--window", wid, "200", "400", "mousedown", "1", "mousemove", "--window", wid, "200", "100",
            "mouseup", "1")
    run.xdo("mousemove", "--window", wid, "200", "100", "mousedown", "1", "mousemove", "--window", wid, "200", "700",
            "mouseup", "1")
    for x, y in [(120, 120), (60, 60), (20, 20)]:
        run.xdo("mousemove", "--window", wid, str(x), str(y))
    check(run.alive(), "scrolling keeps the program running")
    # The close button at the bottom centre.
    run.xdo("mousemove", "--window", wid, str(487 // 2), str(h - 26))
    run.xdo("click", "1")
    check(run.gone("Quixoran Help"), "the close window button closes the help window")

    # popup close, and any prefix of close, closes the window.
    run.send("help popup long.txt")
    check(run.find("Quixoran Help") is not None, "popup reopens the window")
    run.send("help popup c")
    check(run.gone("Quixoran Help"), "help popup c closes the window")

    # The close gadget closes only the help window; the program goes on.
    run.send("help popup long.txt")
    wid = run.find("Quixoran Help")
    if wid:
        send_wm_delete(wid)
        check(run.gone("Quixoran Help"), "the close gadget closes the help window")
        check(run.alive(), "the close gadget of the help window leaves the program running")
        # and a later close through the gadget of another window would still end the main loop
        run.send("help tab")
        check(run.find("Quixoran Help") is not None, "the help window opens again after the gadget")

    # F1 in the help window writes the What's New marker into the preferences folder.
    wid = run.find("Quixoran Help")
    if wid:
        run.xdo("mousemove", "--window", wid, "250", "40")
        run.xdo("key", "--window", wid, "F1")
        marker = os.path.join(run.home, ".Quixoran", "whatsnew.dat")
        check(os.path.isfile(marker) and open(marker).read() == "10\n", "F1 writes whatsnew.dat with 10")
        run.send("help popup close")


def menu_checks(run):
    # Main menu: Window Layout, Control Panel, WWW, YouTube, Manuals, Create Local, Lua, ...
    for sub_index, page, subpanel in [(13, 512, 8), (23, 1 << 19, 2), (1, 1, 1)]:
        ok = choose(run, 1, sub_index)
        check(ok, f"the Control Panel submenu opens (entry {sub_index})")
        run.send("panel info")
    ok = choose(run, 5, 0)
    check(ok, "the Create Local submenu opens")
    made = os.path.join(run.home, "quixoranrc.qxs")
    check(os.path.isfile(made) and open(made).read().startswith("% created file "), "Create Local writes quixoranrc.qxs")
    first = open(made).read() if os.path.isfile(made) else ""
    choose(run, 5, 0)
    check(os.path.isfile(made) and open(made).read() == first, "a second Create Local leaves the file alone")
    # A colour scheme entry from panel colmenu: Control Panel > Colour scheme > the entry.
    run.send('panel colmenu Marked "echo scheme-chosen"')
    known = viewable_windows()
    main = open_menu(run, known)
    if main:
        known = viewable_windows()
        run.xdo("mousemove", str(main[0] + 40), str(entry_y(main, 1)))
        panel_menu = opened(known)
        if panel_menu:
            known = viewable_windows()
            run.xdo("mousemove", str(panel_menu[0] + 30), str(entry_y(panel_menu, 0)))
            schemes = opened(known)
            if schemes:
                run.xdo("mousemove", str(schemes[0] + 30), str(entry_y(schemes, 0)))
                run.xdo("click", "1")
            check(schemes is not None, "the colour scheme submenu opens")


def eps_checks(run):
    run.send("panel psout")
    run.send("panel psout band 100 200")
    for name, box in [("cpanel.eps", None), ("band.eps", (250, 470))]:
        path = os.path.join(run.home, name)
        check(os.path.isfile(path), f"panel psout writes {name}")
        if not os.path.isfile(path):
            continue
        text = open(path).read()
        m = re.search(r"%%BoundingBox: (\d+) (\d+) (\d+) (\d+)", text)
        check(m is not None, f"{name} declares a bounding box")
        if not m:
            continue
        llx, lly, urx, ury = map(int, m.groups())
        if box:
            check((lly, ury) == box, f"{name} band box {(lly, ury)}")
        r = subprocess.run(["gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-dEPSCrop", "-sDEVICE=png16m",
                            "-sOutputFile=" + os.path.join(run.home, "eps.png"), path], capture_output=True, text=True)
        check(r.returncode == 0 and "Error" not in r.stdout + r.stderr, f"Ghostscript renders {name}: {r.stderr[-300:]}")
        r = subprocess.run(["gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=bbox", path], capture_output=True,
                           text=True)
        b = re.search(r"%%BoundingBox: (-?\d+) (-?\d+) (-?\d+) (-?\d+)", r.stderr + r.stdout)
        check(b is not None, f"the bbox device measures {name}")
        if b:
            a = list(map(int, b.groups()))
            # The frame's line and the box's truncation may reach one point past the declared box.
            check(a[0] >= llx - 1 and a[1] >= lly - 1 and a[2] <= urx + 1 and a[3] <= ury + 1,
                  f"{name}: drawing {a} inside the declared box {(llx, lly, urx, ury)}")


def main():
    if not os.environ.get("DISPLAY") or not all(shutil.which(t) for t in ("xdotool", "xwininfo", "gs", "import")):
        print("skipped: needs a display, xdotool, xwininfo, gs and import")
        return 77
    binary = sys.argv[1]
    home = tempfile.mkdtemp(prefix="qx_help_")
    try:
        sw, sh = screen_size()
        run = Run(binary, home)
        check(run.panel is not None, "the panel window opens")
        if run.panel is None:
            print(run.finish())
            return 1
        help_window_checks(run, sw, sh)
        menu_checks(run)
        eps_checks(run)
        out = run.finish()
        check("Use the `close window' button to close the help window." in out, "the near-corner warning is printed")
        pages = re.findall(r"Current control panel is (\d+), subpanel (\d+)", out)
        check(pages[-3:] == [("512", "8"), (str(1 << 19), "2"), ("1", "1")],
              f"menu pages Velmora-X, DNA Looping and Main: {pages}")
        check("created `quixoranrc.qxs' in current working directory" in out, "Create Local reports the file")
        check("file `quixoranrc.qxs' already exists" in out, "the second Create Local reports the existing file")
        check("scheme-chosen" in out, "the colour scheme entry runs its command")
        if failures:
            print(out[-4000:])
    finally:
        shutil.rmtree(home, ignore_errors=True)
    print(f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
