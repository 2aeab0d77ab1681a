#!/usr/bin/env bash
# The classic cutting-stock instance end to end: rolls of 100 cut into 97 x 45, 610 x 36,
# 395 x 31 and 211 x 14, whose LP bound is 452.25 rolls. The patterns trimopt keeps must reach it
# within 1%, and the import file's patterns must all fit the deckle.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data=$TAV_TESTDATA_DIR/trimopt/classic
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for seed in 42 5; do
  cat > "$work/params" <<PARAMS
machine file=$data/machines.data
order file=$data/orders.data
freight rate file=$data/freightRates.data
log file=$work/trimopt.log
output=$work/TO.imp
rand num gen seed=$seed
PARAMS
  ZEL_ETO_PARAM="$work/params" "$TAV_BUILD_DIR/bin/trimopt" > "$work/out" 2>&1 || fail "seed $seed: exit status $?"
  bound=$("$TAV_BUILD_DIR/bin/trimopt_lpbound" "$work/TO.imp" | sed -n 's/.*= \([0-9.]*\) rolls.*/\1/p')
  [ -n "$bound" ] || { fail "seed $seed: no bound"; continue; }
  awk -v b="$bound" 'BEGIN { exit !(b >= 452.25 - 1e-6 && b <= 452.25 * 1.01) }' ||
    fail "seed $seed: LP bound $bound rolls, expected 452.25 within 1%"
  # Every pattern: its demand widths times their counts plus its waste make the deckle of 100.
  awk '/"Process" <name> ".*_Pattern_/ { split($0, f, "\""); cur = f[4]; sum[cur] = 0 }
       /addattach <node> ".*_Pattern_.*"DemandWidth/ { split($0, f, "\""); w = substr(f[4], 12) + 0
         match($0, /<quantity> [0-9.e+-]+/); q = substr($0, RSTART + 11, RLENGTH - 11) + 0; sum[f[2]] += w * q; n[f[2]] += q }
       /addattach <node> ".*_Pattern_.*"Waste"/ { split($0, f, "\""); match($0, /<quantity> [0-9.e+-]+/)
         sum[f[2]] += substr($0, RSTART + 11, RLENGTH - 11) + 0 }
       END { for (p in sum) if (sum[p] < 100 - 1e-6 || sum[p] > 100 + 1e-6 || n[p] > 5) { print p, sum[p], n[p]; bad = 1 }
             exit bad }' "$work/TO.imp" || fail "seed $seed: a pattern does not fit the deckle"
done
[ $failures -eq 0 ] && echo "trimopt_classic: all checks passed"
exit $((failures > 0))
