#!/usr/bin/env python3
"""The view's image files under a real display, checked by outside readers: pngcheck, jpeginfo -c,
tiffinfo (LZW), giftext, identify (BMP) and opj_dump (JPEG 2000); the lossless formats decode (PIL)
to exactly the pixels of the PPM of the same view, rows top first; PGM grey levels, RAW bytes and
squish block means are computed here from that PPM; the depth PGM and the big-endian .fdm are read
with struct; imtile's header, size and row order; the frame loop writing one file a frame;
lximgout through ImageMagick's convert, with a file name the shell would have split.

Usage: image_files.py QUIXORAN_BINARY   (exits 77, skipped, without a display, PIL or the readers)
"""
import os, shutil, struct, subprocess, sys, tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "graphics"))
from window_driver import Program  # noqa: E402

try:
    from PIL import Image
except ImportError:
    print("PIL missing: skipped")
    sys.exit(77)
TOOLS = ["pngcheck", "jpeginfo", "tiffinfo", "giftext", "identify", "opj_dump", "convert"]
if not os.environ.get("DISPLAY") or any(shutil.which(t) is None for t in TOOLS):
    print("no display or a reader missing: skipped")
    sys.exit(77)

BINARY = sys.argv[1]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL", what)


def run(lines, work, args=()):
    """Feeds the lines one at a time, each once the program is done with the one before (it works
    between them), and returns the output."""
    for k in [k for k in os.environ if k.startswith("QUIXORAN")]:
        del os.environ[k]
    err_path = os.path.join(work, "stderr.txt")
    p = Program(BINARY, work, args=["-stdin", "-nomonitor", "-nopanel"] + list(args), stderr=err_path)
    p.settle()
    for line in lines:
        p.send(line)
    out = p.finish()
    err = open(err_path).read()
    os.unlink(err_path)
    check(p.p.returncode == 0, f"exit status {p.p.returncode}: {err[-300:]}")
    check("Sanitizer" not in err and "runtime error" not in err, f"sanitizer report: {err[-500:]}")
    return out


def tool(args):
    return subprocess.run(args, capture_output=True, text=True)


def ppm_pixels(path):
    im = Image.open(path)
    check(im.mode == "RGB", f"{path} is RGB")
    return im


def main():
    work = tempfile.mkdtemp(prefix="qx-images-")
    os.mkdir(os.path.join(work, "sub"))
    with open(os.path.join(work, "sc.qxs"), "w") as f:
        f.write("echo script tile\n")
    still = ["torus 2 3"]
    out = run(still + [
        "imgout v.ppm", "imgout v.png", "imgout v.TIF", "imgout v.bmp", "imgout v.jp2", "imgout v.gif",
        "imgout v.pgm", "imgout v.raw", "imgout v.jpg", "imgout quality 10", "imgout q10.jpg",
        "imgout quality 95", "imgout q95.jpg", "imgout s3.ppm 3", "imgout squish", "imgout format tif",
        "imgout noname.xyz", "imgout squish 0", "imgout bad.ppm", "imgout squish 1", "imgout huge.ppm 200",
        "imgout depth min-0.3 min-0.6", "imgout depth dn", "imgout depth dn.fdm", "imgout depth 1 -1",
        "imgout depth d2", "imgout depth d2.fdm",
        "imtile t 2 2", "imtile <sc 2 1", "imtile r.raw 1 1", "imtile after", "imtile w 2 2 900 600", "imtile big 20 20",
        "path -temp sub", "imgout moved.png", "path -temp /nonexistent-folder",
    ], work)

    view = ppm_pixels(os.path.join(work, "v.ppm"))
    W, H = view.size
    raw_ppm = view.tobytes()
    check(W >= 64 and H >= 64, f"view size {W}x{H}")
    colours = view.getcolors(1 << 24)
    check(colours is not None and len(colours) > 10, "the view shows more than the background")

    # Lossless formats decode to the PPM's pixels.
    for name in ["v.png", "v.TIF", "v.bmp", "v.jp2"]:
        im = Image.open(os.path.join(work, name)).convert("RGB")
        check(im.size == (W, H) and im.tobytes() == raw_ppm, f"{name} has the PPM's pixels")
    # Each format passes its own reader.
    r = tool(["pngcheck", os.path.join(work, "v.png")])
    check(r.returncode == 0 and "OK" in r.stdout, f"pngcheck: {r.stdout}")
    r = tool(["jpeginfo", "-c", os.path.join(work, "v.jpg")])
    check(r.returncode == 0 and "OK" in r.stdout, f"jpeginfo: {r.stdout}")
    r = tool(["tiffinfo", os.path.join(work, "v.TIF")])
    check(r.returncode == 0 and "Compression Scheme: LZW" in r.stdout, f"tiffinfo: {r.stdout[:300]}")
    r = tool(["giftext", os.path.join(work, "v.gif")])
    check(r.returncode == 0 and f"Width = {W}" in r.stdout.replace("Width = ", "Width = "), f"giftext: {r.stdout[:300]}")
    r = tool(["identify", os.path.join(work, "v.bmp")])
    check(r.returncode == 0 and "BMP" in r.stdout and f"{W}x{H}" in r.stdout, f"identify: {r.stdout}")
    r = tool(["opj_dump", "-i", os.path.join(work, "v.jp2")])
    check(r.returncode == 0 and f"x1={W}, y1={H}" in r.stdout, f"opj_dump: {r.stdout[:300]}")
    # GIF: quantised to 256 colours, close to the view.
    gif = Image.open(os.path.join(work, "v.gif")).convert("RGB").tobytes()
    mean_error = sum(abs(a - b) for a, b in zip(gif, raw_ppm)) / len(raw_ppm)
    check(len(gif) == len(raw_ppm) and mean_error < 6, f"GIF close to the view (mean error {mean_error:.2f})")
    # JPEG size falls as the quality falls.
    sizes = [os.path.getsize(os.path.join(work, n)) for n in ["q95.jpg", "v.jpg", "q10.jpg"]]
    check(sizes[0] > sizes[1] > sizes[2], f"JPEG sizes by quality 95, 75, 10: {sizes}")

    # PGM grey levels and RAW bytes from the PPM.
    pgm = open(os.path.join(work, "v.pgm"), "rb").read()
    head = f"P5\n{W} {H}\n255\n".encode()
    check(pgm.startswith(head), "PGM header")
    grey = bytes(((raw_ppm[i] + raw_ppm[i + 1] + raw_ppm[i + 2]) * 21846) >> 16 for i in range(0, len(raw_ppm), 3))
    check(pgm[len(head):] == grey, "PGM bytes are ((R + G + B) 21846) >> 16 of the PPM")
    check(open(os.path.join(work, "v.raw"), "rb").read() == raw_ppm, "RAW holds the PPM's bytes")

    # Squish 3: block means of the unsquished PPM, bottom-aligned blocks (rows counted from the bottom).
    s3 = ppm_pixels(os.path.join(work, "s3.ppm"))
    w3, h3 = W // 3, H // 3
    check(s3.size == (w3, h3), f"squish 3 size {s3.size}")
    px, sp = view.load(), s3.load()
    bad = 0
    for j in range(h3):
        for i in range(w3):
            sums = [0, 0, 0]
            for y in range(3):
                for x in range(3):
                    p = px[3 * i + x, H - 1 - (3 * j + y)]
                    for c in range(3):
                        sums[c] += p[c]
            if tuple(s // 9 for s in sums) != sp[i, h3 - 1 - j]:
                bad += 1
    check(bad == 0, f"squish block means: {bad} pixels differ")
    check("Image output squishing factor set to 1." in out, "imgout with a squish leaves the setting")
    check(os.path.exists(os.path.join(work, "noname.xyz.tif")), "unknown suffix gets the format's")
    check(" *** bad value of 0 for squish" in out and not os.path.exists(os.path.join(work, "bad.ppm")),
          "squish 0 refused")
    check(" *** value of squish (200) is absurdly large!" in out and not os.path.exists(os.path.join(work, "huge.ppm")),
          "a squish leaving under 8 rows refused")

    # Depth maps: with near and far behind every bead the knot is white, the rest black.
    dn = open(os.path.join(work, "dn.pgm"), "rb").read()
    check(dn.startswith(head), "depth PGM header")
    body = dn[len(head):]
    between = sum(1 for v in body if v not in (0, 255))
    check(between < W * H // 1000 and 255 in set(body) and 0 in set(body),
          f"nearer than near: 255, beyond far: 0 ({between} edge pixels between)")
    background = max(colours)[1]
    view_px = view.tobytes()
    mismatch = sum(1 for k in range(W * H) if (body[k] == 255) != (view_px[3 * k:3 * k + 3] != bytes(background)))
    check(mismatch < W * H // 200, f"the white of the depth map is the knot of the view ({mismatch} pixels differ)")
    for stem, near, far in [("dn", None, None), ("d2", 1.0, -1.0)]:
        fdm = open(os.path.join(work, stem + ".fdm"), "rb").read()
        magic, fw, fh, n, f, nd, fd = struct.unpack(">4sIIffff", fdm[:28])
        if near is not None:
            check((n, f) == (near, far), f"{stem}.fdm distances {n} {f}")
        check(magic == b"QXDM" and (fw, fh) == (W, H) and n - f > 0.29, f"{stem}.fdm header {magic} {fw} {fh} {n} {f}")
        check(len(fdm) == 28 + 4 * W * H, f"{stem}.fdm length")
        samples = struct.unpack(f">{W * H}f", fdm[28:])
        grey = open(os.path.join(work, stem + ".pgm"), "rb").read()[len(head):]
        off = sum(1 for s, g in zip(samples, grey) if abs(round(min(1.0, max(0.0, s)) * 255) - g) > 1)
        check(off == 0, f"{stem}: the PGM is the clamped .fdm sample times 255 ({off} differ)")
        # The far plane (depth 1) gives (1 - far depth) / (near depth - far depth); it lies beyond far.
        corner = samples[0]
        check(abs(corner - (1 - fd) / (nd - fd)) < 1e-3 * max(1, abs(corner)) and corner < 0, f"{stem}: background sample {corner}")

    # imtile: header, size, row order (the 2x2 image halved looks like the view, not its mirror).
    t = open(os.path.join(work, "t.ppm"), "rb").read()
    thead = f"P6\n# PPM file created by Quixoran\n{2 * W} {2 * H}\n255\n".encode()
    check(t.startswith(thead) and len(t) == len(thead) + 12 * W * H, "imtile PPM header and size")
    tiled = Image.open(os.path.join(work, "t.ppm")).convert("RGB").resize((W, H), Image.BOX).tobytes()
    flipped = view.transpose(Image.FLIP_TOP_BOTTOM).tobytes()
    d_same = sum(abs(a - b) for a, b in zip(tiled, raw_ppm)) / len(raw_ppm)
    d_flip = sum(abs(a - b) for a, b in zip(tiled, flipped)) / len(raw_ppm)
    check(d_same < 8 and d_same < d_flip / 2, f"tiled rows top first (differences {d_same:.2f} vs mirrored {d_flip:.2f})")
    check("PPM image written to file `t.ppm', size %dx%d pixels." % (2 * W, 2 * H) in out, "imtile message")
    check(out.count("script tile") == 2 and os.path.getsize(os.path.join(work, "sc.ppm")) ==
          len(f"P6\n# PPM file created by Quixoran\n{2 * W} {H}\n255\n") + 6 * W * H, "script tiles run sc.qxs per tile")
    raw_tile = open(os.path.join(work, "r.raw"), "rb").read()
    check(len(raw_tile) == 3 * W * H, "imtile RAW: no header")
    differing = sum(1 for k in range(0, len(raw_ppm), 3) if raw_tile[k:k + 3] != raw_ppm[k:k + 3])
    check(differing < W * H // 100, f"one window-sized tile is the view ({differing} pixels differ)")
    check(os.path.exists(os.path.join(work, "after.raw")), "a RAW name switches later imtile files to RAW")
    check(" *** Tile dimensions should not exceed viewport dimensions." in out, "tiles wider than the window refused")
    check(f" *** final image size exceeds maximum of 10000 pixels.  Enter the command `imtile maxdimen {20 * max(W, H)}' and retry."
          in out, "maxdimen message")
    # The encoded image goes where the search path opened the file.
    check(os.path.exists(os.path.join(work, "sub", "moved.png")) and not os.path.exists(os.path.join(work, "moved.png")),
          "PNG written to the path the write search opened")
    check(Image.open(os.path.join(work, "sub", "moved.png")).convert("RGB").tobytes() == raw_ppm, "moved PNG pixels")

    # The frame loop writes one image a frame; lximgout converts with a name the shell would split.
    weird = "odd name; echo hi %x 'q'.png"
    out = run(still + ['frame command "imgout fr%03d.png"', "frame 1 to 3",
                       "lximgout -path /usr/bin/convert", "lximgout -dpi 150", "lximgout big 2 300",
                       f'lximgout "{weird}" 1 200'], work)
    for k in (1, 2, 3):
        check(Image.open(os.path.join(work, f"fr{k:03d}.png")).convert("RGB").tobytes() == raw_ppm, f"frame {k} image")
    big = Image.open(os.path.join(work, "big.png"))
    check(big.size[1] == 300 and abs(big.size[0] - 300 * W / H) <= 1, f"lximgout height 300: {big.size}")
    dpi = big.info.get("dpi", (0, 0))
    check(abs(dpi[0] - 150) < 1, f"lximgout DPI 150: {dpi}")
    check(os.path.exists(os.path.join(work, weird)) and Image.open(os.path.join(work, weird)).size[1] == 200,
          "lximgout writes the odd name as it stands")
    check(not os.path.exists(os.path.join(work, "odd name")), "no shell split the name")

    # Secure mode: no image file is written.
    out = run(still + ["imgout sec.png", "imtile sec", "lximgout sec"], work, ["-securely"])
    check(not os.path.exists(os.path.join(work, "sec.png")) and not os.path.exists(os.path.join(work, "sec.ppm")),
          "secure mode writes no image")
    check(" *** secure mode: no Lua" in out, "lximgout refused in secure mode")

    if failures:
        print(f"{len(failures)} failures")
        sys.exit(1)
    shutil.rmtree(work, ignore_errors=True)
    print("image files: all checks passed")


main()
