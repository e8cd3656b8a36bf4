#!/usr/bin/env python3
"""teximage write: the file a.ppm is a raw PPM that netpbm's pamfile accepts, of the image's size,
black but for the rows painted (top row first). Skipped (77) without pamfile."""
import os, shutil, subprocess, sys, tempfile

def main():
    binary = sys.argv[1]
    if not shutil.which("pamfile"):
        print("pamfile (netpbm) is missing")
        return 77
    with tempfile.TemporaryDirectory() as d:
        script = "teximage new 12 7\nteximage row 3 red\nteximage row 5 6 rgbi:1/2/3\nteximage write\n"
        env = dict(os.environ, HOME=d)
        subprocess.run([binary, "-nographics"], input=script.encode(), cwd=d, env=env,
                       stdout=subprocess.DEVNULL, check=True, timeout=60)
        path = os.path.join(d, "a.ppm")
        info = subprocess.run(["pamfile", path], capture_output=True, text=True, check=True).stdout
        assert "PPM raw, 12 by 7  maxval 255" in info, info
        data = open(path, "rb").read()
        header = b"P6\n12 7\n255\n"
        assert data.startswith(header), data[:20]
        pixels = data[len(header):]
        assert len(pixels) == 12 * 7 * 3, len(pixels)
        for row in range(7):
            want = {3: (255, 0, 0), 5: (1, 2, 3), 6: (1, 2, 3)}.get(row, (0, 0, 0))
            line = pixels[row * 36:(row + 1) * 36]
            for x in range(12):
                assert tuple(line[x * 3:x * 3 + 3]) == want, (row, x, tuple(line[x * 3:x * 3 + 3]))
    print("a.ppm checked")
    return 0

if __name__ == "__main__":
    sys.exit(main())
