#!/usr/bin/env bash
# The solve from the console end to end: a model file loads, "solve" prints its costs, the saved
# file carries the copied-back flow and the basis texts, and a reload solves from them again; an
# infeasible model reports the failure, prints no costs and leaves the saved flows as they were.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
FIX="$TAV_TESTDATA_DIR/solver"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1
tag() { grep "^$1 " "$2" | grep -o "<$3> [^ ]*" | head -1 | cut -d' ' -f2; }

cp "$FIX/sd.sym" sd.sym
# The console writes to standard error, its prompts ahead of the first line of an answer.
printf 'symloadfile sd.sym\nsolve\nsymsave out.sym\n' | ui >out 2>&1
grep -q 'Total cost   = 120.000000$' out || fail "total: $(cat out)"
grep -qx 'Real cost    = 120.000000' out || fail "real cost: $(cat out)"
grep -qx 'Penalty cost = 0.000000' out || fail "penalty: $(cat out)"
grep -q '^Solve time   = ' out || fail "solve time: $(cat out)"
[ "$(tag addarc out.sym flow)" = 40 ] || fail "arc flow: $(grep ^addarc out.sym)"
[ "$(tag 'addnode <type> "Supply"' out.sym amount)" = 40 ] || fail "supply: $(grep ^addnode out.sym)"
stat=$(tag addarc out.sym stat)
[ -n "$stat" ] && [ "$stat" != '""' ] || fail "no basis text on the arc: $(grep ^addarc out.sym)"

# The saved model solves again from its basis texts to the same optimum.
printf 'symloadfile out.sym\nsolve\n' | ui >again 2>&1
grep -q 'Total cost   = 120.000000$' again || fail "second solve: $(cat again)"

# Demand above the supply's maximum: no feasible solution, nothing copied back.
sed 's/<min> 40 <max> 40/<min> 150 <max> 150/' sd.sym >inf.sym
printf 'symloadfile inf.sym\nsolve\nsymsave inf_out.sym\n' | ui >out 2>&1
grep -q 'This solve failed. No changes have been made to the Model.$' out || fail "failure line: $(cat out)"
grep -q 'Total cost' out && fail "costs printed for a failed solve: $(cat out)"
[ "$(tag addarc inf_out.sym flow)" = 0 ] || fail "flow changed: $(grep ^addarc inf_out.sym)"
grep -q 'model is infeasible (see -Infeasible set).' out || fail "infeasible notice: $(cat out)"
# The same model made unbounded (an unlimited supply to a demand that pays for all it gets): the
# failure is told, and the infeasible set of the solve before is not taken for this one's.
cat >unbounded.imp <<'IMP'
addnode <type> "Supply" <name> "S1" <max> +infinity
addnode <type> "Demand" <name> "D1" <min> 0 <max> +infinity <cost> -10
IMP
printf 'symloadfile inf.sym\nsolve\nimport unbounded.imp\nsolve\nsymsave unb_out.sym\n' | ui >out 2>&1
[ "$(grep -c 'This solve failed. No changes have been made to the Model.$' out)" = 2 ] || fail "unbounded: $(cat out)"
[ "$(grep -c 'model is infeasible (see -Infeasible set).' out)" = 1 ] || fail "stale infeasible notice: $(cat out)"
grep -q '"-Infeasible"' unb_out.sym && fail "stale infeasible set saved: $(grep Infeasible unb_out.sym)"
grep -q 'Unbounded' "$work/t.log" || fail "no unbounded message in the log"

# A storage demand short in the first period backorders 30 there and fills it in the second. The
# matrix prices the open backorder (Under Cost 2 + Revenue 10 a unit): the penalty is 360, and the
# printed total is the optimum, -435 (revenue 900, supply 90, storage 15).
cat >backorder.sym <<'SYM'
addperiod <name> "P1"
addperiod <name> "P2"
addperiod <name> "P3"
addcommodity <name> G
addnode <type> "Supply" <name> "S" <min> 0 <max> 0 <cost> 1 <undercost> +infinity <overcost> +infinity <storagecost> +infinity
addnode <type> "Supply" <name> "S" <period> P2 <max> 100
addnode <type> "StorageDemand" <name> "SD" <storagemin> 0 <safety> 0 <storagemax> +infinity <storagecost> 0.5 <undercost> 2 <safetycost> 0 <overcost> +infinity <revenue> 10 <demandamount> 30
addattach <node> "S" <commodity> "G" <in> False
addattach <node> "SD" <commodity> "G" <in> True
addarc <commodity> "G" <from> "S" <to> "SD" <cost> 0
SYM
printf 'symloadfile backorder.sym\nsolve\n' | ui >out 2>&1
grep -q 'Total cost   = -435.000000$' out || fail "backorder total: $(cat out)"
grep -qx 'Real cost    = -795.000000' out || fail "backorder real cost: $(cat out)"
grep -qx 'Penalty cost = 360.000000' out || fail "backorder penalty: $(cat out)"

# A storage's level in kg (the base unit; its own unit is t) priced at 1 a unit by a Monitor: the
# level arc and the Monitor take kg on load, whether or not the storage sits in a block, so both
# models cost 2000 (the minimum of 2 t).
cat >level.sym <<'SYM'
adduom kg
adduom t
addcommodity <name> G <planningUom> kg
adduomtocommodity <commodityName> G <uom> t <uomFactor> 1 <planningFactor> 1000
addnode <type> "Supply" <name> "S" <min> 0 <max> 1e6 <cost> 0 <undercost> +infinity <overcost> +infinity <storagecost> +infinity
addnode <type> "Storage" <name> "St" <uom> t <storagemin> 2 <safety> 2 <storagemax> +infinity <storagecost> 0 <undercost> +infinity <safetycost> +infinity <overcost> +infinity
addnode <type> "Monitor" <name> "M" <uom> t <min> 0 <max> 1e9 <cost> 1 <undercost> +infinity <overcost> +infinity
addattach <node> "S" <commodity> "G" <in> False
addattach <node> "St" <commodity> "G" <in> True
addattach <node> "M" <commodity> "-Storage Level" <in> True
addarc <commodity> "G" <from> "S" <to> "St" <cost> 0 <uom> kg
addarc <commodity> "-Storage Level" <from> "St" <to> "M" <cost> 0 <uom> t
SYM
{ cat level.sym; printf '%s\n' 'addnodetoset "K" "St" "undefined"' 'blockset "K"' 'addnode <type> "Block" <name> "K"'; } >blocked.sym
for m in level blocked; do
  printf 'symloadfile %s.sym\nsolve\nsymsave %s_out.sym\n' $m $m | ui >out 2>&1
  grep -q 'Total cost   = 2000.000000$' out || fail "$m: $(cat out)"
  [ "$(tag 'addnode <type> "Monitor"' ${m}_out.sym uom)" = '"kg"' ] || fail "$m monitor: $(grep '"M"' ${m}_out.sym)"
done
# The solver log on a full disk: the solve goes on and the console is told why the log is lost;
# a log that can be written holds the trace whole once the solve has ended.
ln -sf /dev/full qbSolve.log
printf 'symloadfile sd.sym\nsolverlog y\nsolve\n' | ui >out 2>&1
grep -q 'Cannot write solver log "qbSolve.log": No space left on device' out || fail "full solver log: $(cat out)"
grep -q 'Total cost   = 120.000000$' out || fail "solve with a full solver log: $(cat out)"
rm -f qbSolve.log
printf 'symloadfile sd.sym\nsolverlog y\nsolve\n' | ui >out 2>&1
grep -q 'Cannot write solver log' out && fail "solver log refused: $(cat out)"
head -n 1 qbSolve.log | grep -q '^In: ' || fail "solver log: $(cat qbSolve.log)"
echo "solve_console: ok"
