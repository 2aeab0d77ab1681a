# Shared by the random-walk scripts (gui_monkey.sh, console_monkey.sh); sourced, not run.
# The caller sets here (the source root), work (the walks' folder), steps and a shell function
# run_walk SEED MODEL DIR that runs one walk in DIR, writing its report to DIR/err.txt.

walk_models=(example.sym example-tree.sym example-map.sym kpi_alerts.sym solve.sym sd.sym alerts.sym minrun.sym batch.sym
             limiter.sym smooth.sym findqueries.sym bom.sym reportmodel.sym)

# walk SEED: the seed's model and folder with every shipped model beside it, the walk, and its end: a
# walk that failed (exit status above OK_STATUS, default 0) or left a sanitizer report keeps its
# folder and a line in findings.txt; a clean one is removed.
walk() {
  local seed=$1
  local models=($walk_models_list)
  local model=${models[$(( seed % ${#models[@]} ))]}
  local dir=$work/runs/$seed
  mkdir -p "$dir"
  cp "$here"/testdata/example*.sym "$here"/testdata/scenario/*.sym "$here"/testdata/solver/sd.sym \
     "$here"/testdata/heuristics/*.sym "$here"/testdata/match/findqueries.sym "$here"/testdata/symfile/bom.sym \
     "$here"/testdata/reports/*.smt "$dir"/
  cp "$here"/testdata/reports/model.sym "$dir"/reportmodel.sym
  local rc=0
  run_walk "$seed" "$model" "$dir" || rc=$?
  if [ "$rc" -gt "${OK_STATUS:-0}" ] || grep -q 'ERROR: AddressSanitizer\|runtime error' "$dir/err.txt"; then
    echo "seed $seed ($model): exit status $rc, $(grep -m1 'ERROR: AddressSanitizer\|runtime error' "$dir/err.txt" | cut -c1-160)" \
      >> "$work/findings.txt"
    rm -f "$dir/tav.log"
  else
    rm -rf "$dir"
  fi
}

# run_walks FIRST RUNS JOBS: the seeds FIRST.. in JOBS workers; fails when a walk left a finding.
run_walks() {
  local first=$1 runs=$2 jobs=$3
  rm -rf "$work/runs"
  mkdir -p "$work/runs"
  : > "$work/findings.txt"
  export here work steps OK_STATUS
  export walk_models_list="${walk_models[*]}"
  export -f walk run_walk
  seq "$first" $(( first + runs - 1 )) | xargs -P "$jobs" -I{} bash -c 'walk {}'
  if [ -s "$work/findings.txt" ]; then
    cat "$work/findings.txt"
    return 1
  fi
  echo "$runs walks of $steps steps: no finding"
}
