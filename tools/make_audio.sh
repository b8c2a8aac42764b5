#!/usr/bin/env bash
# Builds tools/audiogen and remakes every sound effect and music track under
# data/Resources (Sounds/*.wav, Music/*.ogg). The output is deterministic:
# running this again on the same machine gives byte-identical files.
#   tools/make_audio.sh            # both sets
#   tools/make_audio.sh --sounds   # only the effects (fast)
#   tools/make_audio.sh --music    # only the music
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S tools/audiogen -B build/audiogen -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/audiogen
./build/audiogen/audiogen data/Resources "$@"
