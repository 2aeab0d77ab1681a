#!/usr/bin/env bash
# From tav_ui's console: values the solver cannot take never reach it (a huge Min and a cost that is
# not a number end in a correction or a load warning, not in an abort), "generate" and
# "problemstats" generate the model's problem, a restricted solve keeps the set it solves, and the
# barrier and the MIP end with the right outcome on infeasible and unbounded models.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
FIX="$TAV_TESTDATA_DIR/solver"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1
cp "$FIX/sd.sym" sd.sym

# A Min beyond what any number type of the solver takes (read as 1e47): the LP lower bound is cut
# with a correction line, the solve ends (infeasible: nothing may exceed the demand) and the
# console goes on.
sed 's/<max> 100 <cost> 2/<min> 99999999999999999999999999999999999999999999999 <max> 100 <cost> 2/' sd.sym >big.sym
ui_status 'symloadfile big.sym\nsolve\nsymsave big_out.sym\n' >out 2>&1
[ "$rc" -eq 0 ] || fail "huge Min: exit $rc: $(cat out)"
grep -q 'Field LP lower bound of node S1 in period Period_1 had value changed from' t.log ||
  fail "no correction line: $(grep -i changed t.log)"
grep -q 'some data values were corrected (see -Corrected set).' out || fail "corrected notice: $(cat out)"
[ -s big_out.sym ] || fail "the console did not go on to save"

# A cost expression whose result is not a number is refused by the reader; the cost keeps its
# default (0), so the solve costs the arc's 40 alone.
sed 's/<cost> 2/<cost> "-1e400*0"/' sd.sym >nan.sym
ui_status 'symloadfile nan.sym\nsolve\n' >out 2>&1
[ "$rc" -eq 0 ] || fail "NaN cost: exit $rc: $(cat out)"
clean out >c
grep -q 'line 2 - warning: Expression evaluation error in: -1e400\*0 is ignored.' t.log || fail "NaN warning: $(cat t.log)"
grep -q 'Total cost   = 40.000000$' c || fail "NaN cost solve: $(cat c)"

# "generate" loads the model's problem (4 rows, 5 columns), not the one-row placeholder, and
# "problemstats" generates it when nothing is loaded.
printf 'symloadfile sd.sym\ngenerate\ncplexdump g.lp\n' | ui >out 2>&1
grep -q 'Wrote file ".*g.lp" (rows=4 columns=5)' out || fail "generate: $(cat out)"
printf 'symloadfile sd.sym\nproblemstats\n' | ui >out 2>&1
clean out >c
grep -qx 'Variables : 5' c || fail "problemstats: $(cat c)"
grep -qx 'Linear constraints : 4' c || fail "problemstats rows: $(cat c)"

# A restricted solve on a set of the model ("-Corrected" of the huge Min) keeps that set: a second
# restricted solve still finds it.
printf 'symloadfile big.sym\nsolve\nsolve -Corrected\nsolve -Corrected\n' | ui >out 2>&1
[ "$(grep -c 'Solve is restricted to set "-Corrected".' out)" -eq 2 ] || fail "restricted set lost: $(cat out)"
grep -q 'Cannot find restricted set' out && fail "restricted set deleted: $(cat out)"

# A restricted solve on a set without members is refused with its reason, and fails in a batch
# run: nothing could move, and no success is reported.
cp "$FIX/sd.sym" empty.sym
echo 'addnodetouserset "Nobody" "NoSuchNode" "Period_1" "undefined"' >>empty.sym
ui_status 'symloadfile empty.sym\nsolve Nobody\n' -xrnflow >out 2>&1
[ "$rc" -ne 0 ] || fail "empty restricted set: exit 0: $(cat out)"
grep -q 'The restricted set "Nobody" is empty. Nothing can be solved.' out || fail "empty set reason: $(cat out)"
grep -q 'No changes have been made to the Model.' out || fail "empty set: no failure: $(cat out)"
grep -q 'Total cost' out && fail "empty set: a solve was reported: $(cat out)"

# "restorebaseline" puts the cost totals back with the flows: the save after it gives the real
# cost of the baseline's solve (-240010), not that of the solve it undid (-175440).
cp "$TAV_TESTDATA_DIR/example.sym" ex.sym
printf 'symloadfile ex.sym\nsolve\nsetbaseline\nupdatemodeldata <type> Supply <name> "Ore Mine" <newvalue> <max> 120\nsolve\nsymsave undone.sym\nrestorebaseline\nsymsave restored.sym\n' |
  ui >out 2>&1
grep -q '<realcost> -175440 ' undone.sym || fail "the second solve: $(grep -o '<realcost> [^ ]*' undone.sym)"
grep -q '<realcost> -240010 ' restored.sym || fail "restored totals: $(grep -o '<realcost> [^ ]*' restored.sym)"

# Barrier and MIP: infeasible and unbounded models fail as the simplex methods do, quickly and
# with a log of normal size; an optimal model gives the same optimum.
sed 's/<min> 40 <max> 40/<min> 150 <max> 150/' sd.sym >inf.sym
sed -e 's/<max> 100 <cost> 2/<max> +infinity <cost> -2/' -e 's/<min> 40 <max> 40/<min> 0 <max> +infinity/' sd.sym >unb.sym
for algorithm in barrierSolve mipSolve; do
  for model in inf unb sd; do
    rm -f t.log
    ui_status "symloadfile $model.sym\nsetsolveralgorithm $algorithm\nsolve\n" >out 2>&1
    [ "$rc" -eq 0 ] || fail "$algorithm $model: exit $rc"
    size=$(wc -c <t.log)
    [ "$size" -lt 200000 ] || fail "$algorithm $model: log of $size bytes"
    case $model in
      inf)
        grep -q 'This solve failed. No changes have been made to the Model.' out || fail "$algorithm inf: $(cat out)"
        grep -q 'model is infeasible (see -Infeasible set).' out || fail "$algorithm inf set: $(cat out)"
        grep -q 'LP solve failed to find a feasible solution.' t.log || fail "$algorithm inf message" ;;
      unb)
        grep -q 'This solve failed. No changes have been made to the Model.' out || fail "$algorithm unb: $(cat out)"
        grep -q 'Total cost' out && fail "$algorithm unb printed costs: $(cat out)"
        grep -q 'violate Max levels' out && fail "$algorithm unb made an -Over set: $(cat out)"
        grep -q 'The solution to the LP in phase LP solve is Unbounded.' t.log || fail "$algorithm unb message" ;;
      sd)
        grep -q 'Total cost   = 120.000000$' out || fail "$algorithm optimum: $(cat out)" ;;
    esac
  done
done

# An unbounded model whose arc is measured in a unit of half the planning unit fails as unbounded
# too: the arc's missing Max stays no bound, instead of a finite one at half of infinity that let
# the solve end "optimal" with a cost of about -1e20 and an infinite flow.
{ printf 'addUom "kg"\naddUom "lb"\n'
  sed -e 's/^addcommodity <name> "Steel"$/addcommodity <name> "Steel" <planningUom> "kg"/' \
    -e 's/<to> "D1" <cost> 1$/<to> "D1" <cost> 0.5 <uom> "lb"/' unb.sym
  printf 'addUomToCommodity <commodityName> "Steel" <uom> "lb" <uomFactor> 2 <planningFactor> 1\n'
} >unb_lb.sym
grep -q '<uom> "lb"' unb_lb.sym && grep -q 'planningUom' unb_lb.sym || fail "unb_lb.sym not derived: $(cat unb_lb.sym)"
rm -f t.log
ui_status 'symloadfile unb_lb.sym\nsolve\n' >out 2>&1
[ "$rc" -eq 0 ] || fail "unbounded in lb: exit $rc"
grep -q 'This solve failed. No changes have been made to the Model.' out || fail "unbounded in lb solved: $(cat out)"
grep -q 'Total cost' out && fail "unbounded in lb printed costs: $(cat out)"
grep -q 'The solution to the LP in phase LP solve is Unbounded.' t.log || fail "unbounded in lb message"

# A MIP stopped by its time limit before any integer solution (in the relaxation or in the search)
# fails as out of time, not as an infeasible model.
cp "$TAV_TESTDATA_DIR/kofn/storage_process.sym" kofn.sym
for model in kofn sd; do
  rm -f t.log
  ui_status "symloadfile $model.sym\nsetsolveralgorithm mipSolve\naddroot <solnTimeLim> 0.000001\nsolve\n" >out 2>&1
  [ "$rc" -eq 0 ] || fail "MIP time limit $model: exit $rc"
  # Either model may be solved before the solver first looks at the clock: then optimal. On a
  # loaded machine the search may also find an integer solution before the clock stops it: then
  # that solution is taken. The k-of-n model runs a second MIP after its first: the last one
  # decides.
  last=$(grep -o 'MIP Solution Status: [0-9]* \|MIP Solve runs out of time\.' t.log | tail -n 1)
  case $last in
    'MIP Solution Status: 101 ')
      if [ "$model" = sd ]; then
        grep -q 'Total cost   = 120.000000$' out || fail "MIP time limit sd, solved: $(cat out)"
      else
        # Its last MIP solved, but a step after it (a status without a line of its own, the LP
        # re-solve of the decisions) may still meet the clock: then the failure is the time's.
        if grep -q 'This solve failed' out && ! grep -q -i 'out of time\|maximum time' t.log; then
          fail "MIP time limit $model, solved but failed: $(cat out)"
        fi
      fi ;;
    'MIP Solution Status: 107 ')
      grep -q 'a feasible solution exists and has been stored in the model.' out t.log ||
        fail "MIP time limit $model, integer solution not stored: $(cat out)" ;;
    'MIP Solve runs out of time.')
      grep -q 'This solve failed' out || fail "MIP time limit $model, out of time but not failed: $(cat out)" ;;
    *) fail "MIP time limit $model: $(grep -i 'mip' t.log)" ;;
  esac
  grep -q 'Infeasible' out t.log && fail "MIP time limit $model reported as infeasible: $(cat out)"
done

# A solver parameter the solver refuses is logged and stops no other: the model's later values reach
# the solve, and the save keeps every value of the model's own, the refused one included. An earlier
# model's values reach neither the next model's solve nor its save.
{ cat sd.sym; echo 'addroot <iterationLim> 5 <markowitzPivotTol> 0.3'; } >it.sym
{ cat sd.sym; echo 'addroot <solnTimeLim> -1 <feasibilityTol> 0.00001 <barrierIterLim> 999'; } >bad.sym
rm -f t.log
ui_status 'symloadfile it.sym\nsolve\nsymloadfile bad.sym\nsolve\nsymsave bad_out.sym\n' >out 2>&1
[ "$rc" -eq 0 ] || fail "refused parameter: exit $rc: $(cat out)"
grep -q 'Solver parameter "Solution Time Limit": the value -1 is refused (range 0 to 1e+75); the default 1e+75 is used.' t.log ||
  fail "refused parameter not logged: $(grep -i 'solver parameter' t.log)"
[ "$(grep -c 'Total cost   = 120.000000$' out)" -eq 2 ] || fail "refused parameter solves: $(cat out)"
grep -o '<solnTimeLim> [^ ]*\|<iterationLim> [^ ]*\|<feasibilityTol> [^ ]*\|<markowitzPivotTol> [^ ]*\|<barrierIterLim> [^ ]*' \
  bad_out.sym | sort >params
printf '%s\n' '<barrierIterLim> 999' '<feasibilityTol> 0.00001' '<iterationLim> 200000000' \
  '<markowitzPivotTol> 0.01' '<solnTimeLim> -1' | diff - params >/dev/null || fail "saved parameters: $(cat params)"

# A blender input whose arc is measured in another unit than the commodity's base: the link's
# Commodity Flow is the base-unit quantity the blend takes (40 kg of A over 20 t), and its Commodity
# Parts the share of the blend's Total Parts, so the shares add up to the Total Parts.
cp "$FIX/blend_units.sym" blend_units.sym
ui_status 'symloadfile blend_units.sym\nsolve\nsymsave blend_out.sym\n' >out 2>&1
[ "$rc" -eq 0 ] || fail "blend units: exit $rc: $(cat out)"
grep -q '<from> "SA" <to> "Bl" .*<flow> 20 ' blend_out.sym || fail "blend arc flow: $(grep '^addarc' blend_out.sym)"
for expected in 'A 4 40' 'B 6 60'; do
  set -- $expected
  grep -q "^addattach <node> \"Bl\" .*<commodity> \"$1\" .*<actualParts> $2 <actualFlow> $3 " blend_out.sym ||
    fail "blend link $1: $(grep '^addattach <node> "Bl"' blend_out.sym)"
done

# A block that a file named "-Corrected" keeps its set through a solve that corrects a value: the
# correction is made all the same, the solve says the set cannot be made, and a save and a reload
# still have the block with its own data.
{ cat big.sym; printf '%s\n' 'addnodetoset "-Corrected" "D1"' 'blockset "-Corrected"' \
    'addnode <type> "Block" <name> "-Corrected" <x> 300 <y> 300 <startupCost> 77'; } >named.sym
rm -f t.log
ui_status 'symloadfile named.sym\nsolve\nsymsave named1.sym\nsymloadfile named1.sym\nsymsave named2.sym\n' >out 2>&1
[ "$rc" -eq 0 ] || fail "block -Corrected: exit $rc: $(cat out)"
grep -q 'Field LP lower bound of node S1 in period Period_1 had value changed from' t.log ||
  fail "block -Corrected: no correction: $(grep -i changed t.log)"
grep -q 'The User set "-Corrected" cannot be made: a set of another kind has that name.' t.log ||
  fail "block -Corrected: the missing set not told: $(grep -i corrected t.log)"
grep -q '^blockset "-Corrected"$' named2.sym || fail "block -Corrected opened: $(grep -- '-Corrected' named2.sym)"
grep -q '^addnode <type> "Block" <name> "-Corrected" .*<startupCost> 77 ' named2.sym ||
  fail "block -Corrected lost its data: $(grep -- '-Corrected' named2.sym)"

echo "solver_values_console: ok"
