#!/usr/bin/env python3
"""Runs every level's finish script headless and writes the campaign's table into README.md.

    tools/finish_times.py [--exe bin/swiftblade] [--write README.md]

For every level of data/scenes.json, tests/scripts/levelN_finish.txt is played with `--seed 1`
at 60 frames a second and the win screen's time read from the printed object; the level's name,
description and par times come from data/levels/LevelN.json. Without --write the table is
printed; with it, the text between the README's "finish-times" markers is replaced, so the
figures there are always the game's own.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WIN = "Level Flow/Canvas/Win Screen/Time"


def levels():
    with open(os.path.join(ROOT, "data", "scenes.json"), encoding="utf-8") as f:
        scenes = json.load(f)["scenes"]
    out = []
    for scene in scenes:
        if not scene.startswith("Level"):
            continue
        info = {}
        path = os.path.join(ROOT, "data", "levels", scene + ".json")
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                info = json.load(f)
        out.append((scene, info))
    return out
BEGIN, END = "<!-- finish-times -->", "<!-- /finish-times -->"


def seconds(text):
    m = re.fullmatch(r"(\d+):(\d+):(\d+)", text)
    if not m:
        return None
    return int(m.group(1)) * 60 + int(m.group(2)) + int(m.group(3)) / 1000.0


def run(exe, scene, script, frames, extra):
    with tempfile.TemporaryDirectory() as prefs:
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", ALSOFT_DRIVERS="null")
        cmd = [exe, "--headless", "--data", os.path.join(ROOT, "data"), "--prefs", prefs, "--scene", scene,
               "--frames", str(frames), "--input", os.path.join(ROOT, "tests", "scripts", script), "--print", WIN] + extra
        out = subprocess.run(cmd, env=env, capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        try:
            j = json.loads(line)
        except ValueError:
            continue
        if isinstance(j, dict) and j.get("path") == WIN and j.get("active"):
            return seconds(j.get("text", ""))
    return None


def table(rows, times):
    lines = ["| level | name | what it asks | scripted finish | par: gold / silver / bronze |",
             "|---|---|---|---|---|"]
    for (scene, info), t in zip(rows, times):
        par = info.get("par")
        par_text = f"{par['gold']:g} / {par['silver']:g} / {par['bronze']:g} s" if par else "none"
        figure = f"{t:.2f} s" if t is not None else "no finish"
        lines.append(f"| {scene} | {info.get('name', scene)} | {info.get('description', '')} | {figure} | {par_text} |")
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", default=os.path.join(ROOT, "bin", "swiftblade"))
    ap.add_argument("--write", metavar="README")
    a = ap.parse_args()
    rows = levels()
    times = [run(a.exe, scene, scene.lower() + "_finish.txt", 7200, ["--seed", "1"]) for scene, _ in rows]
    text = table(rows, times)
    if not a.write:
        print(text)
        return 0 if all(t is not None for t in times) else 1
    with open(a.write, encoding="utf-8") as f:
        readme = f.read()
    if BEGIN not in readme or END not in readme:
        sys.exit(f"{a.write}: no {BEGIN} ... {END} markers")
    head, rest = readme.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    with open(a.write, "w", encoding="utf-8") as f:
        f.write(head + BEGIN + "\n" + text + "\n" + END + tail)
    return 0


if __name__ == "__main__":
    sys.exit(main())
