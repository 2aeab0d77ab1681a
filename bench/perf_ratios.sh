#!/bin/bash
# The four performance goals side by side: one table of ratios, each against a reference measured in
# the same run, in processor time (user + system):
#   1  many periods: the load's time per bucket at 10,000 periods over that at 1,000 (goal 1.5)
#   2  the load of the generated transportation model against `gzip -dc FILE | wc -l` at 46,639,
#      186,514 and 746,014 lines (goal 3)
#   3  each rounding heuristic phase against the LP solve before it on the connected network of
#      Batch -> Storage -> Demand chains fed by one Supply (goal 3; 20 for tune and dual descent)
#   4  each connector package against `xmllint --stream --noout` on its ~50 MB document, the median
#      of pairs run in turn (goal 3)
# Usage: bench/perf_ratios.sh BUILD_DIR [--full] [--sections 1234] [--work DIR]
# By default the heuristics run on 500 chains and every measure is taken 3 times (median;
# some two minutes on the shared 8-core VM, and one more to generate the extracts); --full takes the
# goals' own sizes: 1,500 chains and medians of 5 (some five minutes). The generated
# extracts stay in --work DIR (and are reused from there) when it is given, else in a temporary
# folder that is removed at the end. Raw output of every step goes to WORK/perf_ratios.log.
# Needs modelbench (configure with -DTAV_BUILD_BENCH=ON), TavConnector, xmllint (libxml2-utils),
# python3 and gzip. Run it under `taskset -c 2-7` on the shared machine.
set -eu
usage() { echo "usage: $0 BUILD_DIR [--full] [--sections 1234] [--work DIR]" >&2; exit 2; }
[ $# -ge 1 ] || usage
build=$(cd "$1" && pwd)
shift
full=0 sections=1234 work=
while [ $# -gt 0 ]; do
  case $1 in
    --full) full=1 ;;
    --sections) [ $# -ge 2 ] || usage; sections=$2; shift ;;
    --work) [ $# -ge 2 ] || usage; work=$2; shift ;;
    *) usage ;;
  esac
  shift
done
source=$(cd "$(dirname "$0")/.." && pwd)
chains=500 pairs=3
[ $full = 0 ] || { chains=1500; pairs=5; }
if [ -n "$work" ]; then
  mkdir -p "$work"
  work=$(cd "$work" && pwd)
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/perf_ratios.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
log="$work/perf_ratios.log"
: > "$log"
for tool in "$build/bin/modelbench" "$build/bin/TavConnector"; do
  [ -x "$tool" ] || { echo "$0: $tool is missing (build it; modelbench needs -DTAV_BUILD_BENCH=ON)" >&2; exit 1; }
done
command -v xmllint > /dev/null || { echo "$0: xmllint is missing (apt-get install libxml2-utils)" >&2; exit 1; }

# One row: section, what, ratio, goal. Rows go out as they are measured.
row() {
  awk -v s="$1" -v what="$2" -v r="$3" -v g="$4" 'BEGIN {
    verdict = r == "" ? "no figure" : (r + 0 <= g + 0 ? "met" : "not met")
    printf "%-2s %-72s %6s %5s  %s\n", s, what, r == "" ? "-" : sprintf("%.2f", r), g, verdict }'
}
# The median of the numbers on standard input, one a line.
median() {
  grep -E '^[0-9.]+$' | sort -g | awk '{ v[NR] = $1 } END { if (NR) print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
run() { echo "\$ $*" >> "$log"; "$@" 2>&1 | tee -a "$log"; }

echo "Performance ratios, $(date -u '+%Y-%m-%d %H:%M UTC'), $(getconf _NPROCESSORS_ONLN) cores ($(nproc) for this run)," \
     "load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "heuristics on $chains chains; heuristics, loads and packages: median of $pairs runs; raw output in $log"
printf "%-2s %-72s %6s %5s  %s\n" "" "measure (processor time)" "ratio" "goal" ""

if [[ $sections == *1* ]]; then
  # The per-bucket time of the last count against the first ("vs first").
  ratios=$(for ((i = 0; i < pairs; ++i)); do
    run "$build/bin/modelbench" periods 1000 10000 | awk '$1 == 10000 { sub(/x$/, "", $NF); print $NF }'
  done)
  row 1 "load per bucket, 10,000 over 1,000 periods, median of $pairs" "$(median <<< "$ratios")" 1.5
fi

if [[ $sections == *2* ]]; then
  for size in "125 2500" "500 10000" "2000 40000"; do
    lines='' ratios=''
    for ((i = 0; i < pairs; ++i)); do
      # shellcheck disable=SC2086
      out=$(run "$build/bin/modelbench" $size 12 5 nosave)
      lines=$(awk '/ lines: wc / { print $1 }' <<< "$out")
      ratios+="$(sed -n 's/^processor time: .*load [0-9.]* s (ratio \([0-9.]*\)).*/\1/p' <<< "$out")"$'\n'
    done
    row 2 "load of $lines lines over gzip -dc | wc -l, median of $pairs" "$(median <<< "$ratios")" 3
  done
fi

if [[ $sections == *3* ]]; then
  # Every phase in each of $pairs runs; each phase's median ratio (a single run swings with the machine).
  all=''
  for ((i = 0; i < pairs; ++i)); do
    out=$(run "$build/bin/modelbench" heuristics "$chains" 6)
    all+=$(awk '/x$/ && !/^connected/ { name = substr($0, 1, 28); sub(/ +$/, "", name); r = $NF; sub(/x$/, "", r);
                                        print name "|" r }' <<< "$out")$'\n'
  done
  while IFS= read -r phase; do
    goal=3
    case $phase in *tune* | *"dual descent"*) goal=20 ;; esac
    ratio=$(awk -F'|' -v p="$phase" '$1 == p { print $2 }' <<< "$all" | median)
    row 3 "$phase / LP solve, $chains chains x 6, median of $pairs" "$ratio" $goal
  done < <(awk -F'|' 'NF == 2 && !seen[$1]++ { print $1 }' <<< "$all")
fi

if [[ $sections == *4* ]]; then
  gen() {  # DIR ITEMS BRANCHES PERIODS [ROUTINGS]: an extract, unless it is there already
    [ -s "$1/commodity.xml" ] || run python3 "$source/connector/bench/genpackages.py" "$@" > /dev/null
  }
  gen "$work/storage" 2000 36 2
  gen "$work/commodity" 230000 1 1
  gen "$work/manufacturing" 200 1 52 850
  if [ ! -s "$work/demand/commodity.xml" ]; then
    # The sales of 52 buckets over the storage package of 2 buckets.
    gen "$work/demand-storage" 1300 10 2
    gen "$work/demand" 1300 10 52
    cp "$work/demand-storage/storage.xml" "$work/demand/storage.xml"
    rm -rf "$work/demand-storage"
  fi
  for package in Storage Commodity Demand Manufacturing SourcingRecommendations; do
    dir="$work/$(tr '[:upper:]' '[:lower:]' <<< "$package")"
    [ $package != SourcingRecommendations ] || dir="$work/publish"
    out=$(run bash "$source/connector/bench/median_bench.sh" "$build" "$dir" $package $pairs)
    ratio=$(sed -n 's/.*median ratio \([0-9.]*\).*/\1/p' <<< "$out")
    spread=$(sed -n 's/.*median ratio [0-9.]* (min \([0-9.]*\), max \([0-9.]*\)).*/\1-\2/p' <<< "$out")
    row 4 "$package / xmllint --stream, median of $pairs pairs, $spread" "$ratio" 3
  done
fi
