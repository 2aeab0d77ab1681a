#!/usr/bin/env bash
# Sets up this machine, builds everything and runs all tests; then runs the engine's tests
# again in a second tree built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# Each phase's start time, for the CI timing breakdown.
phase() { echo "== $(date -u +%H:%M:%S) $*"; }
phase "plain tree: configure and build"
bash "$here/scripts/build.sh" "$here/build" -DCMAKE_BUILD_TYPE=Release
phase "plain tree: tests"
(cd "$here/build" && ctest --output-on-failure -j"$jobs" --timeout 300)
phase "sanitizer tree: configure and build"
bash "$here/scripts/build.sh" "$here/build-asan" -DTAV_SANITIZE=ON -DTAV_BUILD_GUI=OFF -DCMAKE_BUILD_TYPE=Debug
phase "sanitizer tree: tests"
(cd "$here/build-asan" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j"$jobs" --timeout 300)
phase "done"
