#!/usr/bin/env bash
# The whole test program in one process, in a shuffled order: a test that passes only after (or
# before) another one fails here. ctest runs each test in its own process, which hides that.
#   tools/shuffled_tests.sh [SEED]      (default: a new seed each run; it is printed first)
# Rerun a failing order with the seed it printed.
set -euo pipefail
cd "$(dirname "$0")/.."
seed="${1:-${SB_SHUFFLE_SEED:-$(( $(date +%s) % 99991 + 1 ))}}"
echo "shuffled tests: seed $seed (tools/shuffled_tests.sh $seed repeats this order)"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
exec build/swiftblade_tests --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1
