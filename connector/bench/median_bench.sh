#!/bin/bash
# Runs refresh_bench.sh (or publish_bench.sh for SourcingRecommendations) once to warm the caches,
# then PAIRS more times (default 5), and prints each pair's processor-time ratio and their median.
# Usage: median_bench.sh BUILD_DIR DIR PACKAGE [PAIRS]
# DIR is the extract of genpackages.py (or the publish bench's work folder).
set -eu
bench=$(cd "$(dirname "$0")" && pwd)
pairs=${4:-5}
run() {
  if [ "$3" = SourcingRecommendations ]; then bash "$bench/publish_bench.sh" "$1" "$2"; else bash "$bench/refresh_bench.sh" "$1" "$2" "$3"; fi
}
run "$1" "$2" "$3" > /dev/null
ratios=()
for ((i = 0; i < pairs; ++i)); do
  line=$(run "$1" "$2" "$3" | head -n 1)
  echo "$line"
  ratios+=("$(sed -n 's/.*ratio \([0-9.]*\).*/\1/p' <<< "$line")")
done
printf '%s\n' "${ratios[@]}" | sort -g | awk -v p="$3" '{ r[NR] = $1 } END {
  m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
  printf "%s: median ratio %.2f (min %.2f, max %.2f) over %d pairs\n", p, m, r[1], r[NR], NR }'
