#!/usr/bin/env bash
# Runs one fuzz target under libFuzzer for a while:  tools/fuzz.sh TARGET SECONDS [JOBS]
#   tools/fuzz.sh list        the targets;   tools/fuzz.sh all-build   builds every target
#   TARGET: a name from tests/fuzz/fuzz_<name>.cpp (scene, input_script, prefs, obj_mesh, image,
#           audio_clip, file_address, material, post_process, input_map, animator, layers, quality,
#           save_record, console_line, language, ghost), or "list" to print them.
# Builds build-fuzz/ with clang (-DSB_FUZZ=ON: libFuzzer, AddressSanitizer, UBSan). New inputs go to
# build-fuzz/corpus/TARGET (seeded from tests/fuzz/corpus/TARGET, which is left as committed);
# crashing inputs to build-fuzz/artifacts/TARGET/. The log is build-fuzz/logs/TARGET.log and its
# last lines give the executions ("Done N runs in S second(s)").
# A crash found in the game's own code: fix it, and add the input to tests/fuzz/crashes/TARGET/
# so the normal suite replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:?usage: tools/fuzz.sh TARGET SECONDS [JOBS]}"
if [ "$target" = list ]; then
  ls tests/fuzz/fuzz_*.cpp | sed 's|.*/fuzz_||; s|\.cpp$||' | grep -v '^support$'
  exit 0
fi
seconds="${2:-0}"
jobs="${3:-1}"
[ "$target" = all-build ] || [ -f "tests/fuzz/fuzz_${target}.cpp" ] || { echo "fuzz.sh: no target \"$target\" (tools/fuzz.sh list)" >&2; exit 2; }
# Several campaigns at once: build every target first (tools/fuzz.sh all-build), then start
# each with SB_FUZZ_NO_BUILD=1 so they do not run the build side by side.
if [ -z "${SB_FUZZ_NO_BUILD:-}" ]; then
  bash tools/fuzz-deps.sh
  bash scripts/deps.sh
  if [ ! -f build-fuzz/CMakeCache.txt ]; then
    CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSB_FUZZ=ON >/dev/null
  fi
  if [ "$target" = all-build ]; then
    cmake --build build-fuzz -j "${SB_BUILD_JOBS:-6}" --target $(tools/fuzz.sh list | sed 's/^/fuzz_/')
    exit 0
  fi
  cmake --build build-fuzz -j "${SB_BUILD_JOBS:-6}" --target "fuzz_${target}"
fi
mkdir -p "build-fuzz/corpus/$target" "build-fuzz/artifacts/$target" build-fuzz/logs
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
# The GL driver's own allocations are no leaks of ours (see tools/lsan.supp).
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
flags=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -print_final_stats=1
       -artifact_prefix="build-fuzz/artifacts/$target/")
if [ "$jobs" -gt 1 ]; then flags+=(-fork="$jobs"); fi
# Inputs longer than libFuzzer's 4 kB default where a target's faults need them: the save
# record's depth limit is reached only by texts of hundreds of kB. SB_FUZZ_MAX_LEN overrides.
case "$target" in
  save_record) max_len=600000 ;;
  *) max_len="" ;;
esac
max_len="${SB_FUZZ_MAX_LEN:-$max_len}"
if [ -n "$max_len" ]; then flags+=(-max_len="$max_len"); fi
# SB_FUZZ_RUNS=N stops after N executions, if that comes before SECONDS.
if [ -n "${SB_FUZZ_RUNS:-}" ]; then flags+=(-runs="$SB_FUZZ_RUNS"); fi
set +e
"build-fuzz/fuzz/fuzz_${target}" "${flags[@]}" "build-fuzz/corpus/$target" "tests/fuzz/corpus/$target" \
  >"build-fuzz/logs/$target.log" 2>&1
status=$?
set -e
grep -E '^(Done|stat::number_of_executed_units|#[0-9]+ *DONE)' "build-fuzz/logs/$target.log" || true
ls "build-fuzz/artifacts/$target" 2>/dev/null | sed "s|^|artifact: build-fuzz/artifacts/$target/|"
exit $status
