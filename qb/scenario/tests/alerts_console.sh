#!/usr/bin/env bash
# Alerts through tav_ui: the configuration records survive a save after the batch-script lines and a
# second save is identical; a missing tolerance is logged; a solved model's load regenerates its
# alerts unless updating is disabled; "exportalerts" writes one tagged line per alert.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1

cp "$TAV_TESTDATA_DIR/scenario/solve.sym" model.sym
cat >>model.sym <<'SYM'
addbatchsequencescript <sequence> 1 <script> "first.tcl"
addalertconfiguration <alertcategoryname> "Inventory" <toleranceabsolute> 10 <tolerancepercent> 0 <numberofperiods> 3 <useabsolute> True
SYM

# Six configuration lines, Demand to Other, right after the batch-script lines; a second save is the same.
printf 'symsave %s\n' "$work/one.sym" | ui -model "$work/model.sym" >out 2>err
printf 'symsave %s\n' "$work/two.sym" | ui -model "$work/one.sym" >/dev/null 2>&1
cmp <(stable one.sym) <(stable two.sym) || fail "second save differs: $(diff <(stable one.sym) <(stable two.sym))"
grep -A6 '^addbatchsequencescript' one.sym >after_batch
expected='addalertconfiguration <alertcategoryname> "Demand" <toleranceabsolute> 0 <tolerancepercent> 0 <numberofperiods> 0 <useabsolute> True
addalertconfiguration <alertcategoryname> "Inventory" <toleranceabsolute> 10 <tolerancepercent> 0 <numberofperiods> 3 <useabsolute> True
addalertconfiguration <alertcategoryname> "Manufacturing" <toleranceabsolute> 0 <tolerancepercent> 0 <numberofperiods> 0 <useabsolute> True
addalertconfiguration <alertcategoryname> "Transportation" <toleranceabsolute> 0 <tolerancepercent> 0 <numberofperiods> 0 <useabsolute> True
addalertconfiguration <alertcategoryname> "Supply" <toleranceabsolute> 0 <tolerancepercent> 0 <numberofperiods> 0 <useabsolute> True
addalertconfiguration <alertcategoryname> "Other" <toleranceabsolute> 0 <tolerancepercent> 0 <numberofperiods> 0 <useabsolute> True'
[ "$(tail -n +2 after_batch)" = "$expected" ] || fail "configuration lines: $(cat after_batch)"
grep -q 'SymSave: write alert' t.log || fail "no alert step in the save log"

# Without "<toleranceabsolute>" the log names the category.
sed 's/<toleranceabsolute> 10 //' model.sym >missing.sym
printf 'symsave %s\n' "$work/missing_saved.sym" | ui -model "$work/missing.sym" >/dev/null 2>&1
grep -qF 'Alert Configuration error - absolute tolerance value missing for Alert Category "Inventory".' t.log ||
    fail "missing tolerance not logged"

# A line without its category sets nothing and says so; the lines after it are read.
: >t.log
{
    printf 'addalertconfiguration <toleranceabsolute> 7 <tolerancepercent> 0 <numberofperiods> 0 <useabsolute> True\n'
    printf 'addalertconfiguration <alertcategoryname>\n'
    printf 'addalertconfiguration <alertcategoryname> "Supply" <toleranceabsolute> 4 <tolerancepercent> 0 <numberofperiods> 1 <useabsolute> True\n'
} >nocategory.sym
printf 'symsave %s\n' "$work/nocategory2.sym" | ui -model "$work/nocategory.sym" >/dev/null 2>&1
for line in 1 2; do
    grep -q "line $line - warning: <alertcategoryname> must be specified\." t.log ||
        fail "line $line without its category is not told: $(cat t.log)"
done
grep -qxF 'addalertconfiguration <alertcategoryname> "Supply" <toleranceabsolute> 4 <tolerancepercent> 0 <numberofperiods> 1 <useabsolute> True' nocategory2.sym ||
    fail "the line after one without its category: $(grep addalertconfiguration nocategory2.sym)"
grep 'addalertconfiguration' nocategory2.sym | grep -v '"Supply"' | grep -qv '<toleranceabsolute> 0 ' &&
    fail "a line without its category set one: $(grep addalertconfiguration nocategory2.sym)"

# Solve and save: "Last Solved" is written, and loading the file regenerates the alerts.
printf 'solve\nexportalerts %s\nsymsave %s\n' "$work/a.txt" "$work/solved.sym" | ui -model "$work/model.sym" >out 2>err
grep -q '<lastSolved>' solved.sym || fail "no Last Solved in the saved model"
[ "$(cat a.txt)" = '<category> "S" <violationType> "Maximum" <nodeName> "S1" <nodeType> "Supply" <commodity> "Steel" <location> "undefined" <periodName> "Jan" <quantity> 20 <percentage> 20 <planningUOM> "Default_UOM" <periodIndex> 0 <commodityID> "undefined" <nodeID> "undefined" ' ] ||
    fail "alert file: $(cat a.txt)"
printf 'exportalerts %s\n' "$work/b.txt" | ui -model "$work/solved.sym" >/dev/null 2>&1
grep -q 'AlertManager::UpdateAllAlerts: finished' t.log || fail "the load did not update the alerts"
cmp a.txt b.txt || fail "alerts after the load differ: $(cat b.txt)"

# Updating disabled: a solve keeps the alerts there were; a load skips the update after its prologue
# cleared them.
printf 'symloadfile %s\ndisableupdatingalerts y\nsolve\nexportalerts %s\nsymloadfile %s\nexportalerts %s\n' \
    "$work/solved.sym" "$work/d.txt" "$work/solved.sym" "$work/c.txt" | ui >/dev/null 2>&1
grep -q 'AlertManager::Skip UpdateAllAlerts by root specification' t.log || fail "no skip line"
cmp a.txt d.txt || fail "alerts after a skipped solve: $(cat d.txt)"
[ -f c.txt ] && [ ! -s c.txt ] || fail "alerts after a skipped load: $(cat c.txt)"

# An unsolved model has no alerts: the file exists and is empty.
printf 'exportalerts %s\n' "$work/e.txt" | ui -model "$work/model.sym" >/dev/null 2>&1
[ -f e.txt ] && [ ! -s e.txt ] || fail "alerts of an unsolved model: $(cat e.txt)"
echo "alerts_console: ok"
