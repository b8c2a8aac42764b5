#!/usr/bin/env python3
"""Finishes the web build's folder after the link (www: index.html, index.js, index.wasm, index.data).

- The files the page fetches once the menu is up (music besides the menu's track) are copied to
  www/files/<path in the data folder>.
- The install manifest (manifest.webmanifest) and its icons (icon-192.png, icon-512.png, drawn
  here) are written.
- The build's version is a hash of every file it serves; the page is told it and the sizes it
  waits for (the loading bar counts them all), and the service worker (sw.js, from the page's
  sw.js) caches exactly these files under that version.
- Every file that compresses is written beside itself as .gz and .br; the server (serve.py) sends
  those with Content-Encoding to a browser that accepts them.

    package.py --www DIR --page SRC_APP_WEB --brotli BROTLI [--late PATH=FILE ...]
"""
import argparse
import gzip
import hashlib
import json
import math
import os
import shutil
import struct
import subprocess
import zlib

COMPRESSED = (".html", ".js", ".wasm", ".data", ".webmanifest", ".json", ".ogg", ".png")
NAME = "Swiftblade"
BACKGROUND = (11, 13, 18)
BLADE = (95, 179, 255)
EDGE = (216, 221, 230)


def png(path, size):
    """The game's icon: a light blade crossing a dark square, edge-lit, drawn without libraries."""
    rows = []
    half = size / 2.0
    c, s = math.cos(math.radians(-45)), math.sin(math.radians(-45))
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            # Coordinates along and across the blade, in units of the icon's half size.
            u = ((x + 0.5 - half) * c - (y + 0.5 - half) * s) / half
            v = ((x + 0.5 - half) * s + (y + 0.5 - half) * c) / half
            colour = BACKGROUND
            if -0.72 <= u <= 0.62:
                width = 0.11 * min(1.0, (0.62 - u) / 0.22)  # the point narrows to nothing
                if abs(v) <= width:
                    colour = EDGE if v < -width * 0.35 else BLADE
            elif -0.86 <= u < -0.72 and abs(v) <= 0.26:
                colour = EDGE  # the guard
            row += bytes(colour)
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", raw) + chunk(b"IEND", b""))


def manifest(www):
    for size in (192, 512):
        png(os.path.join(www, "icon-%d.png" % size), size)
    data = {
        "name": NAME, "short_name": NAME, "description": "A fast first-person action game.",
        "start_url": "./index.html", "scope": "./", "id": "./",
        "display": "fullscreen", "orientation": "landscape",
        "background_color": "#0b0d12", "theme_color": "#000000",
        "icons": [{"src": "icon-%d.png" % s, "sizes": "%dx%d" % (s, s), "type": "image/png", "purpose": "any"}
                  for s in (192, 512)],
    }
    with open(os.path.join(www, "manifest.webmanifest"), "w") as f:
        json.dump(data, f, indent=1)


def compress(path, brotli):
    """path.gz and path.br where they are smaller by a twentieth at least; stale ones removed."""
    size = os.path.getsize(path)
    with open(path, "rb") as f:
        data = f.read()
    packed = gzip.compress(data, 9, mtime=0)
    for suffix in (".gz", ".br"):
        if os.path.exists(path + suffix):
            os.remove(path + suffix)
    if len(packed) < size * 0.95:
        with open(path + ".gz", "wb") as f:
            f.write(packed)
    subprocess.run([brotli, "--quality=11", "--force", "--output=" + path + ".br", path], check=True)
    if os.path.getsize(path + ".br") >= size * 0.95:
        os.remove(path + ".br")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--www", required=True)
    ap.add_argument("--page", required=True)
    ap.add_argument("--brotli", default="brotli")
    ap.add_argument("--late", nargs="*", default=[])
    args = ap.parse_args()
    www = args.www

    late = []
    files_dir = os.path.join(www, "files")
    shutil.rmtree(files_dir, ignore_errors=True)
    for item in args.late:
        name, source = item.split("=", 1)
        target = os.path.join(files_dir, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(source, target)
        late.append({"path": name, "url": "files/" + name, "size": os.path.getsize(target)})
    manifest(www)

    # index.html is rewritten below; its version comes from everything else it loads.
    served = ["index.js", "index.wasm", "index.data", "manifest.webmanifest", "icon-192.png", "icon-512.png"]
    served += [f["url"] for f in late]
    digest = hashlib.sha256()
    for name in served:
        digest.update(name.encode() + b"\0")
        with open(os.path.join(www, name), "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    with open(os.path.join(args.page, "shell.html"), "rb") as f:
        digest.update(f.read())
    version = digest.hexdigest()[:16]

    def weight(name):
        p = os.path.join(www, name)
        for s in (".br", ".gz", ""):
            if os.path.exists(p + s):
                return os.path.getsize(p + s)
        return 0

    # Compressed first, so that the page can say how much it downloads; the page and the worker,
    # which name the version, last.
    for folder, _, names in os.walk(www):
        for name in names:
            if name.endswith(COMPRESSED) and not name.endswith((".gz", ".br")) and name not in ("index.html", "sw.js"):
                compress(os.path.join(folder, name), args.brotli)
    wait = ("index.wasm", "index.data")
    info = {"version": version, "wait": {n: os.path.getsize(os.path.join(www, n)) for n in wait},
            "download": sum(weight(n) for n in wait), "late": late}
    page = os.path.join(www, "index.html")
    with open(page, encoding="utf-8") as f:
        html = f.read()
    marker = "{/*SB_BUILD_INFO*/}"
    if marker not in html:
        raise SystemExit("package.py: index.html has no %s to fill (src/app/web/shell.html)" % marker)
    with open(page, "w", encoding="utf-8") as f:
        f.write(html.replace(marker, json.dumps(info, separators=(",", ":"))))

    with open(os.path.join(args.page, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    cached = ["./", "index.html"] + served
    worker = worker.replace("'/*SB_VERSION*/'", json.dumps(version)).replace("[/*SB_FILES*/]", json.dumps(cached))
    with open(os.path.join(www, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker)
    compress(page, args.brotli)
    compress(os.path.join(www, "sw.js"), args.brotli)

    first = sum(weight(n) for n in ("index.html", "index.js", "index.wasm", "index.data"))
    print("web package %s: %.2f MB compressed before the menu (%.2f MB uncompressed), %.2f MB fetched after" % (
        version, first / 1e6, sum(os.path.getsize(os.path.join(www, n)) for n in
                                 ("index.html", "index.js", "index.wasm", "index.data")) / 1e6,
        sum(weight(f["url"]) for f in late) / 1e6))


if __name__ == "__main__":
    main()
