#!/usr/bin/env python3
"""Runs a level's scripted finish through the game at several frame rates and checks that every run
reaches the win screen, stores its time in the save record at the level's number, and that the times
lie within a tolerance of each other.

  check_rates.py --bin GAME --data DIR --scene LevelN --script FILE [--rates 30,60,...] [--tolerance S]
  check_rates.py --data DIR --scripts DIR --every-level   (every level has a finish script)
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

WIN_TIME = "Level Flow/Canvas/Win Screen/Time"


def levels(data):
    with open(os.path.join(data, "scenes.json")) as f:
        return [s for s in json.load(f)["scenes"] if re.fullmatch(r"Level\d+", s)]


def run(args, rate, number):
    prefs = tempfile.mkdtemp(prefix="sb_rates_%s_%d_" % (args.scene, rate))
    try:
        frames = int(args.seconds * rate)
        cmd = [args.bin, "--headless", "--data", args.data, "--prefs", prefs, "--scene", args.scene,
               "--input", args.script, "--dt", repr(1.0 / rate), "--seed", "1", "--frames", str(frames),
               "--print", WIN_TIME]
        out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if out.returncode != 0:
            return None, "exit status %d:\n%s" % (out.returncode, out.stdout[-2000:])
        shown = None
        for line in out.stdout.splitlines():
            if line.startswith("{"):
                j = json.loads(line)
                if j.get("path") == WIN_TIME:
                    shown = j
        if not shown or not shown.get("active"):
            return None, "the win screen is not up after %g s" % args.seconds
        try:
            with open(os.path.join(prefs, "prefs.json")) as f:
                save = json.load(f)["save"]
        except (OSError, KeyError, ValueError) as e:
            return None, "no save record (%s)" % e
        times = re.findall(r"<float>([^<]*)</float>", save)
        if number >= len(times):
            return None, "the save record has no time at index %d" % number
        t = float(times[number])
        if not t > 0:
            return None, "the time stored at index %d is %s" % (number, times[number])
        return t, shown.get("text", "")
    finally:
        shutil.rmtree(prefs, ignore_errors=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bin")
    p.add_argument("--data", required=True)
    p.add_argument("--scene")
    p.add_argument("--script")
    p.add_argument("--scripts")
    p.add_argument("--every-level", action="store_true")
    p.add_argument("--rates", default="30,60,120,144,240")
    p.add_argument("--tolerance", type=float, default=0.05)
    p.add_argument("--seconds", type=float, default=40.0, help="game time a run may take")
    args = p.parse_args()

    if args.every_level:
        missing = [s for s in levels(args.data)
                   if not os.path.isfile(os.path.join(args.scripts, s.lower() + "_finish.txt"))]
        for s in missing:
            print("%s has no finish script (%s_finish.txt)" % (s, s.lower()))
        return 1 if missing else 0

    if not os.path.isfile(args.script):
        print("SKIPPED: %s has no finish script %s" % (args.scene, args.script))
        return 77
    number = int(args.scene[len("Level"):])
    results, failed = {}, False
    for rate in [int(r) for r in args.rates.split(",")]:
        t, note = run(args, rate, number)
        if t is None:
            print("%s at %d fps: %s" % (args.scene, rate, note))
            failed = True
        else:
            print("%s at %d fps: %.3f s (%s)" % (args.scene, rate, t, note))
            results[rate] = t
    if results:
        spread = max(results.values()) - min(results.values())
        print("%s: times spread over %.3f s (allowed %.3f s)" % (args.scene, spread, args.tolerance))
        if spread > args.tolerance:
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
