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
# ---- Lines the import file could not carry as they stand are refused, named, and the rest loads
# without a warning: a machine named like one at another mill (its nodes would be the first one's),
# a width written like another's (one demand node for both), a freight rate with a negative delay
# or with another delay than a rate of its mode whose delay nodes it would share, and a machine
# without a width (its deckle commodity is declared).
mkdir -p "$work/names"
printf 'Mill1,PM1,G1,100,500,2.5,1\nMill2,PM1,G1,100,300,2.5,1\nMill2,PM3,G1,100,300,2.5,1\nMill1,PM4,G1\n' \
  > "$work/names/machines.data"
printf 'P1,G1,12.3451,10,ACME\nP1,G1,12.3454,20,ACME\nP1,G1,30,5,ACME\n' > "$work/names/orders.data"
printf 'ACME,Mill1,Truck,12.5,0\nACME,Mill2,Truck,1,2\nACME,Mill2,Rail,1,-1\nACME,Mill2,Ship,2,0\n' \
  > "$work/names/freightRates.data"
cat > "$work/params" <<PARAMS
machine file=$work/names/machines.data
order file=$work/names/orders.data
freight rate file=$work/names/freightRates.data
log file=$work/trimopt.log
output=$work/names.imp
rand num gen seed=42
PARAMS
ZEL_ETO_PARAM="$work/params" "$bin/trimopt" > "$work/trimopt.out" 2>&1 || fail "trimopt: $(cat "$work/trimopt.out")"
for warning in "Warning: Machine line 2 has the name of a machine at Mill1." \
  "Warning: Order number 2 is refused: the import file cannot tell its width 12.3454 from the width 12.3451." \
  "Warning: Freight rate line 2 is refused: its delay 2 differs from the delay 0 of mode Truck from Mill1 to ACME, whose delay nodes it would share." \
  "Warning: Freight rate line 3 has a delay below 0."; do
  grep -qxF "$warning" "$work/trimopt.out" || fail "names: no line '$warning' in: $(cat "$work/trimopt.out")"
done
rm -f "$work/t.log"
printf 'import %s\nsolve\nsymsave %s\n' "$work/names.imp" "$work/names.sym" | ui > "$work/names.out" 2>&1
grep -E "line [0-9]+ - (error|warning)" "$work/t.log" && fail "names: error or warning lines on import"
grep -q "This solve failed" "$work/names.out" && fail "names: the solve failed"
grep -q '^addnode <type> "Process" <name> "G1_PM1_100" .*' "$work/names.sym" || fail "names: no process node of PM1"
# The demand of width 12.3451 is the first order's, not replaced by the refused one's.
grep '^addnode <type> "StorageDemand" <name> "G1_ACME_12.345" ' "$work/names.sym" | grep -q '<demandamount> 10 ' \
  || fail "names: demand of G1_ACME_12.345: $(grep '"G1_ACME_12.345" ' "$work/names.sym" | head -1)"

echo "trimopt_import_solve: ok"
