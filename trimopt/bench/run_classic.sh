#!/usr/bin/env bash
# Timed run of trimopt on the classic cutting-stock instance (rolls of 100; 97 x 45, 610 x 36,
# 395 x 31, 211 x 14; LP bound 452.25 rolls), then the LP bound of the patterns it kept.
# Usage: trimopt/bench/run_classic.sh <build dir> [seed]
set -eu
build=${1:?build dir}
seed=${2:-42}
src=$(cd "$(dirname "$0")/../.." && pwd)
data=$src/testdata/trimopt/classic
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/params" <<PARAMS
machine file=$data/machines.data
order file=$data/orders.data
freight rate file=$data/freightRates.data
log file=$work/trimopt.log
output=$work/TO.imp
rand num gen seed=$seed
PARAMS
start=$(date +%s.%N)
ZEL_ETO_PARAM="$work/params" "$build/bin/trimopt" > "$work/out"
end=$(date +%s.%N)
printf "run time: %.3f s (seed %s)\n" "$(echo "$end - $start" | bc)" "$seed"
grep "Total number of patterns" "$work/trimopt.log"
echo "patterns kept: $(grep -c '"Process" <name> ".*_Pattern_' "$work/TO.imp")"
"$build/bin/trimopt_lpbound" "$work/TO.imp"
