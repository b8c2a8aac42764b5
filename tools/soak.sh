#!/usr/bin/env bash
# Soak run: one level headless for a stretch of wall-clock time with a looping input script;
# reports peak and final resident memory and any object position or velocity that is not finite.
#   tools/soak.sh LEVEL SECONDS [SCRIPT] [PRINT...]
#     LEVEL    a scene name (Level0, Level5, Menu)
#     SECONDS  wall-clock seconds to run for
#     SCRIPT   one round of input, repeated back to back (default tests/scripts/soak_loop.txt)
#     PRINT    object paths to check at the end (default Player CameraRig)
# The game takes a frame count, not a duration: a short timed run measures the frame rate first
# and the soak is given the frames that fill SECONDS. Memory is sampled from /proc once a second
# (VmRSS, and VmHWM for the peak).
set -euo pipefail
cd "$(dirname "$0")/.."
level="${1:?usage: tools/soak.sh LEVEL SECONDS [SCRIPT] [PRINT...]}"
seconds="${2:?usage: tools/soak.sh LEVEL SECONDS [SCRIPT] [PRINT...]}"
round="${3:-tests/scripts/soak_loop.txt}"
shift $(( $# < 3 ? $# : 3 ))
prints=("$@")
[ ${#prints[@]} -eq 0 ] && prints=(Player CameraRig)
bin="${SB_SOAK_BIN:-bin/swiftblade}"
[ -x "$bin" ] || { echo "soak.sh: build the game first (./test or cmake --build build)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/prefs"

# The round repeated for the whole run (game time = frames / 60).
loop() {  # loop ROUND GAME_SECONDS OUT
  awk -v total="$2" '
    /^[[:space:]]*(#|$)/ { next }
    { t[n] = $1; $1 = ""; rest[n++] = $0; if (t[n-1] + 0 > len) len = t[n-1] + 0 }
    END {
      len = len + 1.0  # a round lasts until a second after its last event
      for (base = 0; base < total; base += len)
        for (i = 0; i < n; i++) printf "%.4f%s\n", base + t[i], rest[i]
    }' "$1" > "$3"
}

print_args=()
for p in "${prints[@]}"; do print_args+=(--print "$p"); done

# Frame rate of this level on this machine: timed runs ten times longer each until one takes
# two seconds or more, so start-up time hardly counts.
cal_frames=1000
while :; do
  loop "$round" $((cal_frames / 60 + 10)) "$work/cal.txt"
  start=$(date +%s.%N)
  "$bin" --data "$PWD/data" --headless --scene "$level" --frames "$cal_frames" --input "$work/cal.txt" --prefs "$work/prefs" >/dev/null
  end=$(date +%s.%N)
  if awk -v a="$start" -v b="$end" 'BEGIN { exit !(b - a >= 2 || 0) }' || [ "$cal_frames" -ge 100000000 ]; then break; fi
  cal_frames=$((cal_frames * 10))
done
fps=$(awk -v f="$cal_frames" -v a="$start" -v b="$end" 'BEGIN { printf "%d", f / (b - a) }')
frames=$(( fps * seconds ))
loop "$round" $((frames / 60 + 10)) "$work/soak.txt"
echo "soak: $level for ${seconds}s at about $fps frames/s: $frames frames ($((frames / 60)) s of game time)"

start=$(date +%s)
"$bin" --data "$PWD/data" --headless --scene "$level" --frames "$frames" --input "$work/soak.txt" --prefs "$work/prefs" \
  "${print_args[@]}" > "$work/out.txt" 2> "$work/err.txt" &
pid=$!
peak=0 last=0 first=0  # kB; `first` once the level has run for 10 s
while kill -0 "$pid" 2>/dev/null; do
  if read -r rss hwm < <(awk '/^VmRSS/ { r = $2 } /^VmHWM/ { h = $2 } END { print r + 0, h + 0 }' "/proc/$pid/status" 2>/dev/null); then
    [ "$rss" -gt 0 ] && last=$rss
    [ "$first" -eq 0 ] && [ "$rss" -gt 0 ] && [ $(( $(date +%s) - start )) -ge 10 ] && first=$rss
    [ "$hwm" -gt "$peak" ] && peak=$hwm
  fi
  sleep 1
done
set +e
wait "$pid"
status=$?
set -e
elapsed=$(( $(date +%s) - start ))
echo "soak: exit status $status after ${elapsed}s"
echo "soak: resident memory: after 10 s ${first} kB, final ${last} kB, peak ${peak} kB"
bad=0
while IFS= read -r line; do
  case "$line" in
    \{*) echo "soak: $line"
         if printf '%s' "$line" | grep -Eq 'null|nan|inf'; then echo "soak: NOT FINITE: $line"; bad=1; fi ;;
  esac
done < "$work/out.txt"
if [ -s "$work/err.txt" ]; then
  echo "soak: the game wrote to stderr (last lines):"
  tail -n 5 "$work/err.txt" | sed 's/^/soak:   /'
fi
[ "$status" -eq 0 ] && [ "$bad" -eq 0 ]
