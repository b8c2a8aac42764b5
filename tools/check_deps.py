#!/usr/bin/env python3
"""Checks the code's boundaries from what the compiler actually read.

Every object the build made has its list of files the compiler read (ninja's dependency log,
`ninja -t deps`). Each path is resolved (relative includes, `..`, symlinks) and checked:

- a game object (src/flow, src/audio, src/player, src/weapons, src/enemies, src/level) reads only
  the engine's headers (src/platform), its own folder and the game folders before it
  (flow -> audio -> player -> weapons -> enemies -> level), and of the system only the C and C++
  standard libraries and GLM (the engine's math types): never a header of SDL, GL, Bullet, OpenAL,
  ImGui, stb, pugixml, nlohmann-json or any other library under the engine;
- an engine object (src/platform) reads no game header and nothing of src/app;
- src/app is read only by the executable's own objects (src/app).

Tests, benchmarks, fuzz targets and tools may reach under the engine and are not checked.

    tools/check_deps.py BUILD_DIR SRC_ROOT          check the build's objects
    tools/check_deps.py --probes BUILD_DIR SRC_ROOT  plant probe sources that break each rule in a
                                                     scratch copy of src/, compile them as the build
                                                     does, and check that every probe is caught

Exit status 1 on a fault (each printed as "object: reads path: reason"), 0 otherwise.
"""
import json
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

ORDER = ["flow", "audio", "player", "weapons", "enemies", "level"]
# Packages whose headers game code may read: the C library, the kernel's user headers, the C++
# standard library, the compiler's own headers and GLM.
ALLOWED_PACKAGES = re.compile(r"^(libc6-dev|linux-libc-dev|libstdc\+\+-\d+-dev|libgcc-\d+-dev|libglm-dev)$")


def allowed_system_headers():
    names = subprocess.run(["dpkg-query", "-W", "-f", "${Package}\n"], capture_output=True, text=True).stdout.split()
    packages = [n.split(":")[0] for n in names if ALLOWED_PACKAGES.match(n.split(":")[0])]
    files = set()
    if packages:
        listing = subprocess.run(["dpkg", "-L"] + packages, capture_output=True, text=True).stdout.split("\n")
        for f in listing:
            if f.endswith((".h", ".hpp", ".inl", ".tcc")) or "/include/c++/" in f:
                files.add(os.path.realpath(f))
    # The compiler's own header folder (stddef.h, stdarg.h, intrinsics), whichever package has it.
    for gcc_include in pathlib.Path("/usr/lib/gcc").glob("*/*/include"):
        for f in gcc_include.rglob("*"):
            files.add(os.path.realpath(f))
    return files


class Checker:
    def __init__(self, roots, system_ok):
        # Source roots: the tree itself, and scratch copies of it for probes.
        self.roots = [pathlib.Path(os.path.realpath(r)) for r in roots]
        self.system_ok = system_ok

    def place(self, path):
        """(part, rest) of a path inside a source root: part is "platform", a game folder or "app";
        None when the path is outside every root's src/."""
        p = pathlib.Path(os.path.realpath(path))
        for root in self.roots:
            try:
                rel = p.relative_to(root / "src")
            except ValueError:
                continue
            return rel.parts[0] if rel.parts else None, rel
        return None

    def inside_tree(self, path):
        p = pathlib.Path(os.path.realpath(path))
        for root in self.roots:
            try:
                p.relative_to(root)
                return True
            except ValueError:
                pass
        return False

    def check(self, obj, source, deps):
        where = self.place(source)
        if not where:
            return []  # tests, benchmarks, fuzz targets, tools
        kind = where[0]
        faults = []
        for dep in deps:
            real = os.path.realpath(dep)
            dplace = self.place(real)
            dkind = dplace[0] if dplace else None
            why = None
            if kind in ORDER:
                if dkind == "platform" or dkind == kind:
                    pass
                elif dkind in ORDER:
                    if ORDER.index(dkind) > ORDER.index(kind):
                        why = f"{kind}/ reads {dkind}/, which comes after it in {' -> '.join(ORDER)}"
                elif dkind == "app":
                    why = "game code reads the executable's own header"
                elif self.inside_tree(real):
                    why = "game code reads a file of the project outside the engine and the game"
                elif real not in self.system_ok:
                    why = "game code reads a header of a library under the engine"
            elif kind == "platform":
                if dkind in ORDER:
                    why = "the engine reads a game header"
                elif dkind == "app":
                    why = "the engine reads the executable's own header"
            elif kind != "app" and dkind == "app":
                why = "only the executable reads src/app"
            if why:
                faults.append(f"{obj}: reads {real}: {why}")
        return faults


def ninja_deps(build):
    out = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True, check=True).stdout
    entries, current = [], None
    for line in out.split("\n"):
        if not line.strip():
            current = None
            continue
        if not line.startswith(" "):
            obj = line.split(":")[0]
            current = (obj, [])
            entries.append(current)
        elif current is not None:
            current[1].append(line.strip())
    return entries


def resolve(build, path):
    return path if os.path.isabs(path) else os.path.join(build, path)


def check_build(build, src_root):
    checker = Checker([src_root], allowed_system_headers())
    faults, objects = [], 0
    for obj, deps in ninja_deps(build):
        if not deps:
            continue
        source = resolve(build, deps[0])
        if not os.path.exists(source):
            continue  # an object of a source that was removed since
        objects += 1
        faults += checker.check(obj, source, [resolve(build, d) for d in deps[1:]])
    for f in faults:
        print(f)
    print(f"check_deps: {objects} objects checked, {len(faults)} faults")
    return 1 if faults else 0


# (folder the probe is planted in, its text, what it breaks)
PROBES = [
    ("player", "#include <SDL2/SDL_events.h>\nint f() { SDL_Event e; return SDL_PollEvent(&e); }\n", "SDL"),
    ("player", "#include <GLES2/gl2.h>\n", "GLES"),
    ("weapons", "#include <bullet/LinearMath/btScalar.h>\n", "Bullet"),
    ("flow", "#include <imgui/imgui.h>\n", "ImGui"),
    ("level", "#include <stb/stb_image.h>\n", "stb"),
    ("audio", "#include <pugixml.hpp>\n", "pugixml"),
    ("enemies", "#include <nlohmann/detail/value_t.hpp>\n", "nlohmann-json"),
    ("player", '#include "../level/plank.h"\n', "a later game folder by a relative path"),
    ("flow", '#include "app/object_report.h"\n', "the executable's header"),
    ("platform/core", '#include "../../player/player_movement.h"\n', "a game header from the engine"),
]


def compile_probe(build, commands, scratch, folder, text, index):
    """Plants a probe in the scratch copy, preprocesses it with the flags of a real object of the
    same library, and returns (source, deps)."""
    group = "/src/platform/" if folder.startswith("platform") else "/src/" + folder + "/"
    entry = next(c for c in commands if group in c["file"] and c["file"].endswith(".cpp"))
    probe = scratch / "src" / folder / f"probe_{index}.cpp"
    probe.write_text(text)
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-MD", "-MMD") or a == entry["file"]:
            continue
        out.append(a)
    depfile = scratch / f"probe_{index}.d"
    subprocess.run(out + ["-E", "-MD", "-MF", str(depfile), "-o", os.devnull, str(probe)], cwd=entry["directory"],
                   capture_output=True)
    if not depfile.exists():
        return str(probe), []
    text = depfile.read_text().replace("\\\n", " ")
    names = text.split(":", 1)[1].split() if ":" in text else []
    deps = [resolve(entry["directory"], n) for n in names]
    return str(probe), [d for d in deps if os.path.realpath(d) != os.path.realpath(probe)]


def check_probes(build, src_root):
    commands = json.loads((pathlib.Path(build) / "compile_commands.json").read_text())
    system_ok = allowed_system_headers()
    missed = 0
    with tempfile.TemporaryDirectory() as tmp:
        scratch = pathlib.Path(tmp) / "copy"
        shutil.copytree(pathlib.Path(src_root) / "src", scratch / "src", symlinks=True)
        checker = Checker([src_root, scratch], system_ok)
        for i, (folder, text, what) in enumerate(PROBES):
            source, deps = compile_probe(build, commands, scratch, folder, text, i)
            faults = checker.check(f"probe in src/{folder} ({what})", source, deps)
            if faults:
                print(f"caught: {faults[0]}")
            else:
                missed += 1
                print(f"MISSED: a probe in src/{folder} reading {what} passed the check (read: {deps})")
        # And a clean game source passes: the check does not fail everything.
        source, deps = compile_probe(build, commands, scratch, "player",
                                     '#include "player/player_movement.h"\n#include <vector>\n', len(PROBES))
        clean = checker.check("clean probe", source, deps)
        for f in clean:
            print(f"WRONGLY FAULTED: {f}")
    return 1 if missed or clean else 0


def main():
    args = sys.argv[1:]
    probes = bool(args) and args[0] == "--probes"
    if probes:
        args = args[1:]
    if len(args) != 2:
        print(__doc__)
        return 2
    return check_probes(*args) if probes else check_build(*args)


if __name__ == "__main__":
    sys.exit(main())
