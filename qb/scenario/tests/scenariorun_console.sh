#!/usr/bin/env bash
# "runscenario" through tav_ui: a run from the model file and one on the model in memory, the
# unplanned event's re-plan, a scenario that does not exist, and every way a run fails (start and
# end scripts, import files of planned and unplanned events, an infeasible solve, a query without its
# replace side, a model file that cannot be read again), with the solver reset that only a completed
# run switches on again.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
FIX="$TAV_TESTDATA_DIR/scenario/run"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1
cp "$FIX/run.sym" m.sym

# A run from the model file: the planned query, the solve, the unplanned event's solve.
echo 'runscenario Base' | ui -model m.sym >out 2>&1
for line in 'Run scenario: Applying find and replace "q1".' 'Run scenario: Apply find and replace "q1" finished.' \
    'cidSolve: total cost   = ' 'cidSolve: real cost    = ' 'Run scenario: Start scenario solve for unplanned events' \
    'Run scenario(unplanned events): Applying find and replace "half".' 'RunScenario_AppropriateSolve' \
    'Run scenario: Finished scenario solve for unplanned events'; do
    grep -qF "$line" t.log || fail "log lacks: $line"
done
grep -q 'Failed to run scenario' out t.log && fail "the run failed: $(cat out)"
grep -q 'ARE NOT the same' t.log && fail "cross-check lines logged"
# The unplanned event's query ran once, over the buckets of P3 and P4.
[ "$(grep -c '> MatchChange half$' t.log)" -eq 1 ] || fail "the event query ran $(grep -c '> MatchChange half$' t.log) times"
applied=$(sed -n '/> MatchChange half$/,/Replace results/p' t.log | grep -o 'Applied: *[0-9]*' | tr -s ' ')
[ "$applied" = 'Applied: 2' ] || fail "the event query changed $applied buckets, not those of P3 and P4"

# A facility (a Block with a fixed cost of 10 a period): the solve leaves its costs out, the
# categories hold them; the cross-check compares like with like.
: >t.log
(cat m.sym; printf 'addnodetoset "Plant" "S"\nblockset "Plant"\naddnode <type> "Block" <name> "Plant" <fixedCost> 10\n') >fac.sym
echo 'runscenario Base y' | ui -model fac.sym >out 2>&1
grep -q 'Failed to run scenario' out t.log && fail "the facility run failed: $(cat out)"
grep -q 'Model real cost with facility costs = ' t.log || fail "no cost with facility costs in the log"
grep -q 'ARE NOT the same' t.log && fail "false cross-check lines with a facility: $(grep 'ARE NOT' t.log)"

# "y" runs on the model in memory; without a flag (or "n") the file is read again first. The node
# imported before the run tells which model the run had.
printf 'addnode <type> "Supply" <name> "Extra"\n' >extra.imp
printf 'import extra.imp\nrunscenario Base y\nsymsave kept.sym\n' | ui -model m.sym >out 2>&1
grep -q '<name> "Extra"' kept.sym || fail "runscenario Base y reloaded the model"
for flag in '' ' n' ' no'; do
    printf 'import extra.imp\nrunscenario Base%s\nsymsave reloaded.sym\n' "$flag" | ui -model m.sym >out 2>&1
    grep -q '<name> "Extra"' reloaded.sym && fail "runscenario Base$flag did not reload the model"
    grep -q 'Failed to run scenario' out && fail "runscenario Base$flag: $(cat out)"
    grep -q '^addscenario <scenarioName> "Base"' reloaded.sym || fail "the scenarios were lost in the reload"
done
# The reload keeps the scenarios made in memory after the load.
printf 'duplicatescenario Base\nrunscenario "Copy of Base_1"\nprintscenarios\n' | ui -model m.sym >out 2>&1
grep -q 'Scenario Name: Copy of Base_1' out || fail "a scenario made in memory was lost in the reload"
grep -q 'Failed to run scenario' out && fail "the copy did not run: $(cat out)"

# A scenario that does not exist.
: >t.log
echo 'runscenario Nope' | ui -model m.sym >out 2>&1
grep -qxF 'Failed to run scenario Nope: Scenario does not exist..' <(clean out) || fail "Nope: $(cat out)"
grep -qF 'Current scenario does not exist.' t.log || fail "Nope log"
grep -qF 'Failed to run scenario Nope: Scenario does not exist..' t.log || fail "Nope not logged"
grep -q 'Start scenario solve' t.log && fail "Nope solved"
# Under -xrnflow the failure ends the batch.
ui_status 'runscenario Nope\nprintscenarios\n' -xrnflow -model m.sym >out 2>&1
[ "$rc" -ne 0 ] || fail "-xrnflow: a failed run let the batch go on"
grep -q 'Scenario Name' out && fail "-xrnflow: the batch went on after the failed run"

# Failures: one scenario each, added to the model file.
printf '# a script of the run\n!touch okran.txt\n' >ok.scr
# Every unit of demand must be met by a supply of at most 10: no feasible plan.
printf 'addnode <type> "Demand" <name> "D" <undercost> +infinity\naddnode <type> "Supply" <name> "S" <max> 10\n' >tight.imp
cp m.sym f.sym
cat >>f.sym <<'EOF'
addscenario <scenarioName> "BadStart"
addscenariostartscript "BadStart" "missing.scr"
addscenariostartscript "BadStart" "ok.scr"
addscenario <scenarioName> "LastStartFails"
addscenariostartscript "LastStartFails" "ok.scr"
addscenariostartscript "LastStartFails" "missing.scr"
addscenario <scenarioName> "BadEnd"
addscenarioendscript "BadEnd" "missing.scr"
addevent <eventName> "Ghost" <eventType> "Planned"
addeventimport <eventName> "Ghost" <importName> "missing.imp"
addscenario <scenarioName> "BadImport"
addeventtoscenario <eventName> "Ghost" <scenarioName> "BadImport"
addevent <eventName> "Outage" <eventType> "Unplanned"
addeventimport <eventName> "Outage" <importName> "missing.imp"
addscenario <scenarioName> "BadUnplannedImport"
addeventtoscenario <eventName> "Outage" <scenarioName> "BadUnplannedImport"
addeventperiodrangetoscenario <eventName> "Outage" <scenarioName> "BadUnplannedImport" <startPeriod> "P2" <endPeriod> "P2"
addevent <eventName> "Shortage" <eventType> "Planned"
addeventimport <eventName> "Shortage" <importName> "tight.imp"
addscenario <scenarioName> "Infeasible"
addeventtoscenario <eventName> "Shortage" <scenarioName> "Infeasible"
addevent <eventName> "Crash" <eventType> "Unplanned"
addeventimport <eventName> "Crash" <importName> "tight.imp"
addscenario <scenarioName> "UnplannedInfeasible"
addeventtoscenario <eventName> "Crash" <scenarioName> "UnplannedInfeasible"
addeventperiodrangetoscenario <eventName> "Crash" <scenarioName> "UnplannedInfeasible" <startPeriod> "P2" <endPeriod> "P6"
addevent <eventName> "HalfQuery" <eventType> "Planned"
addeventmatch <eventName> "HalfQuery" <matchChangeName> "lonely" <type> "Supply" <name> "S"
addscenario <scenarioName> "NoReplace"
addeventtoscenario <eventName> "HalfQuery" <scenarioName> "NoReplace"
addevent <eventName> "Doom" <eventType> "Planned"
addeventimport <eventName> "Doom" <importName> "doom.imp"
addscenario <scenarioName> "Doomed"
addeventtoscenario <eventName> "Doom" <scenarioName> "Doomed"
EOF
# An import file of the run that deletes the running scenario.
printf 'deletescenario "Doomed"\n' >doom.imp
# Each row: scenario, status text, a line the log must hold.
while IFS='|' read -r scenario text logline; do
    : >t.log
    printf 'runscenario %s y\nsolve\n' "$scenario" | ui -model f.sym >out 2>&1
    grep -qxF "Failed to run scenario $scenario: $text." <(clean out) || fail "$scenario: $(cat out)"
    grep -qF "$logline" t.log || fail "$scenario: log lacks: $logline"
    # After a failed run the solver is not reset after a solve until a run completes.
    grep -q 'PerformAppropriateSolve: Calling ResetLPSolver' t.log && fail "$scenario: the solver reset came back"
done <<'EOF'
LastStartFails|Error in start scripts.|Run scenario: Unable to load statup script "missing.scr".
BadEnd|Error with end scripts.|Run scenario: Unable to load post script "missing.scr".
BadImport|Error in loading import files.|Run scenario: Unable to import file "missing.imp".
BadUnplannedImport|Error with loading import files in unplanned events.|Run scenario(unplanned events): Unable to import file "missing.imp".
Infeasible|Error in solve.|cidSolve: this solve failed. No changes have been made to the Model.
UnplannedInfeasible|Error with solving unplanned events.|cidSolve: this solve failed. No changes have been made to the Model.
Doomed|Scenario does not exist.|Current scenario does not exist.
EOF
# A failing first start script does not stop the second, whose result decides.
: >t.log
rm -f okran.txt
printf 'runscenario BadStart y\n' | ui -model f.sym >out 2>&1
grep -qF 'Run scenario: Unable to load statup script "missing.scr".' t.log || fail "BadStart: the first script"
grep -qF 'Run scenario: Load statup script "ok.scr" finished.' t.log || fail "the second start script did not run"
# Without a GUI the script's lines run all the same.
[ -e okran.txt ] || fail "the start script's line did not run without a main window"
grep -q 'Failed to run scenario' out && fail "BadStart failed: $(cat out)"
# A failed planned import tries no solve; an unplanned one skips the event's solve.
: >t.log
printf 'runscenario BadImport y\n' | ui -model f.sym >/dev/null 2>&1 || true
grep -q 'Start scenario solve' t.log && fail "BadImport solved"
: >t.log
printf 'runscenario BadUnplannedImport y\n' | ui -model f.sym >/dev/null 2>&1 || true
grep -q 'RunScenario_AppropriateSolve' t.log && fail "BadUnplannedImport solved the event"

# A query without its replace side is logged and the run goes on; the completed run switches the
# solver reset on again.
: >t.log
printf 'runscenario BadEnd y\nrunscenario NoReplace y\nsolve\n' | ui -model f.sym >out 2>&1
grep -q 'Failed to run scenario NoReplace' out && fail "NoReplace failed: $(cat out)"
grep -qF 'No replace "lonely" node found' t.log || fail "NoReplace log"
grep -qF 'No replace "lonely" node found' out || fail "NoReplace on standard error"
grep -q 'PerformAppropriateSolve: Calling ResetLPSolver' t.log || fail "a completed run left the solver reset off"

# A model file that can no longer be read: the run does not start on the model in memory.
cp m.sym gone.sym
: >t.log
printf '!rm gone.sym\nrunscenario Base\n' | ui -model gone.sym >out 2>&1
grep -q 'Failed to run scenario Base: the model file ".*gone.sym" could not be read again.' out ||
    fail "gone: $(cat out)"
if grep -q 'Start scenario solve' t.log; then fail "a run started without its model file"; fi

# Report queries: one that loads is opened and applied after the solve; one whose file has gone since
# it was added to the scenario cannot be loaded, which fails the run before anything is solved; one
# unloaded since leaves the scenario, which runs without it.
cp "$TAV_TESTDATA_DIR/reports/sup.smt" .
: >t.log
printf 'loadsmartgraph sup\naddscenariosmart Base sup\nrunscenario Base y\n' | ui -model m.sym >out 2>&1
grep -qF 'Run scenario: Loading model query "sup".' t.log || fail "report not loaded: $(grep 'Run scenario' t.log)"
grep -qF 'Run scenario: Load model query "sup" finished.' t.log || fail "report load not finished"
grep -q 'Failed to run scenario' out && fail "a run with a report failed: $(cat out)"
: >t.log
printf 'loadsmartgraph sup\naddscenariosmart Base sup\n!rm sup.smt\nrunscenario Base y\n' | ui -model m.sym >out 2>&1
grep -qxF 'Failed to run scenario Base: Error in loading reports..' <(clean out) || fail "missing report: $(cat out)"
grep -qF 'Run scenario: Unable to load model query "sup".' t.log || fail "missing report log"
if grep -q 'Start scenario solve' t.log; then fail "a run without its report solved"; fi
cp "$TAV_TESTDATA_DIR/reports/sup.smt" .
: >t.log
printf 'loadsmartgraph sup\naddscenariosmart Base sup\nunloadsmartgraph sup.smt\nrunscenario Base y\n' |
    ui -model m.sym >out 2>&1
grep -q 'Failed to run scenario' out && fail "a run after its report was unloaded failed: $(cat out)"
if grep -qiF 'model query "sup"' t.log; then fail "the unloaded report is still run: $(grep 'Run scenario' t.log)"; fi
grep -q 'Start scenario solve' t.log || fail "the run after its report was unloaded did not solve"

# "Set as Baseline": a completed run stores its solution as every node's baseline; a run without it
# leaves the baseline alone.
cp m.sym keep.sym
cat >>keep.sym <<'EOF2'
addscenario <scenarioName> "Keep" <setAsBaseline> "true"
addeventtoscenario <eventName> "Strike" <scenarioName> "Keep"
addeventperiodrangetoscenario <eventName> "Strike" <scenarioName> "Keep" <startPeriod> "P3" <endPeriod> "P4"
EOF2
p3() { grep '^addnode <type> "Supply" <name> "S" .*<period> "P3"' "$1" | grep -o '<amount> [0-9.]* \|<baseline> [0-9.]* ' | tr -d '\n'; }
printf 'runscenario Keep y\nsymsave k.sym\n' | ui -model keep.sym >out 2>&1
[ "$(p3 k.sym)" = '<amount> 50 <baseline> 50 ' ] || fail "Set as Baseline: $(p3 k.sym)"
printf 'runscenario Base y\nsymsave b.sym\n' | ui -model keep.sym >out 2>&1
[ "$(p3 b.sym)" = '<amount> 50 <baseline> 0 ' ] || fail "baseline without Set as Baseline: $(p3 b.sym)"

# Unplanned events go in the order of their start periods, whatever their names. Once an import
# failed, the next event with import files is not tried either; an event without files is solved
# again, and its outcome is the run's.
printf 'addnode <type> "Supply" <name> "S" <cost> 1\n' >ok.imp
cp m.sym order.sym
cat >>order.sym <<'EOF2'
addevent <eventName> "A late" <eventType> "Unplanned"
addeventmatch <eventName> "A late" <matchChangeName> "late" <type> "Supply" <name> "S"
addeventchange <eventName> "A late" <matchChangeName> "late" <type> "Supply" <cost> "2"
addevent <eventName> "M middle" <eventType> "Unplanned"
addeventimport <eventName> "M middle" <importName> "ok.imp"
addevent <eventName> "Z early" <eventType> "Unplanned"
addeventimport <eventName> "Z early" <importName> "missing.imp"
addeventimport <eventName> "Z early" <importName> "ok.imp"
addscenario <scenarioName> "Order"
addeventtoscenario <eventName> "A late" <scenarioName> "Order"
addeventtoscenario <eventName> "M middle" <scenarioName> "Order"
addeventtoscenario <eventName> "Z early" <scenarioName> "Order"
addeventperiodrangetoscenario <eventName> "A late" <scenarioName> "Order" <startPeriod> "P5" <endPeriod> "P6"
addeventperiodrangetoscenario <eventName> "M middle" <scenarioName> "Order" <startPeriod> "P3" <endPeriod> "P3"
addeventperiodrangetoscenario <eventName> "Z early" <scenarioName> "Order" <startPeriod> "P2" <endPeriod> "P2"
EOF2
: >t.log
printf 'runscenario Order y\n' | ui -model order.sym >out 2>&1
grep -q 'Failed to run scenario' out && fail "Order: $(cat out)"
steps=$(grep -oE 'Loading import file "[a-z.]*"|Unable to import file "[a-z.]*"|Applying find and replace "late"|RunScenario_AppropriateSolve' t.log |
    tr '\n' '|')
expected='Loading import file "missing.imp"|Unable to import file "missing.imp"|'
expected+='Applying find and replace "late"|RunScenario_AppropriateSolve|'
[ "$steps" = "$expected" ] || fail "unplanned order: $steps"

# An unplanned event whose import file adds objects: the new matrix numbers the columns of the
# buckets that were there before otherwise, yet P1 and P2 keep the flows of the first solve (80 on
# S>ST and ST>D, 160 a period) and only P3 on uses the new way, whose P1 and P2 stay free. An import
# file that updates the model ("updatemodeldata") leaves the run running: P1 and P2 stay frozen
# although supplying them ahead would now be cheaper, and the scenario gets the KPIs of its run.
# Each row: event, import file lines, total cost, the flows of S>ST, an arc and its flows.
while IFS='|' read -r event lines total old arc new; do
    printf '%b' "$lines" >"$event.imp"
    cp m.sym "$event.sym"
    cat >>"$event.sym" <<EOF2
addevent <eventName> "$event" <eventType> "Unplanned"
addeventimport <eventName> "$event" <importName> "$event.imp"
addscenario <scenarioName> "Sc$event"
addeventtoscenario <eventName> "$event" <scenarioName> "Sc$event"
addeventperiodrangetoscenario <eventName> "$event" <scenarioName> "Sc$event" <startPeriod> "P3" <endPeriod> "P4"
EOF2
    : >t.log
    printf 'runscenario Sc%s y\nsymsave %s.out.sym\nexportscenariokpis %s.kpi.csv Sc%s\n' "$event" "$event" "$event" \
        "$event" | ui -model "$event.sym" >out 2>&1
    grep -q 'Failed to run scenario' out t.log && fail "$event: $(grep -h 'Failed to run scenario' out t.log | head -1)"
    got=$(grep -o 'cidSolve: total cost   = [0-9.]*' t.log | tail -1 | grep -o '[0-9.]*$')
    [ "$got" = "$total" ] || fail "$event: total cost $got, not $total"
    flows() { grep "^addarc <commodity> \"Steel\" .*<from> \"$1\" <to> \"$2\" .*<period> " "$event.out.sym" |
        grep -o '<flow> [0-9.]*' | cut -d' ' -f2 | paste -sd' '; }
    [ "$(flows S ST)" = "$old" ] || fail "$event: S>ST flows $(flows S ST)"
    [ "$(flows "${arc%>*}" "${arc#*>}")" = "$new" ] || fail "$event: $arc flows $(flows "${arc%>*}" "${arc#*>}")"
    # The scenario's KPI row ("Total Cost" is its fourth column) holds the cost of the run.
    kpi=$(sed -n 2p "$event.kpi.csv" | cut -d, -f4)
    awk -v a="$kpi" -v b="$total" 'BEGIN { exit !(a != "" && a + 0 == b + 0) }' ||
        fail "$event: the scenario's KPI total cost is '$kpi', not $total"
done <<'EOF'
Bypass|addarc <commodity> "Steel" <from> "S" <to> "D" <cost> 0\n|640.000000|80 80 0 0 0 0|S>D|0 0 80 80 80 80
Spare|addnode <type> "Supply" <name> "Z" <max> 100 <cost> 0 <undercost> +infinity <overcost> +infinity\naddattach <node> "Z" <commodity> "Steel" <in> False\naddarc <commodity> "Steel" <from> "Z" <to> "ST" <cost> 0\n|320.000000|80 80 0 0 0 0|Z>ST|0 0 80 80 80 80
Update|updatemodeldata <type> Supply <name> S <period> P3 <newvalue> <cost> 10\nupdatemodeldata <type> Supply <name> S <period> P4 <newvalue> <cost> 10\nupdatemodeldata <type> Supply <name> S <period> P5 <newvalue> <cost> 10\nupdatemodeldata <type> Supply <name> S <period> P6 <newvalue> <cost> 10\n|3840.000000|80 80 80 80 80 80|ST>D|80 80 80 80 80 80
EOF

# A planned event on the arc ST>D, with D drawn closed in a block (the arc's "To" there reads as the
# block): the event narrows the arc all the same, and the block is closed again after the run.
cp m.sym narrow.sym
cat >>narrow.sym <<'EOF2'
addnodetoset "B" "D"
blockset "B"
addevent <eventName> "Narrow" <eventType> "Planned"
addeventmatch <eventName> "Narrow" <matchChangeName> "n" <type> "Arc" <from> "ST" <to> "D"
addeventchange <eventName> "Narrow" <matchChangeName> "n" <type> "Arc" <max> "30"
addscenario <scenarioName> "Narrowed"
addeventtoscenario <eventName> "Narrow" <scenarioName> "Narrowed"
addeventperiodrangetoscenario <eventName> "Narrow" <scenarioName> "Narrowed" <startPeriod> "P3" <endPeriod> "P4"
EOF2
: >t.log
printf 'runscenario Narrowed y\nsymsave narrowed.sym\n' | ui -model narrow.sym >out 2>&1
grep -q 'Failed to run scenario' out && fail "Narrowed: $(cat out)"
narrowed=$(grep '^addarc <commodity> "Steel" .*<from> "ST" <to> "D" .*<period> ' narrowed.sym | grep -o '<flow> [0-9.]*' |
    cut -d' ' -f2 | paste -sd' ')
[ "$narrowed" = '80 80 30 30 80 80' ] || fail "the event on the arc into the block: ST>D flows $narrowed"
grep -qx 'blockset "B"' narrowed.sym || fail "the block was left open after the run"

# The scenario's report whose solution file cannot be written: the run fails, and a batch stops.
if [[ -w /dev/full ]]; then
    cp "$TAV_TESTDATA_DIR/reports/sup.smt" .
    ln -sf /dev/full "$HOME/tav.smart"
    : >t.log
    set +e
    printf 'loadsmartgraph sup\naddscenariosmart Base sup\nrunscenario Base y\necho after\n' | ui -xrnflow -model m.sym >out 2>&1
    rc=$?
    set -e
    rm -f "$HOME/tav.smart"
    [ "$rc" -ne 0 ] || fail "a run whose report was not written succeeded: $(cat out)"
    grep -q 'Failed to run scenario Base: Error with running reports\.' out || fail "report write failure: $(cat out)"
    grep -q 'Could not write the solution file ".*tav.smart": No space left on device' t.log || fail "no reason logged"
fi
