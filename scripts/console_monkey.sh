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
rm -rf "$work/runs"
mkdir -p "$work/runs"
: > "$work/findings.txt"
models=(example.sym example-tree.sym example-map.sym kpi_alerts.sym solve.sym model.sym alerts.sym minrun.sym batch.sym
        limiter.sym smooth.sym findqueries.sym bom.sym reportmodel.sym)
export here work steps build
export models_list="${models[*]}"

walk() {
  local seed=$1
  local models=($models_list)
  local model=${models[$(( seed % ${#models[@]} ))]}
  local dir=$work/runs/$seed
  mkdir -p "$dir"
  cp "$here"/testdata/example*.sym "$here"/testdata/scenario/*.sym "$here"/testdata/heuristics/*.sym \
     "$here"/testdata/match/findqueries.sym "$here"/testdata/symfile/bom.sym "$here"/testdata/reports/*.smt "$dir"/
  cp "$here"/testdata/reports/model.sym "$dir"/reportmodel.sym
  python3 "$here/scripts/console_monkey.py" "$seed" "$steps" "$dir/$model" "$dir" > "$dir/walk.txt"
  local rc=0
  (
    cd "$dir"
    export HOME=$dir TAV_NO_PANIC_SAVE=1
    export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
    # A walk that loops writing its log or its files must not fill the disk.
    ulimit -f 2000000
    timeout 300 "$build/bin/tav_ui" -log "$dir/tav.log" -model "$dir/$model" < walk.txt > out.txt 2> err.txt
  ) || rc=$?
  if [ "$rc" -gt 1 ] || grep -q 'ERROR: AddressSanitizer\|runtime error' "$dir/err.txt"; then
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
