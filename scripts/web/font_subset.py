#!/usr/bin/env python3
"""The web build's UI font: the full font cut down to the characters the game can show.

The characters are read from the game's own texts at build time, so a new text brings its glyphs
along: every character of every file under the data folders given (scenes, templates, language
tables, levels), every non-ASCII character of the sources given (texts in code), printable ASCII
and Latin-1, and the punctuation the UI bakes from the start. The cut is made by pyftsubset
(Debian's fonttools); afterwards the subset is read back and every character the full font has
must be in it, else the build stops.

    font_subset.py --font FULL.ttc --out SUBSET.ttf --data DIR... --code DIR... [--list FILE]
"""
import argparse
import os
import subprocess
import sys

# Baked by the UI from the start whatever the texts hold (platform/ui/ui_font.cpp).
ALWAYS = [chr(c) for c in range(0x20, 0x7F)] + [chr(c) for c in range(0xA0, 0x100)] + [
    "\u2014", "\u2018", "\u2019", "\u201C", "\u201D", "\u2026", "\u3001", "\u3002", "\uFF01", "\uFF0C", "\uFF1A",
    "\uFF1F", "\uFFFD"]
TEXT_FILES = (".json", ".xml", ".txt", ".csv")
CODE_FILES = (".cpp", ".h", ".hpp", ".cc")


def files_under(roots, suffixes):
    for root in roots:
        if os.path.isfile(root):
            yield root
            continue
        for folder, dirs, names in os.walk(root):
            dirs.sort()
            for name in sorted(names):
                if name.lower().endswith(suffixes):
                    yield os.path.join(folder, name)


def characters(data_roots, code_roots):
    chars = set(ALWAYS)
    for path in files_under(data_roots, TEXT_FILES):
        with open(path, encoding="utf-8") as f:
            chars.update(c for c in f.read() if c >= " ")
    for path in files_under(code_roots, CODE_FILES):
        with open(path, encoding="utf-8") as f:
            chars.update(c for c in f.read() if ord(c) > 0x7E)
    return chars


def cmap_of(path, number=0):
    from fontTools.ttLib import TTFont  # Debian's python3-fonttools, beside pyftsubset
    with TTFont(path, fontNumber=number, lazy=True) as font:
        return set(font.getBestCmap() or {})


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--font", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--data", nargs="*", default=[])
    ap.add_argument("--code", nargs="*", default=[])
    ap.add_argument("--list", help="also write the characters asked for, one code point a line")
    args = ap.parse_args()

    wanted = {ord(c) for c in characters(args.data, args.code) if ord(c) <= 0xFFFF}
    full = cmap_of(args.font)
    keep = sorted(wanted & full)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    unicodes = args.out + ".unicodes"
    with open(unicodes, "w") as f:
        f.write("\n".join("U+%04X" % c for c in keep) + "\n")
    if args.list:
        with open(args.list, "w") as f:
            f.write("\n".join("U+%04X" % c for c in sorted(wanted)) + "\n")
    cmd = ["pyftsubset", args.font, "--font-number=0", "--output-file=" + args.out, "--unicodes-file=" + unicodes,
           "--layout-features=*", "--notdef-outline", "--name-IDs=*", "--name-languages=*", "--drop-tables+=DSIG"]
    subprocess.run(cmd, check=True)
    missing = set(keep) - cmap_of(args.out)
    if missing:
        sys.exit("font_subset: the subset lacks " + " ".join("U+%04X" % c for c in sorted(missing)))
    print("font_subset: %d characters of %d asked (%d not in the font), %d bytes from %d" %
          (len(keep), len(wanted), len(wanted) - len(keep), os.path.getsize(args.out), os.path.getsize(args.font)))


if __name__ == "__main__":
    main()
