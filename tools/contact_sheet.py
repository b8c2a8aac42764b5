#!/usr/bin/env python3
"""One picture of the whole campaign: two screenshots of every level in data/scenes.json.

    tools/contact_sheet.py [--bin bin/swiftblade] [--out contact_sheet.png] [--levels Level0,Level3]

For each level the game takes two 1280x720 screenshots headless (--screenshot): its start (a few
frames in, the view a new player gets) and a moment on its route, part way through its recorded
run tests/scripts/<level>_finish.txt (a level without one shows its start only). The sheet puts
each level on a row, the two pictures at half size side by side, under a label with the scene
name and the level's name from data/levels/<level>.json. Only the standard library is used: the
PNGs are read and written here.
"""
import argparse
import json
import os
import struct
import subprocess
import sys
import tempfile
import zlib
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
W, H = 1280, 720
TW, TH = W // 2, H // 2      # a picture on the sheet
LABEL = 40                   # height of a row's label strip
GAP = 8


# ---- PNG ------------------------------------------------------------------------------------

def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB or RGBA PNG without interlace."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, w, h, ctype = 8, [], 0, 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise ValueError(path + ": only 8-bit RGB/RGBA without interlace")
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    bpp = 3 if ctype == 2 else 4
    raw = zlib.decompress(b"".join(idat))
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif f == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif f == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else (b if pb <= pc else c))) & 255
        rows.append(line)
        prev = line
    if bpp == 4:  # drop alpha
        rows = [bytearray(b for i, b in enumerate(r) if i % 4 != 3) for r in rows]
    return w, h, rows


def write_png(path, w, h, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def half(rows):
    """Every other pixel of every other row (the screenshots are 1280x720; tiles 640x360)."""
    out = []
    for r in rows[::2]:
        line = bytearray(len(r) // 2)
        for x in range(len(r) // 6):
            line[x * 3:x * 3 + 3] = r[x * 6:x * 6 + 3]
        out.append(line)
    return out


# ---- labels ---------------------------------------------------------------------------------

# A 5x7 font: each glyph is seven rows of five bits, the high bit on the left.
FONT = {
    "A": "0e 11 11 1f 11 11 11", "B": "1e 11 11 1e 11 11 1e", "C": "0e 11 10 10 10 11 0e",
    "D": "1e 11 11 11 11 11 1e", "E": "1f 10 10 1e 10 10 1f", "F": "1f 10 10 1e 10 10 10",
    "G": "0e 11 10 17 11 11 0f", "H": "11 11 11 1f 11 11 11", "I": "0e 04 04 04 04 04 0e",
    "J": "07 02 02 02 02 12 0c", "K": "11 12 14 18 14 12 11", "L": "10 10 10 10 10 10 1f",
    "M": "11 1b 15 15 11 11 11", "N": "11 11 19 15 13 11 11", "O": "0e 11 11 11 11 11 0e",
    "P": "1e 11 11 1e 10 10 10", "Q": "0e 11 11 11 15 12 0d", "R": "1e 11 11 1e 14 12 11",
    "S": "0f 10 10 0e 01 01 1e", "T": "1f 04 04 04 04 04 04", "U": "11 11 11 11 11 11 0e",
    "V": "11 11 11 11 11 0a 04", "W": "11 11 11 15 15 15 0a", "X": "11 11 0a 04 0a 11 11",
    "Y": "11 11 0a 04 04 04 04", "Z": "1f 01 02 04 08 10 1f", "0": "0e 11 13 15 19 11 0e",
    "1": "04 0c 04 04 04 04 0e", "2": "0e 11 01 02 04 08 1f", "3": "1f 02 04 02 01 11 0e",
    "4": "02 06 0a 12 1f 02 02", "5": "1f 10 1e 01 01 11 0e", "6": "06 08 10 1e 11 11 0e",
    "7": "1f 01 02 04 08 08 08", "8": "0e 11 11 0e 11 11 0e", "9": "0e 11 11 0f 01 02 0c",
    "-": "00 00 00 1f 00 00 00", ":": "00 0c 0c 00 0c 0c 00", ".": "00 00 00 00 00 0c 0c",
    ",": "00 00 00 00 0c 04 08", "'": "0c 04 08 00 00 00 00", "!": "04 04 04 04 04 00 04",
    "(": "02 04 08 08 08 04 02", ")": "08 04 02 02 02 04 08", "/": "01 01 02 04 08 10 10",
    " ": "00 00 00 00 00 00 00",
}


def draw_text(rows, x0, y0, text, scale=3, colour=(240, 240, 240)):
    x = x0
    for ch in text.upper():
        glyph = FONT.get(ch, FONT[" "])
        for gy, bits in enumerate(int(b, 16) for b in glyph.split()):
            for gx in range(5):
                if bits & (16 >> gx):
                    for sy in range(scale):
                        r = rows[y0 + gy * scale + sy]
                        for sx in range(scale):
                            px = x + gx * scale + sx
                            if 0 <= px * 3 < len(r):
                                r[px * 3:px * 3 + 3] = bytes(colour)
        x += 6 * scale


# ---- the game -------------------------------------------------------------------------------

def last_event_time(script):
    t = 0.0
    for line in open(script):
        words = line.split("#", 1)[0].split()
        if words:
            try:
                t = max(t, float(words[0]))
            except ValueError:
                pass
    return t


def shoot(args, scene, frames, script, png, prefs):
    cmd = [args.bin, "--headless", "--data", args.data, "--prefs", prefs, "--scene", scene, "--seed", "1",
           "--dt", str(1 / 60), "--frames", str(frames), "--size", f"{W}x{H}", "--screenshot", png]
    if script:
        cmd += ["--input", script]
    env = dict(os.environ, SDL_VIDEODRIVER=os.environ.get("SDL_VIDEODRIVER", "offscreen"),
               ALSOFT_DRIVERS=os.environ.get("ALSOFT_DRIVERS", "null"))
    r = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=300)
    if r.returncode != 0 or not os.path.exists(png):
        raise RuntimeError(f"{scene}: the screenshot failed (exit {r.returncode})\n{r.stdout[-1500:]}{r.stderr[-1500:]}")
    return png


def level_name(data, scene):
    try:
        return json.load(open(os.path.join(data, "levels", scene + ".json"))).get("name", "")
    except (OSError, ValueError):
        return ""


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--bin", default=os.path.join(ROOT, "bin", "swiftblade"))
    p.add_argument("--data", default=os.path.join(ROOT, "data"))
    p.add_argument("--scripts", default=os.path.join(ROOT, "tests", "scripts"))
    p.add_argument("--out", default="contact_sheet.png")
    p.add_argument("--levels", help="comma-separated scene names (default: every level in scenes.json)")
    p.add_argument("--route", type=float, default=0.55, help="where on the recorded run the second picture is, 0..1")
    args = p.parse_args()
    scenes = json.load(open(os.path.join(args.data, "scenes.json")))["scenes"]
    levels = args.levels.split(",") if args.levels else [s for s in scenes if s.startswith("Level")]
    tmp = tempfile.mkdtemp(prefix="sb_sheet_")

    def pictures(scene):
        start = shoot(args, scene, 5, None, os.path.join(tmp, scene + "_start.png"), os.path.join(tmp, scene + "_p0"))
        script = os.path.join(args.scripts, scene.lower() + "_finish.txt")
        route = None
        if os.path.exists(script):
            frames = max(6, int(last_event_time(script) * args.route * 60))
            route = shoot(args, scene, frames, script, os.path.join(tmp, scene + "_route.png"), os.path.join(tmp, scene + "_p1"))
        tiles = []
        for png in (start, route):
            if png is None:
                tiles.append(None)
                continue
            w, h, rows = read_png(png)
            if (w, h) != (W, H):
                raise RuntimeError(f"{png}: {w}x{h}, expected {W}x{H}")
            tiles.append(half(rows))
        return scene, tiles

    with ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(pictures, levels))

    sheet_w = GAP + 2 * (TW + GAP)
    row_h = LABEL + TH + GAP
    sheet_h = GAP + row_h * len(results)
    rows = [bytearray(b"\x18\x1a\x20" * sheet_w) for _ in range(sheet_h)]
    for i, (scene, tiles) in enumerate(results):
        top = GAP + i * row_h
        name = level_name(args.data, scene)
        draw_text(rows, GAP + 4, top + 8, f"{scene}  {name}" if name else scene)
        for k, tile in enumerate(tiles):
            x0 = GAP + k * (TW + GAP)
            if tile is None:
                draw_text(rows, x0 + 20, top + LABEL + TH // 2, "no recorded run", 2, (150, 150, 150))
                continue
            for y, line in enumerate(tile):
                rows[top + LABEL + y][x0 * 3:(x0 + TW) * 3] = line
    write_png(args.out, sheet_w, sheet_h, rows)
    print(f"{args.out}: {len(results)} levels, {sheet_w}x{sheet_h}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
