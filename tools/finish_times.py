#!/usr/bin/env python3
"""Runs the shipped finish scripts headless and writes their times into README.md.

    tools/finish_times.py [--exe bin/swiftblade] [--write README.md]

Each script is played with the same options the README's examples give; the win screen's time is
read from the printed object. Without --write the sentence is printed; with it, the text between
the README's "finish-times" markers is replaced, so the figures there are always the game's own.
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
# scene, script, frames, extra options
RUNS = [
    ("Level0", "level0_finish.txt", 720, []),
    ("Level5", "level5_finish.txt", 1440, []),
    ("Level8", "level8_finish.txt", 900, ["--seed", "1"]),
    ("Level9", "level9_finish.txt", 900, ["--seed", "1"]),
]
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


def sentence(times):
    parts = []
    for (scene, script, _, extra), t in zip(RUNS, times):
        seed = " (with `--seed 1`)" if "--seed" in extra else ""
        figure = f"about {t:.1f} s" if t is not None else "no finish (the script no longer reaches it)"
        parts.append(f"`tests/scripts/{script}` finishes {scene} in {figure}{seed}")
    return "; ".join(parts) + " of game time."


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", default=os.path.join(ROOT, "bin", "swiftblade"))
    ap.add_argument("--write", metavar="README")
    a = ap.parse_args()
    times = [run(a.exe, *r) for r in RUNS]
    text = sentence(times)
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
