#!/usr/bin/env bash
# Builds the fuzzing tree (clang 14, libFuzzer with ASan and UBSan) and runs every fuzz target for
# the given number of seconds (default 60) on its corpus, with its dictionary and a 10 s timeout:
#   scripts/fuzz.sh [seconds] [target...]
# TAV_FUZZ_JOBS targets run at once (default: the number of cores). New inputs found go to
# build-fuzz/fuzz/work/<target>/ (fuzz/corpus stays as committed); a crash, leak or timeout leaves
# its input in build-fuzz/fuzz/artifacts/<target>/ and makes the script fail. One summary line per
# target (executions per second, coverage) goes to standard output.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  targets=(symfile symfile_gz report_records update_file symfile_fixpoint symfile_kept lp_resolve lp_resolve_parts lp_infeasible_set expr words dates connector_xml xml_direct connector_config
           report_list cdx cdx_words trimopt smartstrip symmatch publish demessage grid_paste map_layer drawing)
fi
jobs=${TAV_FUZZ_JOBS:-$(nproc)}
build=$here/build-fuzz

bash "$here/scripts/setup.sh" --fuzz
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/tav-ccache} CCACHE_BASEDIR=$here CCACHE_NOHASHDIR=1
cmake -S "$here" -B "$build" -G Ninja -DTAV_FUZZ=ON -DTAV_BUILD_GUI=OFF -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
declare -A dict=([symfile]=symfile [symfile_gz]=symfile [expr]=expr [words]=symfile [connector_xml]=xml [xml_direct]=xml
                 [connector_config]=xml [report_list]=reportlist [cdx]=cdx [cdx_words]=cdx [trimopt]=trimopt
                 [smartstrip]=smartstrip [symmatch]=symfile [publish]=publish [report_records]=symfile [update_file]=symfile [symfile_fixpoint]=symfile [symfile_kept]=symfile
                 [map_layer]=maplayer [drawing]=drawing)
build_targets=()
for t in "${targets[@]}"; do
  build_targets+=("fuzz_$t")
  [ -n "${dict[$t]:-}" ] && build_targets+=("fuzz_dict_${dict[$t]}")
done
cmake --build "$build" -j"$jobs" -t "${build_targets[@]}"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 TAV_NO_PANIC_SAVE=1
export LSAN_OPTIONS=suppressions=$here/fuzz/lsan.supp
# Xerces is built without frame pointers: the targets that read through it unwind allocations the slow
# way, so that a leak shows (and the suppressions match) the library frame that made it.
xerces_targets=" xml_direct connector_xml connector_config cdx cdx_words publish "

run_one() {
  local t=$1 out=$build/fuzz
  mkdir -p "$out/work/$t" "$out/artifacts/$t" "$out/logs"
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -close_fd_mask=3
              -artifact_prefix="$out/artifacts/$t/")
  [ -n "${dict[$t]:-}" ] && args+=(-dict="$out/${dict[$t]}.dict")
  local inputs=("$out/work/$t" "$here/fuzz/corpus/$t")
  [ -d "$here/fuzz/regressions/$t" ] && inputs+=("$here/fuzz/regressions/$t")
  local asan=$ASAN_OPTIONS
  [[ $xerces_targets == *" $t "* ]] && asan+=:fast_unwind_on_malloc=0
  if (cd "$out/work" && ASAN_OPTIONS=$asan "$build/bin/fuzz_$t" "${args[@]}" "${inputs[@]}") >"$out/logs/$t.log" 2>&1; then
    status=ok
  else
    status=FAILED
  fi
  local execs cov ft
  execs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$out/logs/$t.log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$out/logs/$t.log" | tail -n 1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$out/logs/$t.log" | tail -n 1 | cut -d' ' -f2)
  printf '%-17s %-6s %5ss  %8s exec/s  cov %6s  ft %7s\n' "$t" "$status" "$seconds" "${execs:-?}" "${cov:-?}" "${ft:-?}"
  [ "$status" = ok ]
}

failed=0
running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
[ "$failed" -eq 0 ] || { echo "fuzz: a target failed; see $build/fuzz/logs and $build/fuzz/artifacts" >&2; exit 1; }
