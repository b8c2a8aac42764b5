#!/usr/bin/env bash
# Soak run: one level headless for a stretch of wall-clock time with a looping input script;
# reports peak and final resident memory and any object position or velocity that is not finite.
#   tools/soak.sh LEVEL SECONDS [SCRIPT] [PRINT...]
#     LEVEL    a scene name (Level0, Level5, Menu)
#     SECONDS  wall-clock seconds to run for
#     SCRIPT   one round of input, repeated back to back (default tests/scripts/soak_loop.txt)
#     PRINT    object paths to check at the end (default Player CameraRig)
# The run is given far more frames than it can play and stopped with SIGTERM after SECONDS of
# wall-clock time (the game ends a run on SIGTERM as on a quit and still writes its reports), so
# no time goes into measuring the frame rate first. Every rigid body of the level (each part of
# every enemy, not only their roots) is watched by the physics step itself, which logs a line for
# a body whose state turns non-finite: any such line fails the soak. Memory is sampled from /proc
# once a second (VmRSS, and VmHWM for the peak).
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

# The round repeated for the whole run.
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

# Game time the script covers: headless runs of a level go up to about a thousand times real
# time. Should the script end first the level runs on without input until the stop.
game_seconds=$(( seconds * 1500 + 60 ))
loop "$round" "$game_seconds" "$work/soak.txt"
frames=1000000000000
echo "soak: $level for ${seconds}s (stopped then; the script covers ${game_seconds} s of game time)"

start=$(date +%s)
"$bin" --data "$PWD/data" --headless --scene "$level" --frames "$frames" --input "$work/soak.txt" --prefs "$work/prefs" \
  "${print_args[@]}" > "$work/out.txt" 2> "$work/err.txt" &
pid=$!
peak=0 last=0 first=0  # kB; `first` once the level has run for 10 s
while kill -0 "$pid" 2>/dev/null; do
  [ $(( $(date +%s) - start )) -ge "$seconds" ] && kill -TERM "$pid" 2>/dev/null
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
nonfinite=$(grep -c 'turned non-finite' "$work/err.txt" || true)
echo "soak: bodies that turned non-finite: $nonfinite"
[ "$nonfinite" -eq 0 ] || { grep 'turned non-finite' "$work/err.txt" | head -n 5 | sed 's/^/soak:   /'; bad=1; }
if [ -s "$work/err.txt" ]; then
  echo "soak: the game wrote to stderr (last lines):"
  tail -n 5 "$work/err.txt" | sed 's/^/soak:   /'
fi
[ "$status" -eq 0 ] && [ "$bad" -eq 0 ]
