#!/usr/bin/env bash
# trimopt's import file of the classic instance, imported into a freshly started tav_ui and solved:
# no error or warning line, the file's period takes the place of the default one, and the solve ends
# at a finite optimum. Without delay nodes every order is delivered in full and the pattern arcs
# carry the LP bound of the selected patterns (452.25 rolls at 10 each); with the default 2-period
# transport delay of the instance's only freight rate no delivery can arrive inside the one-period
# horizon, so every order is short at its under cost of 50000.
set -u
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
data=$TAV_TESTDATA_DIR/trimopt/classic

# run_trimopt OUTPUT [EXTRA PARAMETER LINE]
run_trimopt() {
  cat > "$work/params" <<PARAMS
machine file=$data/machines.data
order file=$data/orders.data
freight rate file=$data/freightRates.data
log file=$work/trimopt.log
output=$1
rand num gen seed=42
${2:-}
PARAMS
  ZEL_ETO_PARAM="$work/params" "$bin/trimopt" > "$work/trimopt.out" 2>&1 || fail "trimopt: $(cat "$work/trimopt.out")"
}

# import_and_solve IMPORT SAVED OUT: import into the start-up model, solve, save.
import_and_solve() {
  rm -f "$work/t.log"
  printf 'import %s\nsolve\nsymsave %s\n' "$1" "$2" | ui 2>&1 | clean > "$3"
  grep -E "line [0-9]+ - (error|warning)" "$work/t.log" && fail "$1: error or warning lines on import"
  grep -q "Invalid risk Strategy" "$work/t.log" && fail "$1: the new model has no \"No Risk\" strategy"
  grep -q "This solve failed" "$3" && fail "$1: the solve failed: $(grep -i 'unbounded\|infeasible' "$work/t.log")"
  grep -q '^Total cost   = [0-9]' "$3" || fail "$1: no total cost: $(cat "$3")"
  [ "$(grep -c '^addperiod ' "$2")" -eq 1 ] && grep -q '^addperiod <name> "P1" ' "$2" \
    || fail "$1: the import did not take over the default period: $(grep '^addperiod' "$2")"
}

# arc_flow SAVED FROM TO: the solved flow of the arc FROM -> TO.
arc_flow() {
  grep "^addarc .*<from> \"$2\" <to> \"$3\" " "$1" | sed -n 's/.*<flow> \([^ ]*\) .*/\1/p'
}

# ---- Without delay nodes: a complete plan at the patterns' LP bound.
run_trimopt "$work/direct.imp" "delay=False"
grep -q '"Delay"' "$work/direct.imp" && fail "delay nodes written with delay=False"
import_and_solve "$work/direct.imp" "$work/direct.sym" "$work/direct.out"
for order in 14:211 31:395 36:610 45:97; do
  w=${order%%:*} q=${order#*:}
  f=$(arc_flow "$work/direct.sym" "G1_PM1_$w.000" "G1_ACME_$w.000")
  [ "$f" = "$q" ] || fail "order of width $w: delivered '$f', ordered $q"
done
bound=$("$bin/trimopt_lpbound" "$work/direct.imp" | sed -n 's/.*= \([0-9.]*\) rolls.*/\1/p')
rolls=$(grep '^addarc .*<from> "G1_PM1_100" <to> "G1_Pattern_' "$work/direct.sym" \
  | sed -n 's/.*<flow> \([^ ]*\) .*/\1/p' | LC_ALL=C awk '{ s += $1 } END { print s + 0 }')
LC_ALL=C awk -v r="$rolls" -v b="$bound" 'BEGIN { exit !(b > 0 && r >= b - 1e-6 && r <= b + 1e-6) }' \
  || fail "rolls cut $rolls, LP bound of the patterns $bound"
real=$(sed -n 's/^Real cost    = //p' "$work/direct.out")
LC_ALL=C awk -v c="$real" -v r="$rolls" 'BEGIN { exit !(c >= 10 * r - 1e-6) }' || fail "real cost $real below 10 x $rolls rolls"

# ---- The default file, with its transport delay: finite, every order short.
run_trimopt "$work/TO.imp"
grep -q '"Delay"' "$work/TO.imp" || fail "no delay nodes in the default file"
import_and_solve "$work/TO.imp" "$work/TO.sym" "$work/TO.out"
grep -q '^Penalty cost = 65650000\.000000$' "$work/TO.out" \
  || fail "penalty: $(grep 'cost' "$work/TO.out"), expected (211 + 395 + 610 + 97) x 50000"
echo "trimopt_import_solve: ok"
