#!/usr/bin/env bash
# kill -9 check of the stored preferences: ROUNDS times, starts a writer that rewrites prefs.json
# as fast as it can (build/tools/prefs_churn), kills it with SIGKILL after a random few
# milliseconds, and checks what is left: prefs.json must be a whole store (a JSON object of
# strings) whose count never goes backwards, and a prefs.json.tmp left by the kill must be gone
# after the next start (one that only reads the store).
#   tools/prefs_kill.sh [ROUNDS]   (default 200)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-200}"
churn="${SB_PREFS_CHURN:-build/tools/prefs_churn}"
[ -x "$churn" ] || { echo "prefs_kill.sh: build first (cmake --build build --target prefs_churn)" >&2; exit 2; }
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
check() {  # prints the count held by prefs.json, or fails
  python3 - "$dir/prefs.json" <<'PY'
import json, sys
try:
    doc = json.load(open(sys.argv[1], encoding="utf-8"))
except FileNotFoundError:
    print(0); sys.exit(0)
except Exception as e:
    print("damaged: %s" % e); sys.exit(1)
if not isinstance(doc, dict) or not all(isinstance(v, str) for v in doc.values()):
    print("not a store of strings"); sys.exit(1)
print(int(doc.get("count", "0")))
PY
}
last=0 leftovers=0 damaged=0
for ((i = 1; i <= rounds; i++)); do
  "$churn" "$dir" > "$dir/out.txt" &
  pid=$!
  # Wait until it has started, then let it write a while.
  for _ in $(seq 1 200); do [ -s "$dir/out.txt" ] && break; sleep 0.005; done
  sleep "0.0$((RANDOM % 50 + 5))"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  if [ -e "$dir/prefs.json.tmp" ]; then
    leftovers=$((leftovers + 1))
    # A start that only reads the store removes the temporary and keeps the real file.
    "$churn" "$dir" --read > /dev/null
    if [ -e "$dir/prefs.json.tmp" ]; then
      echo "round $i: a stale prefs.json.tmp survived a start" >&2
      damaged=$((damaged + 1))
    fi
  fi
  if ! now=$(check); then
    echo "round $i: $now" >&2
    damaged=$((damaged + 1))
    continue
  fi
  if [ "$now" -lt "$last" ]; then
    echo "round $i: count went back from $last to $now" >&2
    damaged=$((damaged + 1))
  fi
  last=$now
done
echo "prefs kill -9: $rounds rounds, $last writes in all, $leftovers kills left a temporary file behind, $damaged damaged"
[ "$damaged" -eq 0 ]
