#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test.
# Asks nothing when every package is already present.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl1-mesa-dev libegl-mesa0 libgbm1 libgles-dev
  libglm-dev
  libimgui-dev libfontconfig-dev fonts-wqy-microhei
  libopenal-dev libopenal1 libstb-dev libvorbis-dev vorbis-tools
  libpugixml-dev nlohmann-json3-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
