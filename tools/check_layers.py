#!/usr/bin/env python3
"""Checks the include order of the game's folders.

The game's folders build on each other in one direction only:
    flow -> audio -> player -> weapons -> enemies -> level
A file may include the engine (platform/), its own folder and the folders
before its own. Anything else is reported with the file and line, and the
script exits non-zero. Run: tools/check_layers.py [SRC_DIR]
"""
import pathlib
import re
import sys

ORDER = ["flow", "audio", "player", "weapons", "enemies", "level"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/')


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    faults = []
    for rank, folder in enumerate(ORDER):
        for path in sorted((src / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(path.read_text().splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                if target == "platform" or target not in ORDER:
                    continue
                if ORDER.index(target) > rank:
                    faults.append(f"{path.relative_to(src)}:{number}: {folder}/ includes {target}/, "
                                  f"which comes after it in {' -> '.join(ORDER)}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
