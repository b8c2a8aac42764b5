#!/usr/bin/env bash
# A music track for the web build: decoded and encoded again as Ogg Vorbis at quality 0 (about
# 48-64 kbit/s for stereo music, plenty for a phone's speaker or earphones; the desktop keeps the
# data's own files). vorbis-tools' oggdec and oggenc.
#
#   music.sh IN.ogg OUT.ogg
set -euo pipefail
in=${1:?music.sh IN.ogg OUT.ogg}
out=${2:?music.sh IN.ogg OUT.ogg}
mkdir -p "$(dirname "$out")"
oggdec --quiet --output - "$in" | oggenc --quiet --quality 0 --output "$out.part" -
mv "$out.part" "$out"
