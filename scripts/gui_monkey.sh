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
rm -rf "$work/runs"
mkdir -p "$work/runs"
: > "$work/findings.txt"
models=(example.sym example-tree.sym example-map.sym kpi_alerts.sym solve.sym sd.sym alerts.sym minrun.sym batch.sym
        limiter.sym smooth.sym findqueries.sym bom.sym reportmodel.sym)
export here work steps build
export models_list="${models[*]}"

walk() {
  local seed=$1
  local models=($models_list)
  local model=${models[$(( seed % ${#models[@]} ))]}
  local dir=$work/runs/$seed
  mkdir -p "$dir"
  cp "$here"/testdata/example*.sym "$here"/testdata/scenario/*.sym "$here"/testdata/solver/sd.sym \
     "$here"/testdata/heuristics/*.sym "$here"/testdata/match/findqueries.sym "$here"/testdata/symfile/bom.sym \
     "$here"/testdata/reports/*.smt "$dir"/
  cp "$here"/testdata/reports/model.sym "$dir"/reportmodel.sym
  local rc=0
  (
    cd "$dir"
    export HOME=$dir QORBHOME=$dir/inst QT_QPA_PLATFORM=offscreen TAV_NO_PANIC_SAVE=1
    export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
    # A walk that loops writing its log must not fill the disk.
    ulimit -f 2000000
    timeout 300 "$build/bin/tav_gui_monkey" "$seed" "$steps" "$model" > out.txt 2> err.txt
  ) || rc=$?
  if [ "$rc" -ne 0 ] || grep -q 'ERROR: AddressSanitizer\|runtime error' "$dir/err.txt"; then
    echo "seed $seed ($model): exit status $rc, $(grep -m1 'ERROR: AddressSanitizer\|runtime error' "$dir/err.txt" | cut -c1-160)" \
      >> "$work/findings.txt"
    rm -f "$dir/tav.log"
  else
    rm -rf "$dir"
  fi
}
export -f walk
seq "$first" $(( first + runs - 1 )) | xargs -P "$jobs" -I{} bash -c 'walk {}'
if [ -s "$work/findings.txt" ]; then
  cat "$work/findings.txt"
  exit 1
fi
echo "$runs walks of $steps steps: no finding"
