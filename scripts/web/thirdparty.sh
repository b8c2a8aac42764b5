#!/usr/bin/env bash
# Builds the libraries that Debian ships no WebAssembly build of (SDL2, Bullet, Dear ImGui,
# pugixml, libogg and libvorbis) from their Debian source packages with emscripten's CMake toolchain, and writes a CMake
# file naming where each one is installed:
#
#   scripts/web/thirdparty.sh OUT.cmake
#
# Each library is installed once per machine under
#   ${XDG_CACHE_HOME:-~/.cache}/swiftblade/web/<library>-<Debian source version>/
# so a fresh clone reuses it. A build is redone when the emscripten version or this script's recipe
# for the library changes (both are written in the folder's .built stamp). Sources come through
# `apt-get source`, which checks them against the signed package index; emscripten's own port
# downloads are never used.
set -euo pipefail

OUT=${1:?usage: thirdparty.sh OUT.cmake}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
CACHE=${SWIFTBLADE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/swiftblade/web}
JOBS=${SB_JOBS:-$(nproc)}
# sed reads the whole output: with head, emcc could be cut off mid-write and fail the script.
EMCC_VERSION=$(emcc --version | sed -n 1p)
mkdir -p "$CACHE"

log() { echo "web deps: $*" >&2; }

# The version `apt-get source` would fetch, e.g. 2.26.5+dfsg-1.
source_version() {
  local pkg=$1 dsc
  dsc=$(apt-get source --print-uris -qq "$pkg" 2>/dev/null | awk '{print $2}' | grep -E "^${pkg}_.*\.dsc$" | head -n1 || true)
  if [ -z "$dsc" ]; then
    log "no Debian source package '$pkg' is known to apt (scripts/web/deps.sh adds the deb-src line)"
    return 1
  fi
  dsc=${dsc#"${pkg}_"}
  echo "${dsc%.dsc}"
}

# Recipes: configure, build and install one unpacked source tree ($1) into a prefix ($2).
# Bump a recipe's revision when its flags change, so cached builds are redone.
SDL2_REVISION=1
build_sdl2() {
  emcmake cmake -S "$1" -B "$1/_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$2" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_AUDIO=OFF >"$1/_configure.log" 2>&1
  cmake --build "$1/_build" -j "$JOBS" >"$1/_build.log" 2>&1
  cmake --install "$1/_build" >/dev/null
}

BULLET_REVISION=1
build_bullet() {
  # Single precision, as Debian's libbullet-dev; only the collision and dynamics libraries.
  emcmake cmake -S "$1" -B "$1/_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$2" \
    -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_BULLET3=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON >"$1/_configure.log" 2>&1
  cmake --build "$1/_build" -j "$JOBS" --target LinearMath BulletCollision BulletDynamics >"$1/_build.log" 2>&1
  mkdir -p "$2/lib" "$2/include/bullet"
  cp "$1/_build/src/LinearMath/libLinearMath.a" "$1/_build/src/BulletCollision/libBulletCollision.a" \
    "$1/_build/src/BulletDynamics/libBulletDynamics.a" "$2/lib/"
  (cd "$1/src" && find . -name "*.h" -exec cp --parents -t "$2/include/bullet/" {} +)
}

IMGUI_REVISION=1
build_imgui() {
  # Debian builds ImGui with its own Makefile against system freetype and SDL; the web build needs
  # only the core files, compiled by a small CMake project of ours.
  emcmake cmake -S "$ROOT/cmake/web/imgui" -B "$1/_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$2" -DIMGUI_SOURCE_DIR="$1" >"$1/_configure.log" 2>&1
  cmake --build "$1/_build" -j "$JOBS" >"$1/_build.log" 2>&1
  cmake --install "$1/_build" >/dev/null
}

PUGIXML_REVISION=1
build_pugixml() {
  emcmake cmake -S "$1" -B "$1/_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$2" \
    -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF >"$1/_configure.log" 2>&1
  cmake --build "$1/_build" -j "$JOBS" >"$1/_build.log" 2>&1
  cmake --install "$1/_build" >/dev/null
}

OGG_REVISION=1
build_ogg() {
  # CMake's type-size check reads the size out of the program it builds, which emscripten makes
  # into JavaScript and WebAssembly where the check cannot find it: wasm32's sizes are given.
  local sizes=()
  for t in INT16:2 UINT16:2 INT32:4 UINT32:4 INT64:8; do
    sizes+=("-DHAVE_${t%%:*}_SIZE=TRUE" "-D${t%%:*}_SIZE=${t##*:}")
  done
  emcmake cmake -S "$1" -B "$1/_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$2" \
    -DBUILD_SHARED_LIBS=OFF -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF "${sizes[@]}" >"$1/_configure.log" 2>&1
  cmake --build "$1/_build" -j "$JOBS" >"$1/_build.log" 2>&1
  cmake --install "$1/_build" >/dev/null
}

VORBIS_REVISION=1
build_vorbis() {
  # libvorbis, libvorbisenc and libvorbisfile against the libogg built above ($OGG).
  emcmake cmake -S "$1" -B "$1/_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$2" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DOGG_INCLUDE_DIR="$OGG/include" \
    -DOGG_LIBRARY="$OGG/lib/libogg.a" >"$1/_configure.log" 2>&1
  cmake --build "$1/_build" -j "$JOBS" >"$1/_build.log" 2>&1
  cmake --install "$1/_build" >/dev/null
}

# ensure NAME SOURCE-PACKAGE [WHAT-IT-IS-BUILT-AGAINST]: prints the install prefix, building it
# first when needed.
ensure() {
  local name=$1 pkg=$2 against=${3:-} version prefix stamp want work
  version=$(source_version "$pkg")
  prefix="$CACHE/$name-$version"
  stamp="$prefix/.built"
  local rev_var="${name^^}_REVISION"
  want="$EMCC_VERSION; recipe $name r${!rev_var}${against:+; against $against}"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    log "$name $version (cached in $prefix)"
    echo "$prefix"
    return
  fi
  log "building $name $version from Debian source package $pkg into $prefix"
  local started=$SECONDS
  work=$(mktemp -d "$CACHE/.work-$name.XXXXXX")
  (
    cd "$work"
    apt-get source -qq "$pkg=$version" >fetch.log 2>&1 || { cat fetch.log >&2; exit 1; }
    src=$(find . -mindepth 1 -maxdepth 1 -type d | head -n1)
    rm -rf "$prefix.partial"
    if ! "build_$name" "$work/$src" "$prefix.partial"; then
      for f in "$work/$src"/_configure.log "$work/$src"/_build.log; do [ -f "$f" ] && tail -n 40 "$f" >&2; done
      exit 1
    fi
  ) || { rm -rf "$work" "$prefix.partial"; log "building $name failed"; exit 1; }
  echo "$want" >"$prefix.partial/.built"
  rm -rf "$prefix"
  mv "$prefix.partial" "$prefix"
  rm -rf "$work"
  log "$name built in $((SECONDS - started)) s"
  echo "$prefix"
}

# One build at a time per cache (two clones may start together).
exec 9>"$CACHE/.lock"
flock 9

SDL2=$(ensure sdl2 libsdl2)
BULLET=$(ensure bullet bullet)
IMGUI=$(ensure imgui imgui)
PUGIXML=$(ensure pugixml pugixml)
OGG=$(ensure ogg libogg)
VORBIS=$(ensure vorbis libvorbis "$(basename "$OGG")")

mkdir -p "$(dirname "$OUT")"
cat >"$OUT.tmp" <<EOF
# Written by scripts/web/thirdparty.sh: the WebAssembly builds of the third-party libraries.
set(SB_WEB_SDL2 "$SDL2")
set(SB_WEB_BULLET "$BULLET")
set(SB_WEB_IMGUI "$IMGUI")
set(SB_WEB_PUGIXML "$PUGIXML")
set(SB_WEB_OGG "$OGG")
set(SB_WEB_VORBIS "$VORBIS")
EOF
# Rewritten only when it changes, so CMake does not configure again for nothing.
if cmp -s "$OUT.tmp" "$OUT"; then rm "$OUT.tmp"; else mv "$OUT.tmp" "$OUT"; fi
