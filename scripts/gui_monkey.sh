#!/usr/bin/env bash
# Random walks through the GUI under ASan and UBSan: builds the sanitized GUI tree (build-asan-gui)
# and runs tav_gui_monkey on RUNS seeds from FIRST, STEPS steps each, over the shipped example and
# scenario, heuristics, find query, bill-of-materials and report models (the report queries beside
# them), TAV_MONKEY_JOBS at a time (default: the number of cores less two):
#   scripts/gui_monkey.sh [RUNS] [STEPS] [FIRST]
# A walk that ends in a sanitizer report, a crash or a hang (five minutes) keeps its folder in
# build-asan-gui/monkey/runs/SEED (its steps and the report in err.txt) and makes the script fail; the
# folders of clean walks are removed. A seed fixes the walk's choices, but timers and the order of
# windows make it differ from run to run: the step list is the record.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-60}
steps=${2:-3000}
first=${3:-1}
jobs=${TAV_MONKEY_JOBS:-$(( $(nproc) > 3 ? $(nproc) - 2 : 1 ))}
build=$here/build-asan-gui

bash "$here/scripts/setup.sh"
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/tav-ccache} CCACHE_BASEDIR=$here CCACHE_NOHASHDIR=1
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAV_BUILD_GUI=ON -DTAV_GUI_MONKEY=ON \
      -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -O1 -g1" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j"$(nproc)" -t tav_gui_monkey

work=$build/monkey
export build
source "$here/scripts/walks_lib.sh"

run_walk() {
  local seed=$1 model=$2 dir=$3
  (
    cd "$dir"
    export HOME=$dir QORBHOME=$dir/inst QT_QPA_PLATFORM=offscreen TAV_NO_PANIC_SAVE=1
    export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
    # A walk that loops writing its log must not fill the disk.
    ulimit -f 2000000
    timeout 300 "$build/bin/tav_gui_monkey" "$seed" "$steps" "$model" > out.txt 2> err.txt
  )
}
run_walks "$first" "$runs" "$jobs"
