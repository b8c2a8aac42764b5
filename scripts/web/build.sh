#!/usr/bin/env bash
# Builds the game for the browser into build-web/www (index.html, index.js, index.wasm and the
# preloaded data index.data). The third-party libraries come from the cache (thirdparty.sh).
# SB_JOBS sets the build's parallel jobs (default: all cores); SB_WEB_CMAKE_FLAGS adds CMake flags.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=$(realpath -m "${SB_WEB_BUILD_DIR:-build-web}")
JOBS=${SB_JOBS:-$(nproc)}
# emcc's JavaScript optimiser needs Debian's node-acorn, which only Debian's own nodejs finds by
# itself (another nodejs, e.g. nodesource's, does not look in /usr/share/nodejs).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
SB_JOBS=$JOBS scripts/web/thirdparty.sh "$BUILD/thirdparty.cmake"
emcmake cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSB_WEB_DEPS_FILE="$BUILD/thirdparty.cmake" ${SB_WEB_CMAKE_FLAGS:-} >/dev/null
cmake --build "$BUILD" -j "$JOBS"
echo "web build: $BUILD/www"
