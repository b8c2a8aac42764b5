#!/usr/bin/env bash
# Installs the Debian packages the web build needs, and with --browser those its browser test
# needs too. Asks nothing when everything is present.
#
#   emscripten           the compiler (Debian's 3.1.6, with its prebuilt system libraries)
#   dpkg-dev             `apt-get source` for the libraries built from source (thirdparty.sh)
#   fonts-wqy-microhei   the UI font, cut down to the game's characters for the web build's data
#   fonttools            pyftsubset, which cuts it (scripts/web/font_subset.py)
#   vorbis-tools         oggdec/oggenc: the music at a bitrate for phones (scripts/web/music.sh)
#   brotli               the Brotli copies of the served files (scripts/web/package.py)
#   GLM, nlohmann-json, stb  header-only libraries, used as they are
#   chromium, nodejs/npm the headless browser and the test's driver (--browser)
#
# thirdparty.sh fetches Debian source packages, so a deb-src line for the Debian archive is added
# (/etc/apt/sources.list.d/swiftblade-src.sources) when apt knows no source packages yet.
set -euo pipefail

browser=0
[ "${1:-}" = "--browser" ] && browser=1

PACKAGES=(cmake ninja-build python3 emscripten dpkg-dev fonts-wqy-microhei fonttools vorbis-tools brotli libglm-dev nlohmann-json3-dev libstb-dev)
if [ $browser -eq 1 ]; then
  PACKAGES+=(chromium)
  # nodesource's nodejs bundles npm and conflicts with Debian's npm package.
  command -v node >/dev/null || PACKAGES+=(nodejs)
  command -v npm >/dev/null || PACKAGES+=(npm)
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Source packages: the Debian release's archive, as a deb-src entry of its own.
if ! apt-get source --print-uris -qq pugixml 2>/dev/null | grep -q '\.dsc'; then
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "Adding a deb-src entry for Debian $codename (source packages of the web build's libraries)"
  $SUDO tee /etc/apt/sources.list.d/swiftblade-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $SUDO apt-get update -q
fi
exit 0
