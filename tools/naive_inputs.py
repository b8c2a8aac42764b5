#!/usr/bin/env python3
"""Plays one level with the three naive inputs and fails if any of them finishes it.

    tools/naive_inputs.py --bin build/bin/swiftblade --data data --scene Level3 [--seconds 90]

The inputs (tests/scripts): hold forward (naive_forward.txt), hold forward and jump again and
again (naive_jump.txt), hold forward, jump and crouch (naive_jump_crouch.txt). Each runs headless
for the given game time at 50 frames a second with seed 1; the level counts as finished when its
win screen's time text is active at the end. Every level after the first must demand what it
teaches, so none of the three may finish it. Exit status 0 when no input finished the level.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

SCRIPTS = ["naive_forward.txt", "naive_jump.txt", "naive_jump_crouch.txt"]
WIN = "Level Flow/Canvas/Win Screen/Time"


def play(args, script, prefs):
    dt = 0.02
    cmd = [args.bin, "--headless", "--data", args.data, "--prefs", prefs, "--scene", args.scene, "--seed", "1",
           "--dt", str(dt), "--frames", str(int(round(args.seconds / dt))), "--input", script,
           "--print", WIN, "--print", "Player"]
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=600)
    printed = {}
    for line in r.stdout.splitlines():
        try:
            j = json.loads(line)
        except ValueError:
            continue
        if isinstance(j, dict) and "path" in j:
            printed[j["path"]] = j
    return r.returncode, printed, r.stdout + r.stderr


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser()
    p.add_argument("--bin", required=True)
    p.add_argument("--data", default=os.path.join(here, "..", "data"))
    p.add_argument("--scripts", default=os.path.join(here, "..", "tests", "scripts"))
    p.add_argument("--scene", required=True)
    p.add_argument("--seconds", type=float, default=90.0)
    args = p.parse_args()
    failed = False
    with tempfile.TemporaryDirectory(prefix="sb_naive_") as tmp:
        for name in SCRIPTS:
            code, printed, out = play(args, os.path.join(args.scripts, name), os.path.join(tmp, name))
            if code != 0 or WIN not in printed:
                print(f"{args.scene} {name}: the run failed (exit {code})\n{out[-2000:]}")
                failed = True
                continue
            won = printed[WIN].get("active", False)
            body = printed.get("Player", {})
            where = body.get("position", "not on the scene root")
            print(f"{args.scene} {name}: {'FINISHED' if won else 'not finished'}; the body at {where}")
            failed |= bool(won)
    if failed:
        print(f"{args.scene}: a naive input finished the level or a run failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
