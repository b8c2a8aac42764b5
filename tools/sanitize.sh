#!/usr/bin/env bash
# The sanitizer lane: builds everything in build-asan/ with AddressSanitizer (leaks included)
# and UndefinedBehaviorSanitizer (-DSB_SANITIZE=ON), runs the whole suite there, and fails on
# any sanitizer report (the frame-rate runs, label "rates", excepted), also one from a game process that a test started and whose exit status
# the test expected to be non-zero anyway: every report goes to a file in
# build-asan/sanitizer-reports/ and any such file fails the run. The campaign's naive-input runs
# (label "campaign": whole levels played for minutes of game time) are left out.
#   tools/sanitize.sh [ctest arguments...]
# SB_BUILD_JOBS sets the build's parallel jobs (default: the machine's cores).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs="${SB_BUILD_JOBS:-$(nproc)}"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSB_SANITIZE=ON >/dev/null
reports="$PWD/build-asan/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"
start=$(date +%s)
cmake --build build-asan -j "$jobs"
echo "sanitizer build: $(( $(date +%s) - start )) s with -j$jobs"
status=0
# The naive-input runs (label "campaign") and the frame-rate runs (label "rates") are left out:
# each level's 60 fps finish runs here anyway.
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" --timeout 600 -LE 'campaign|rates' "$@" || status=$?
if compgen -G "$reports/*" >/dev/null; then
  echo "sanitizer reports:"
  for f in "$reports"/*; do
    echo "== $f"
    head -n 60 "$f"
  done
  status=1
fi
if [ "$status" -eq 0 ]; then echo "sanitizer suite: no reports"; fi
exit "$status"
