#!/usr/bin/env bash
# Under "-xrnflow" every command that fails ends the batch at once with a failing exit status and
# says why on the console; without it the same command reports and the console goes on.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1
# Publish profiles live in the installation folder.
export QORBHOME="$work"
M="$TAV_TESTDATA_DIR/example.sym"
# Model files the reader cannot read to their end.
head -c 4096 /dev/zero >zeros.sym
printf 'addperiod <name> "P1"\naddcommodity <name> "Steel"\n\0\0\0\0' >cut.sym
# A report query file of lines that are no records (another kind of file named by mistake).
printf 'Node,Flow\nS1,10\n' >notreport.smt
# An import file with one line of a keyword the reader does not know among its records.
printf 'addcommodity <name> "Copper"\nfrobnicate <name> "Copper"\n' >oneunknown.imp
# A scenario start script whose included script runs a command that fails, then one that saves; a
# system line of the start script follows.
printf '< inner.mac\n!touch after-start.txt\n' >start.mac
printf 'symloadfile missing.sym\nsymsave after-inner.sym\n' >inner.mac

# case: commands | the failure text on the console. Every case is run; the failures are told at the end.
problems=
# check_cases [-model FILE]: the cases on standard input, run on the model given (or on none).
check_cases() {
while IFS='|' read -r commands failure; do
  ui_status "$commands\necho not-reached\n" -xrnflow "$@" >out 2>err
  if [ "$rc" -ne 1 ] || grep -q 'not-reached' out err; then
    problems+="$commands: status $rc, the batch went on"$'\n'
  elif ! grep -q -- "$failure" out err; then
    problems+="$commands: no \"$failure\" on the console: $(cat out err)"$'\n'
  fi
  ui_status "$commands\necho reached\n" "$@" >out 2>err
  [ "$rc" -eq 0 ] && grep -q 'reached' err || problems+="$commands: without -xrnflow the console did not go on"$'\n'
done
}
check_cases -model "$M" <<'EOF_CASES'
< missing.txt|FStack: could not open file "missing.txt"
symloadfile missing.sym|Could not open "missing.sym"
symloadfile zeros.sym|The model "zeros.sym" was not read to its end; the load messages name the line that stopped it.
symloadfile cut.sym|The model "cut.sym" was not read to its end; the load messages name the line that stopped it.
record /nonexistent/dir/r.txt|Could not open "/nonexistent/dir/r.txt"
nosuchcommand|command "nosuchcommand" not found
symsave -gzip a b|called with too many args
echo "open|Missing Match " in "open
"File Commands"|fExecute: command "File Commands" unavailable
exportsmartgraph nosuch.smt x.csv|exportsmartgraph: report query ".*/nosuch.smt" is not loaded; ".*/x.csv" is not written.
exportsmartgraphxml nosuch.smt x.xml|exportsmartgraphxml: report query ".*/nosuch.smt" is not loaded; "x.xml" is not written.
applysmartgraphs o.smart nosuchset|Cannot find restricted set "nosuchset".
unloadsmartgraph nosuch.smt|not currently loaded
fix nosuchset|Cannot find set "nosuchset".
unfix nosuchset|Cannot find set "nosuchset".
formatgraph nosuchblock|Block "nosuchblock" not found.
deletecurrency XYZ|Cannot delete currency code that does not exist "XYZ"
deleteriskstrategy "No Risk"|Not allowed to delete the "No Risk" strategy
deleteriskstrategy nosuch|Cannot delete strategy that does not exist "nosuch"
addUom Default_UOM|The Default_UOM unit of measure already exists
deleteUom Default_UOM|The Default_UOM unit of measure cannot be deleted
deleteUom nosuch|Cannot delete unit of measure that does not exist "nosuch"
renameUom Default_UOM other|The Default_UOM unit of measure cannot be renamed
addUom Box\naddUom Crate\nrenameUom Crate BOX|The Crate cannot be renamed as BOX
addmenubutton a/b s.mac|Cannot add menu button with no UI.
removemenubutton a/b|Cannot remove menu button with no UI.
cplexdump p.sav|the ".sav" format is not available
cvreport - -varInfo bogus|CVReport: usage:
cvreport - -consInfo|where the varFields are any of:
setsolveralgorithm fastest|Unknown solver algorithm "fastest" specified.
solutionquality|No solution exists. Solve the model before using this command
addeventmatch <eventName> e|Too few parameters for addeventmatch
addscenariosmart nosuch r.smt|Problems with addscenariosmart with scenario nosuch and report r.smt
duplicatescenario nosuch|Failed to duplicate scenario nosuch
deletescenario nosuch|Failed to delete scenario nosuch
selectscenario nosuch|Failed to find scenario nosuch
deleteprofile nosuch|Profile name "nosuch" does not exist.
addprofile <profileName> p <profileDescription> d <outputFile> o.csv <scriptFile> s <export> Yes <externalProfileName> x <smartGraph> r.smt\naddprofile <profileName> p <profileDescription> d <outputFile> o.csv <scriptFile> s <export> Yes <externalProfileName> x <smartGraph> r.smt|Profile name "p" already exists.
changeprofile <oldProfileName> nosuch <newProfileName> n|Profile name "nosuch" does not exist.
addprofile <profileName> q <profileDescription> d <outputFile> o.csv <scriptFile> s <export> Yes <externalProfileName> x <smartGraph> r.smt <outputfile> p.csv|addprofile: Tag <outputfile> is not recognized.
addprofile <profileName> q <profileDescription> d <outputFile> o.csv <scriptFile> s <export> Yes <externalProfileName> x <smartGraph> r.smt\nchangeprofile <oldProfileName> q <newProfileName> q <newOutputFile> p.csv|changeprofile: Tag <newOutputFile> is not recognized.
addscenariosolveres nosuch 1 2 3 4 5 6 7 8 9 10 11 12 13|Problems with addscenariosolveres with scenario nosuch
addcommodity <family> x|addcommodity: warning: <name> must be specified.
addcommodity <name> "Steel" <bogus> 3|addcommodity: warning: Tag <<bogus>> is not recognized.
addroot <bogus> 1|addroot: warning: Tag <<bogus>> is not recognized.
addcurrency <currencyCode> EUR|addcurrency: warning: <currencyName> must be specified.
addcurrency <currencyCode> EUR <currencyName> Euro <period> "Week 1" <conversionRate> 0.8 <rtae> 0.9|addcurrency: warning: Tag <<rtae>> is not recognized.
addriskstrategy <riskStrategyName> Careful <riskStrategyMultiple> 1.5 <riskStrategyAdition> 2|addriskstrategy: warning: Tag <<riskStrategyAdition>> is not recognized.
addUom Box\naddUomToCommodity <commodityName> Steel <uom> Box <uomFactor> 12 <planningFactor> 1 <bogus> 1|addUomToCommodity: warning: Tag <<bogus>> is not recognized.
addUom Box\naddUomToCommodity <commodityName> Steel <uom> Box <uomFactor> 12 <planningFactor> 1\ndeleteUomFromCommodity <commodityName> Steel <uom> Box <bogus> 1|deleteUomFromCommodity: warning: Tag <<bogus>> is not recognized.
addriskstrategy <riskStrategyDescription> d|addriskstrategy: warning: <riskStrategyName> must be specified.
addUomToCommodity <commodityName> nosuch <uom> Default_UOM <uomFactor> 1 <planningFactor> 1|addUomToCommodity: warning: Cannot find <commodityName>, nosuch.
addUomToCommodity <commodityName> Steel <uom> nosuch <uomFactor> 1 <planningFactor> 1|addUomToCommodity: warning: Cannot find <uom>, nosuch.
deleteUomFromCommodity <commodityName> Steel <uom> nosuch|deleteUomFromCommodity: warning: Cannot find <uom>, nosuch.
addUom Box\ndeleteUomFromCommodity <commodityName> Steel <uom> Box|deleteUomFromCommodity: warning: Commodity Steel is not measured in Box.
deleteUomFromCommodity <commodityName> Steel <uom> Default_UOM|deleteUomFromCommodity: warning: The Default_UOM unit of measure cannot be removed from a commodity.
addevent <eventType> Planned <description> d|addevent: warning: <eventName> must be specified.
addscenario <description> x|Problems with addscenario with scenario x
addeventtoscenario <scenarioName> s <description> x|addeventtoscenario: warning: <eventName> must be specified.
updatemodeldata <type> Supply <name> "Ore Mine" <newvalue> <max> "=x+"|updatemodeldata: error: Cannot Perform Replace: Syntax error in expression: x+
updatemodeldata <type> Supply <name> "*" <newvalue> <cost> 5 <max> "=x/(x-x)"|updatemodeldata: error: Cannot Perform Replace: Evaluation error in expression: x/(x-x)
updatemodeldata <type> Supply <max> "=x+" <newvalue> <max> 5|updatemodeldata: error: Unable to perform Find: Syntax error in expression: x =x+
updatemodeldata <type> Nosuchtype <name> x <newvalue> <max> 5|updatemodeldata: error: Invalid node or arc type.
updatemodeldata <name> "Ore Mine" <newvalue> <max> 5|updatemodeldata: error: Invalid node or arc type.
updatemodeldata <type> Supply <inputfile> nosuch.txt|updatemodeldata: error: Invalid input file specified:nosuch.txt
unblocksets nosuch|unblocksets: Cannot unblock: block nosuch not found.
setstringlength 0|setstringlength: "0" is not a string length; the limit stays 256.
setstringlength -5|setstringlength: "-5" is not a string length; the limit stays 256.
setlanguage Klingon|setlanguage: the language "Klingon" is not supported (supported: English); the language is not changed.
loadsmartgraph notreport.smt|loadsmartgraph: ".*/notreport.smt" is no report query: it holds 2 lines that are no known records; the report is not loaded.
symloadfile notreport.smt|The model "notreport.smt" holds 2 lines that are no known records; the load messages name them.
import oneunknown.imp|The import file ".*/oneunknown.imp" holds 1 line that is no known record; the load messages name it.
addscenario <scenarioName> s <bogus> x|addscenario: warning: Tag <<bogus>> is not recognized.
addevent <eventName> e <eventType> Planned <colour> red|addevent: warning: Tag <<colour>> is not recognized.
addscenario <scenarioName> s\naddevent <eventName> e <eventType> Planned\naddeventperiodrangetoscenario <eventName> e <scenarioName> s <startPeriod> "Week 1" <bogus> 1|addeventperiodrangetoscenario: warning: Tag <<bogus>> is not recognized.
addevent <eventName> e <eventType> Planned\naddeventmatch <eventName> e <matchChangeName> q <type> Supply <nmae> "Ore Mine"|addeventmatch: warning: Tag <<nmae>> is not recognized.
addevent <eventName> e <eventType> Planned\naddeventmatch <eventName> e <matchChangeName> q <type> Supply <name> "Ore Mine"\naddeventchange <eventName> e <matchChangeName> q <type> Supply <mxa> 0|addeventchange: warning: Tag <<mxa>> is not recognized.
addevent <eventName> e <eventType> Planned\naddeventmatch <eventName> e <matchChangeName> q <type> Node <nmae> "Ore Mine"|addeventmatch: warning: Tag <<nmae>> is not recognized.
addscenario <scenarioName> s\naddscenarioview s nosuchview|Problems with addscenarioview with scenario s view nosuchview: the model holds no view of that name.
addscenario <scenarioName> s\naddscenariosmart s nosuch|Problems with addscenariosmart with scenario s and report nosuch: no report query of that name is loaded.
exportscenariokpis k.csv nosuch|exportscenariokpis: scenario nosuch does not exist; ".*/k.csv" is not written.
addscenario <scenarioName> s\naddscenariostartscript s start.mac\nrunscenario s|Failed to run scenario s: Error in start scripts.
EOF_CASES
# Without a model.
check_cases <<'EOF_CASES'
deleteriskstrategy nosuch|Cannot delete strategy that does not exist "nosuch"
deleteriskstrategy "No Risk"|Not allowed to delete the "No Risk" strategy
cvreport - -varInfo x|cvreport: no model is loaded; nothing is reported.
solvereport|solvereport: no model is loaded; nothing is reported.
solutionquality|No solution exists. Solve the model before using this command
detailedreport|detailedreport: no model is loaded; nothing is reported.
generate|generate: no model is loaded; no problem is generated.
discardbasis|discardbasis: no model is loaded; there is no basis to discard.
setbaseline|setbaseline: no model is loaded; no baseline is stored.
restorebaseline|restorebaseline: no model is loaded; nothing is restored.
unblocksets Mine|unblocksets: no model is loaded; no block is opened.
reblocksets|reblocksets: no model is loaded; no block is closed.
layout|layout: no model is loaded; no node is moved.
modelprofile y|modelprofile: no model is loaded; nothing is listed.
modelprofile y profile.txt|modelprofile: no model is loaded; nothing is listed.
showlonelynodes|showlonelynodes: no model is loaded; nothing is listed.
showlonelynodes lonely.txt|showlonelynodes: no model is loaded; nothing is listed.
unfix all|unfix: no model is loaded; nothing is unfixed.
formatgraph|formatgraph: no model is loaded; no node is moved.
formatgraph Mine|formatgraph: no model is loaded; no node is moved.
updatemodeldata <type> Supply <name> "Ore Mine" <newvalue> <max> 5|updatemodeldata: no model is loaded; nothing is updated.
EOF_CASES
[ -z "$problems" ] || fail "$problems"

# The same records given whole run to the end of a -xrnflow batch without a word.
ui_status 'addcommodity <name> "Steel" <family> "F2"\naddroot <demandPlanName> "plan"\naddcurrency <currencyCode> EUR <currencyName> Euro <period> "Week 1" <conversionRate> 0.8\naddriskstrategy <riskStrategyName> Careful <riskStrategyMultiple> 1.5\naddUom Box\naddUomToCommodity <commodityName> Steel <uom> Box <uomFactor> 12 <planningFactor> 1\ndeleteUomFromCommodity <commodityName> Steel <uom> Box\naddevent <eventName> e <eventType> Planned\naddeventmatch <eventName> e <matchChangeName> q <type> Supply <name> "Ore Mine" <min> 1\naddeventchange <eventName> e <matchChangeName> q <type> Supply <max> 0 <period> "Week 1"\naddeventmatch <eventName> e <matchChangeName> n <type> Node <name> "Ore Mine"\naddscenario <scenarioName> s\naddeventtoscenario <eventName> e <scenarioName> s\necho reached\n' \
  -xrnflow -model "$M" >out 2>err
[ "$rc" -eq 0 ] && grep -q reached err || fail "whole records under -xrnflow: status $rc: $(cat err)"
grep -E 'warning:|error:|Problems with' out err && fail "whole records under -xrnflow were told as failing"

# What the refused commands leave: no KPI file for a scenario not held, and no report listed from a
# file that is no report query (so applying reports finds none).
[ -e k.csv ] && fail "exportscenariokpis of a scenario not held wrote $(cat k.csv)"
# A script command that failed under -xrnflow ran nothing after it, in its script or the including one.
rm -f after-start.txt after-inner.sym
ui_status 'addscenario <scenarioName> s\naddscenariostartscript s start.mac\nrunscenario s\n' -xrnflow -model "$M" >out 2>err
[ -e after-inner.sym ] || [ -e after-start.txt ] && fail "the scripts went on after a command failed under -xrnflow"
[ -e profile.txt ] || [ -e lonely.txt ] && fail "a listing without a model wrote a file"
ui_status 'loadsmartgraph notreport.smt\napplysmartgraphs o.smart\n' -model "$M" >out 2>err
grep -q 'applysmartgraphs: no report is loaded' err || fail "a file that is no report query stayed listed: $(cat err)"
[ -e o.smart ] && fail "applysmartgraphs wrote $(cat o.smart) from a file that is no report query"

# The same commands on what the model holds run to the end of a -xrnflow batch without a word: an
# inner block's name opens its tree, a name already open is no failure, a listed language, a report
# query, a scenario's KPIs and the solver commands on a model.
ui_status 'unblocksets Mine "Raw Materials"\nreblocksets\nsetlanguage English\nloadsmartgraph '"$TAV_TESTDATA_DIR"'/reports/sup.smt\naddscenario <scenarioName> s\naddscenariosmart s sup\naddscenarioview s "Whole Network"\nexportscenariokpis k.csv s\ngenerate\nsetbaseline\nrestorebaseline\ndiscardbasis\nsolvereport\ndetailedreport\nlayout\nformatgraph\nmodelprofile n profile.txt\nshowlonelynodes lonely.txt\nunfix all\nupdatemodeldata <type> Supply <name> "Ore Mine" <newvalue> <max> 5\necho reached\n' \
  -xrnflow -model "$TAV_TESTDATA_DIR/example-tree.sym" >out 2>err
[ "$rc" -eq 0 ] && grep -q reached err || fail "commands on what the model holds under -xrnflow: status $rc: $(cat err)"
grep -E 'no model is loaded|not found|not supported|no report query|does not exist|error:|warning:' out err &&
  fail "commands on what the model holds were told as failing"
[ "$(head -c 9 k.csv)" = "Scenario," ] && grep -q '^s,' k.csv || fail "the scenario's KPIs: $(cat k.csv)"

# Without -xrnflow a scenario not held is told on the console as well, where the user typed its name.
ui_status 'selectscenario nosuch\n' -model "$M" >out 2>err
grep -q 'Failed to find scenario nosuch' err || fail "selectscenario of a scenario not held without a word: $(cat err)"

# A string length limit below 1 is refused and names still compare whole: a strategy not held is
# not found (at 0 every name equalled "No Risk", which was deleted).
ui_status 'setstringlength 0\ndeleteriskstrategy nosuch\nsymsave sl.sym\n' -model "$M" >out 2>err
grep -q 'Cannot delete strategy that does not exist "nosuch"' out err ||
  fail "deleteriskstrategy of a strategy not held after setstringlength 0: $(cat out err)"
grep -q '^addriskstrategy <riskStrategyName> "No Risk"' sl.sym || fail "setstringlength 0 lost the No Risk strategy"

# The scenario commands take their tags as their usage texts spell them, as the records spell them.
ui_status 'addscenario <scenarioName> s <runFromBaseLine> false <setAsBaseLine> false\nsetscenariodemandseries <scenarioName> s <demandseries> d\nsetscenariosafetystockseries <scenarioName> s <safetystockseries> "Safety 1"\nsymsave sc.sym\necho reached\n' \
  -xrnflow -model "$M" >out 2>err
[ "$rc" -eq 0 ] && grep -q reached err || fail "usage spellings of the scenario tags: status $rc: $(cat err)"
grep -q '^addscenario <scenarioName> "s" .*<runFromBaseline> "false" <setAsBaseline> "false"' sc.sym &&
  grep -q '^setscenariodemandseries <scenarioName> "s" <demandSeries> "d"' sc.sym &&
  grep -q '^setscenariosafetystockseries <scenarioName> "s" <safetystockSeries> "Safety Stock 1"' sc.sym ||
  fail "usage spellings of the scenario tags: $(grep -i scenario sc.sym)"

# The solver log cannot be opened where the program runs (not checked as root, who may write anywhere).
if [ "$(id -u)" != 0 ]; then
  mkdir ro && chmod a-w ro
  (cd ro && ui_status 'solverlog y\necho not-reached\n' -xrnflow -model "$M" >../out 2>../err)
  [ "$rc" -eq 1 ] && ! grep -q not-reached out err || fail "solverlog: the batch went on: $(cat err)"
  grep -q 'Cannot open solver log' err || fail "solverlog: no reason on the console: $(cat err)"
fi
echo "xrnflow_failures: ok"
