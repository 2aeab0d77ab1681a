#!/usr/bin/env bash
# Random walks through the console's commands under ASan and UBSan: builds tav_ui in the sanitizer
# tree (build-asan, as scripts/test.sh configures it) and feeds it, on RUNS seeds from FIRST, a walk
# of STEPS commands written by scripts/console_monkey.py over one of the shipped models,
# TAV_MONKEY_JOBS at a time (default: the number of cores less two):
#   scripts/console_monkey.sh [RUNS] [STEPS] [FIRST]
# A walk that ends in a sanitizer report, a crash or a hang (five minutes) keeps its folder in
# build-asan/console-monkey/runs/SEED (the walk in walk.txt, the output in out.txt and err.txt) and
# makes the script fail; the folders of clean walks are removed. A seed repeats its walk.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-60}
steps=${2:-400}
first=${3:-1}
jobs=${TAV_MONKEY_JOBS:-$(( $(nproc) > 3 ? $(nproc) - 2 : 1 ))}
build=$here/build-asan

bash "$here/scripts/setup.sh"
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/tav-ccache} CCACHE_BASEDIR=$here CCACHE_NOHASHDIR=1
cmake -S "$here" -B "$build" -G Ninja -DTAV_SANITIZE=ON -DTAV_BUILD_GUI=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j"$(nproc)" -t tav_ui

work=$build/console-monkey
export build
source "$here/scripts/walks_lib.sh"

run_walk() {
  local seed=$1 model=$2 dir=$3
  python3 "$here/scripts/console_monkey.py" "$seed" "$steps" "$dir/$model" "$dir" > "$dir/walk.txt"
  (
    cd "$dir"
    export HOME=$dir TAV_NO_PANIC_SAVE=1
    export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
    # A walk that loops writing its log or its files must not fill the disk.
    ulimit -f 2000000
    timeout 300 "$build/bin/tav_ui" -log "$dir/tav.log" -model "$dir/$model" < walk.txt > out.txt 2> err.txt
  )
}
# The console ends a walk with status 1 when a command of it failed: only a crash or a hang is a finding.
OK_STATUS=1
run_walks "$first" "$runs" "$jobs"
