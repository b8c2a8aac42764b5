#!/usr/bin/python3
"""The web build's UI font holds a glyph for every character of every text the game can show.

The texts are gathered here on their own (every string of the scenes, templates, language tables
and levels, and every string literal in the sources that is not plain ASCII), not with the
subsetter's collector, and checked against:
  - a subset made now from the repository by scripts/web/font_subset.py, as the build makes it;
  - the web build's own subset, when a web build is there (--built FILE): a text added since the
    build must not be missing from it;
  - a subset made from a small data folder with a text in a character no shipped text uses: a new
    text brings its glyph along.

    font_subset_test.py --repo DIR [--font FULL.ttc] [--built SUBSET.ttf]

Exit 0 passed, 1 failed, 77 skipped (no fonttools, pyftsubset or font).
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
failures = []


def check(ok, what, detail=""):
    print("%s %s%s" % ("ok  " if ok else "FAIL", what, " (%s)" % detail if detail else ""))
    if not ok:
        failures.append(what)


def strings_of(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for k, v in value.items():
            yield k
            yield from strings_of(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings_of(v)


def game_texts(repo):
    texts = {}
    for sub in ("scenes", "templates", "lang", "levels"):
        root = os.path.join(repo, "data", sub)
        for folder, _, names in os.walk(root):
            for name in names:
                if name.endswith(".json"):
                    path = os.path.join(folder, name)
                    with open(path, encoding="utf-8") as f:
                        for s in strings_of(json.load(f)):
                            texts.setdefault(s, os.path.relpath(path, repo))
    literal = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
    for folder, _, names in os.walk(os.path.join(repo, "src")):
        for name in names:
            if name.endswith((".cpp", ".h")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    for m in literal.finditer(f.read()):
                        if any(ord(c) > 0x7E for c in m.group(1)):
                            texts.setdefault(m.group(1), os.path.relpath(path, repo))
    return texts


def lacking(subset, full, texts):
    """(character, text, file) for each character the full font has and the subset lacks."""
    out = []
    for text, where in texts.items():
        for c in set(text):
            if ord(c) >= 0x20 and ord(c) in full and ord(c) not in subset:
                out.append("U+%04X %r in %s" % (ord(c), text[:40], where))
    return sorted(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--repo", required=True)
    ap.add_argument("--font", default="/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")
    ap.add_argument("--built")
    args = ap.parse_args()
    try:
        from fontTools.ttLib import TTFont
    except ImportError:
        print("SKIPPED: no fonttools (scripts/web/deps.sh installs it)")
        return SKIP
    if not shutil.which("pyftsubset") or not os.path.exists(args.font):
        print("SKIPPED: no pyftsubset or no %s (scripts/web/deps.sh installs them)" % args.font)
        return SKIP

    def cmap(path):
        with TTFont(path, fontNumber=0, lazy=True) as font:
            return set(font.getBestCmap())

    script = os.path.join(args.repo, "scripts", "web", "font_subset.py")
    full = cmap(args.font)
    texts = game_texts(args.repo)
    check(any(any(ord(c) > 0x2E80 for c in t) for t in texts), "the game's texts hold CJK characters", "%d texts" % len(texts))
    with tempfile.TemporaryDirectory() as tmp:
        data = [os.path.join(args.repo, "data", d) for d in ("scenes", "templates", "lang", "levels")
                if os.path.isdir(os.path.join(args.repo, "data", d))]
        out = os.path.join(tmp, "ui.ttf")
        subprocess.run([sys.executable, script, "--font", args.font, "--out", out, "--data", *data,
                        "--code", os.path.join(args.repo, "src")], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        missing = lacking(cmap(out), full, texts)
        check(not missing, "the subset has every character of every text", "; ".join(missing[:8]))
        size, whole = os.path.getsize(out), os.path.getsize(args.font)
        check(size * 20 < whole, "the subset is a small part of the font", "%d of %d bytes" % (size, whole))

        if args.built and os.path.exists(args.built):
            missing = lacking(cmap(args.built), full, texts)
            check(not missing, "the web build's subset has every character of every text", "; ".join(missing[:8]))
        else:
            print("(no web build's subset to check%s)" % (": " + args.built if args.built else ""))

        # A new text in a character nothing shipped uses.
        fixture = os.path.join(tmp, "data", "scenes")
        os.makedirs(fixture)
        new_text = "\u9f8d\u9cf3"  # dragon and phoenix: no game text uses them
        with open(os.path.join(fixture, "New.json"), "w", encoding="utf-8") as f:
            json.dump({"name": "New", "objects": [{"components": [{"type": "Text", "text": new_text}]}]}, f,
                      ensure_ascii=False)
        fresh = [c for c in new_text if ord(c) not in cmap(out) and ord(c) in full]
        check(len(fresh) == 2, "the fixture's text is in characters the shipped subset lacks", new_text)
        out2 = os.path.join(tmp, "ui2.ttf")
        subprocess.run([sys.executable, script, "--font", args.font, "--out", out2, "--data", *data, fixture,
                        "--code", os.path.join(args.repo, "src")], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        check(all(ord(c) in cmap(out2) for c in new_text), "a new text brings its glyphs into the subset")
    print("%d check(s) failed: %s" % (len(failures), "; ".join(failures)) if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
