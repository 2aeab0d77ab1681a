#!/usr/bin/env bash
# The KPI collection through tav_ui: a plain solve collects into the working copy without the
# scenario run's cost cross-check; loading a solved model rebuilds the event ranges and collects again;
# a solved import file is not collected.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1

cp "$TAV_TESTDATA_DIR/scenario/kpi_solve.sym" model.sym
printf 'solve\nsymsave %s\n' "$work/solved.sym" | ui -model "$work/model.sym" >out 2>err
grep -q '<lastSolved>' solved.sym || fail "no Last Solved in the saved model: $(cat err)"
grep -q 'CALCULATED' t.log && fail "a cross-check line outside a run: $(grep CALCULATED t.log)"
grep -q 'ARE NOT the same' t.log && fail "a cross-check failure outside a run"
grep -q 'LoadEpilog: updateScenarioEventPeriodRange' t.log || fail "the load did not rebuild the event ranges"

# The solved model's load: the ranges, then the collection (its facility walk reads the tolerance,
# its view save leaves no trace in the saved file).
rm -f t.log
printf 'symsave %s\n' "$work/again.sym" | ui -model "$work/solved.sym" >out 2>err
grep -q 'LoadEpilog: updateScenarioEventPeriodRange' t.log || fail "no range line on the solved load"
cmp <(stable solved.sym) <(stable again.sym) || fail "a load and save changed the model: $(diff <(stable solved.sym) <(stable again.sym))"
echo "kpi_console: ok"
