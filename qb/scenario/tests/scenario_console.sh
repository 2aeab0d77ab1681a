#!/usr/bin/env bash
# Scenarios and events through tav_ui: printing, duplicating and deleting from the console, the event
# and scenario lines of a saved model and their round trip, refused records, the KPI export and the
# solve series.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
FIX="$TAV_TESTDATA_DIR/scenario"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1
MODEL="$FIX/model.sym"

# A duplicate links its events in the source's order, not by name: two planned events writing the
# same field in the same periods end with the one linked last, in the copy as in the source.
cat >order.sym <<'END'
addperiod <name> "P1"
addperiod <name> "P2"
addperiod <name> "P3"
addcommodity <name> "C"
addnode <type> "Supply" <name> "S" <max> 100 <cost> 1
addnode <type> "Demand" <name> "D" <min> 80 <max> 80 <undercost> 1000
addattach <node> "S" <commodity> "C" <in> False
addattach <node> "D" <commodity> "C" <in> True
addarc <commodity> "C" <from> "S" <to> "D" <cost> 1
addevent <eventName> "Zed" <eventType> "Planned"
addeventmatch <eventName> "Zed" <matchChangeName> "z" <type> "Supply" <name> "S"
addeventchange <eventName> "Zed" <matchChangeName> "z" <type> "Supply" <max> "30"
addevent <eventName> "Alpha" <eventType> "Planned"
addeventmatch <eventName> "Alpha" <matchChangeName> "a" <type> "Supply" <name> "S"
addeventchange <eventName> "Alpha" <matchChangeName> "a" <type> "Supply" <max> "60"
addscenario <scenarioName> "Two" <runFromBaseline> "false"
addeventtoscenario <eventName> "Zed" <scenarioName> "Two"
addeventtoscenario <eventName> "Alpha" <scenarioName> "Two"
addeventperiodrangetoscenario <eventName> "Alpha" <scenarioName> "Two" <startPeriod> "P2" <endPeriod> "P3"
END
printf 'duplicatescenario Two\nprintscenarios\nsymsave %s\n' "$work/order2.sym" | ui -model order.sym >out 2>err
printf '\nScenario Name: Two\n\tEvent 1: Zed\n\tEvent 2: Alpha\n\n\nScenario Name: Copy of Two_1\n\tEvent 1: Zed\n\tEvent 2: Alpha\n\n' |
    diff - <(head -10 out) >&2 || fail "the copy's events"
grep -qxF 'addeventperiodrangetoscenario <eventName> "Alpha" <scenarioName> "Copy of Two_1" <startPeriod> "P2" <endPeriod> "P3"' order2.sym ||
    fail "the copy's range: $(grep 'Copy of Two_1' order2.sym)"
# A range kept for an event the source does not link is copied without linking the event.
printf '%s\n' 'addscenario <scenarioName> "One"' 'addeventtoscenario <eventName> "Zed" <scenarioName> "One"' \
    'addeventperiodrangetoscenario <eventName> "Alpha" <scenarioName> "One" <startPeriod> "P2" <endPeriod> "P2"' \
    'duplicatescenario One' "symsave $work/order3.sym" | ui -model order.sym >out 2>err
[ "$(grep -c '^addeventtoscenario .*<scenarioName> "Copy of One_1"' order3.sym)" -eq 1 ] ||
    fail "the copy links otherwise than its source: $(grep 'Copy of One_1' order3.sym)"
grep -qxF 'addeventtoscenario <eventName> "Zed" <scenarioName> "Copy of One_1"' order3.sym || fail "the copy lost Zed"
grep -qxF 'addeventperiodrangetoscenario <eventName> "Alpha" <scenarioName> "Copy of One_1" <startPeriod> "P2" <endPeriod> "P2"' order3.sym ||
    fail "the copy's unlinked range: $(grep 'Copy of One_1' order3.sym)"
supply_max() { grep '^addnode .*<name> "S" .*<period>' "$1" | grep -o '<max> [0-9]*' | cut -d' ' -f2 | tr '\n' ' '; }
for scenario in Two 'Copy of Two_1'; do
    printf 'runscenario "%s" y\nsymsave %s\n' "$scenario" "$work/ran.sym" | ui -model order2.sym >out 2>err
    grep -q 'Failed to run scenario' out && fail "$scenario: $(cat out)"
    [ "$(supply_max ran.sym)" = '30 60 60 ' ] || fail "$scenario ran with the supply maxima $(supply_max ran.sym)"
done

# printscenarios, then a duplicate.
printf 'printscenarios\nduplicatescenario Base\nprintscenarios\n' | ui -model "$MODEL" >out 2>err
printf '\nScenario Name: Base\n\tEvent 1: Strike\n\n' >expected
printf '\nScenario Name: Base\n\tEvent 1: Strike\n\n\nScenario Name: Copy of Base_1\n\tEvent 1: Strike\n\n' >>expected
diff expected out >&2 || fail "printscenarios"
grep -E "line [0-9]+ - (warning|error)" t.log && fail "the fixture loads with messages"

# The saved lines; a scenario with the baseline series writes no series line.
printf 'addscenario <scenarioName> Plain\naddscenario <scenarioName> %s\nsymsave %s\n' "'Say \"hi\"'" "$work/one.sym" |
    ui -model "$MODEL" >/dev/null 2>err
# A double quote in a name is written as an apostrophe, so the line reads back.
grep -q "^addscenario <scenarioName> \"Say 'hi'\" " one.sym || fail "quoted name: $(grep '^addscenario' one.sym)"
grep -qxF 'addevent <eventName> "Strike" <eventType> "Unplanned" <description> "a\\n\\nb"' one.sym ||
    fail "addevent line: $(grep addevent one.sym)"
# Events come before the scenarios; each event's lines in order: addevent, its queries, its imports.
lines=$(grep -E '^(addevent|addscenario|addKPIConfiguration)' one.sym | cut -d' ' -f1-3 | tr '\n' '|')
expected='addevent <eventName> "Promo"|addeventmatch <eventName> "Promo"|addeventchange <eventName> "Promo"|'
expected+='addevent <eventName> "Strike"|addeventmatch <eventName> "Strike"|addeventchange <eventName> "Strike"|'
expected+='addeventimport <eventName> "Strike"|addscenario <scenarioName> "Base"|'
expected+='addeventtoscenario <eventName> "Strike"|addeventperiodrangetoscenario <eventName> "Strike"|'
expected+='addscenariostartscript "Base" "start.scr"|addscenarioendscript "Base" "end.scr"|'
expected+='addscenariosolveres "Base" |addscenario <scenarioName> "Plain"|addscenario <scenarioName> "Say|'
expected+='addKPIConfiguration <scenarioIncludePenaltyCost> false|'
[ "$lines" = "$expected" ] || fail "line order: $lines"
grep -q '^addeventmatch <eventName> "Strike" <matchChangeName> "Fewer" <type> "Supply" .*<name> "S"' one.sym ||
    fail "match line: $(grep addeventmatch one.sym)"
grep -q '^addeventchange <eventName> "Strike" <matchChangeName> "Fewer" <type> "Supply" .*<max> "50"' one.sym ||
    fail "change line: $(grep addeventchange one.sym)"
grep -qxF 'addscenario <scenarioName> "Base" <description> "what if" <showInKpiView> "true" <runFromBaseline> "false" <setAsBaseline> "false" <red> "0" <green> "170" <blue> "255"' one.sym ||
    fail "addscenario: $(grep '^addscenario ' one.sym)"
grep -qxF 'addeventperiodrangetoscenario <eventName> "Strike" <scenarioName> "Base" <startPeriod> "P2" <endPeriod> "P3"' one.sym ||
    fail "range: $(grep addeventperiodrange one.sym)"
grep -qxF 'setscenariodemandseries <scenarioName> "Base" <demandSeries> "Demand 2"' one.sym || fail "demand series"
grep -qxF 'setscenariosafetystockseries <scenarioName> "Base" <safetystockSeries> "Safety Stock 2"' one.sym ||
    fail "safety series: $(grep safetystock one.sym)"
grep -q 'setscenario.*"Plain"' one.sym && fail "a baseline series was written"
grep -qxF 'addKPIConfiguration <scenarioIncludePenaltyCost> false <KPIChartType> 1 <KPICostsShown> 1021 <KPIPercentsShown> 15 ' one.sym ||
    fail "KPI settings: $(grep addKPIConfiguration one.sym)"
[ "$(grep '^addscenariosolveres' one.sym | wc -w)" -eq 28 ] || fail "solve results: $(grep addscenariosolveres one.sym)"

# Loaded back, the model saves byte for byte the same (events with their queries rebuilt).
printf 'symsave %s\n' "$work/two.sym" | ui -model "$work/one.sym" >/dev/null 2>err
diff <(stable_here one.sym) <(stable_here two.sym) >&2 || fail "the reloaded model saves differently"

# A description longer than a tag value's buffer (511 bytes) reads back whole, in a scenario and an
# event, from the model file and from the console's commands.
long=$(printf 'word%.0s ' {1..150})end
printf '%s\n' "addscenario <scenarioName> Told <description> \"$long\"" \
    "addevent <eventName> Told <eventType> Planned <description> \"$long\"" "symsave $work/told.sym" |
    ui -model "$MODEL" >/dev/null 2>err
printf 'symsave %s\n' "$work/told2.sym" | ui -model "$work/told.sym" >/dev/null 2>err
for keyword in addscenario addevent; do
    grep -qF "$keyword <${keyword#add}Name> \"Told\" " told.sym || fail "$keyword Told not saved: $(grep Told told.sym)"
    grep "^$keyword <${keyword#add}Name> \"Told\" " told2.sym | grep -qF "<description> \"$long\"" ||
        fail "$keyword Told's description reloads cut: $(grep "^$keyword .*Told" told2.sym | cut -c1-80)..."
done

# A query read without its change side is saved without one, and reloads so.
printf '%s\n' 'addevent <eventName> Solo <eventType> Planned' \
    'addeventmatch <eventName> Solo <matchChangeName> Only <type> Supply <name> S' "symsave $work/solo.sym" |
    ui -model "$MODEL" >/dev/null 2>err
grep -q '^addeventmatch <eventName> "Solo" <matchChangeName> "Only"' solo.sym || fail "match-only query: $(grep Solo solo.sym)"
grep -q '^addeventchange <eventName> "Solo"' solo.sym && fail "a change line for a match-only query"
printf 'symsave %s\n' "$work/solo2.sym" | ui -model "$work/solo.sym" >/dev/null 2>err
diff <(stable_here solo.sym) <(stable_here solo2.sym) >&2 || fail "the match-only query reloads otherwise"

# A change of another type than its match is refused; the match stays.
printf '%s\n' 'addeventchange <eventName> Solo <matchChangeName> Only <type> Demand <max> 3' "symsave $work/solo3.sym" |
    ui -model "$work/solo.sym" >/dev/null 2>err
grep -q 'Invalid node or arc type' t.log || fail "a change of another type: $(tail -3 t.log)"
grep -q '^addeventchange <eventName> "Solo"' solo3.sym && fail "a change of another type was kept"
grep -q '^addeventmatch <eventName> "Solo" <matchChangeName> "Only" <type> "Supply"' solo3.sym || fail "the match after a refused change"

# deleteevent unlinks the event from its scenario.
printf 'deleteevent <eventName> Strike\nprintscenarios\ndeleteevent <eventName> Strike\n' |
    ui -model "$MODEL" >out 2>err
printf '\nScenario Name: Base\n\n' | diff - <(head -3 out) >&2 || fail "after deleteevent: $(cat out)"
grep -q 'Problems with deleteevent with event Strike' err || fail "second deleteevent: $(cat err)"
# A range set for an event that the scenario does not link goes with the event: the saved model
# then reads back whole.
printf '%s\n' 'addeventperiodrangetoscenario <eventName> "Promo" <scenarioName> "Base" <startPeriod> "P2" <endPeriod> "P3"' \
    "symsave $work/kept.sym" 'deleteevent <eventName> Promo' "symsave $work/gone.sym" | ui -model "$MODEL" >out 2>err
grep -q 'addeventperiodrangetoscenario <eventName> "Promo" <scenarioName> "Base"' kept.sym || fail "the range was not set"
grep -q '"Promo"' gone.sym && fail "the deleted event is still saved: $(grep '"Promo"' gone.sym)"
: >t.log
printf 'symsave %s\n' "$work/gone2.sym" | ui -model gone.sym >out 2>err
grep -q 'Reading stopped' t.log && fail "the model saved after deleteevent stops loading: $(grep ' - ' t.log)"
diff <(stable_here gone.sym) <(stable_here gone2.sym) >&2 || fail "the model saved after deleteevent reloads otherwise"
# Those lines are console lines: a redirection keeps them, and the log has them.
printf '%s\n' "> $work/problems.txt" 'deletescenario Nope' 'duplicatescenario Nope' 'addscenarioview Nope v' '> stderr' |
    ui -model "$MODEL" >/dev/null 2>err
for line in 'Failed to delete scenario Nope' 'Failed to duplicate scenario Nope' 'Problems with addscenarioview with scenario Nope view v'; do
    grep -q "$line" problems.txt || fail "\"$line\" not in the redirection: $(cat problems.txt)"
    grep -q "$line" err && fail "\"$line\" left the redirection: $(cat err)"
    grep -q "$line" t.log || fail "\"$line\" not logged: $(tail -5 t.log)"
done

# KPI export: the 15 column names, the Base row with percentages without "%" (nor its blank); a scenario left out
# of the KPIs gives the header only; a file that cannot be written is reported.
header='Scenario,Revenue,Margin,Total Cost,Transportation Cost,Manufacturing Cost,Supply Cost,Inventory Cost,Other Costs,Fixed Costs,Startup/Shutdown Costs,Margin %,Demand Fill %,Labor Utilization %,Machine Utilization %'
printf 'exportscenariokpis %s Base\naddscenario <scenarioName> Hidden <showInKpiView> false\nexportscenariokpis %s Hidden\nexportscenariokpis %s\n' \
    "$work/k.csv" "$work/h.csv" "$work/no/such/dir/k.csv" | ui -model "$MODEL" >out 2>err
printf '%s\n%s\n' "$header" 'Base,1000.0000,500.0000,500.0000,300.0000,200.0000,0.0000,0.0000,0.0000,0.0000,0.0000,50.0000,100.0000,0.0000,0.0000' |
    diff - k.csv >&2 || fail "KPI export"
printf '%s\n' "$header" | diff - h.csv >&2 || fail "export of a scenario left out of the KPIs"
grep -q "Cannot write scenario KPIs to \"$work/no/such/dir/k.csv\"" err || fail "unwritable export: $(cat err)"
grep -q "exportscenariokpis: could not write \"$work/no/such/dir/k.csv\": No such file or directory" err ||
  fail "unwritable export without its reason: $(cat err)"
ui_status "exportscenariokpis $work/no/such/dir/k.csv\necho not-reached\n" -xrnflow -model "$MODEL" >out 2>err
[ "$rc" -ne 0 ] || fail "-xrnflow: unwritable KPI export ended with status 0"
# A name with a comma or a double quote is written as a quoted field, so its row keeps fifteen fields.
printf '%s\n' 'addscenario <scenarioName> "Strike, long"' "addscenario <scenarioName> 'Say \"hi\"'" \
    "exportscenariokpis $work/q.csv" | ui -model "$MODEL" >out 2>err
grep -qxF '"Strike, long",0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000' q.csv ||
    fail "a name with a comma: $(grep long q.csv)"
grep -q '^"Say ""hi""",' q.csv || fail "a name with double quotes: $(grep hi q.csv)"
grep -q '^Base,' q.csv || fail "a plain name is quoted: $(grep Base q.csv)"

# The series commands take the tag as help spells it, in any case; without the tag (or the name)
# the command fails aloud and changes nothing.
printf '%s\n' 'addscenario <scenarioName> "Sx"' \
    'setscenariodemandseries <scenarioName> "Sx" <demandseries> "Demand 2"' \
    'setscenariosafetystockseries <scenarioName> "Sx" <safetystockseries> "Safety Stock 2"' \
    'addscenario <scenarioName> "Sy"' \
    'setscenariodemandseries <scenarioName> "Sy" <demandSerie> "Demand 2"' \
    'setscenariosafetystockseries <scenarioName> "Sy" <series> "Safety Stock 2"' \
    'setscenariodemandseries <scenario> "Sy" <demandSeries> "Demand 2"' \
    "symsave $work/series.sym" | ui -model "$MODEL" >out 2>err
grep -qxF 'setscenariodemandseries <scenarioName> "Sx" <demandSeries> "Demand 2"' series.sym ||
    fail "help spelling of <demandSeries>: $(grep Sx series.sym)"
grep -qxF 'setscenariosafetystockseries <scenarioName> "Sx" <safetystockSeries> "Safety Stock 2"' series.sym ||
    fail "help spelling of <safetystockSeries>: $(grep Sx series.sym)"
grep -q 'setscenario.*"Sy"' series.sym && fail "a series without its tag was set"
# (the message names the command's second word: "Sy" also when its tag is misspelt)
[ "$(grep -c 'Problems with addscenariodemadnseries with name Sy' err)" = 2 ] || fail "missing tags: $(cat err)"
grep -q 'Problems with addscenariosafetystockseries with name Sy' err || fail "missing safety tag: $(cat err)"
grep -q 'warning: <scenarioName> must be specified.' t.log || fail "the missing name is not named in the log"
grep -q 'warning: <demandSeries> must be specified.' t.log || fail "the missing tag is not named in the log"

# Refused records: too few solve results, results of a scenario the file does not hold and a short KPI
# configuration line warn and are left out, and the rest of the file is read; an event query of an
# unknown event stops the reading with the reader's own line only.
: >t.log
{
    printf 'addscenario <scenarioName> "Base"\naddscenariosolveres "Base" 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19\n'
    printf 'addscenariosolveres "Gone" 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 "x" true 0 0\n'
    printf 'addKPIConfiguration <KPICostsShown> 5\n'
    printf 'addscenario <scenarioName> "After"\naddKPIConfiguration <KPICostsShown> 6 <KPIPercentsShown> 3\n'
} >short.sym
printf 'symsave %s\n' "$work/short2.sym" | ui -model "$work/short.sym" >/dev/null 2>&1 || true
grep -q 'line 2 - warning: Scenario Base is missing solve results values\.' t.log || fail "short results: $(cat t.log)"
grep -q 'line 3 - warning: Scenario Gone does not exist; its solve results are ignored\.' t.log ||
    fail "results of no scenario: $(cat t.log)"
grep -q 'line 4 - warning: The KPI configuration needs two tags with their values; the line is ignored\.' t.log ||
    fail "short KPI configuration: $(cat t.log)"
grep -q 'Reading stopped' t.log && fail "a refused record stopped the load: $(grep 'Reading stopped' t.log)"
grep -q '^addscenario <scenarioName> "After"' short2.sym || fail "the lines after the refused ones were not read"
grep -q '^addKPIConfiguration .*<KPICostsShown> 6 <KPIPercentsShown> 3 $' short2.sym ||
    fail "KPI configuration after the refused lines: $(grep addKPIConfiguration short2.sym)"
: >t.log
printf 'addeventmatch <eventName> "Nope" <matchChangeName> "Q" <type> "Supply" <name> "S"\n' >unknown.sym
printf '' | ui -model "$work/unknown.sym" >/dev/null 2>&1 || true
[ "$(grep -oE 'line [0-9]+ - (warning|error): .*' t.log | sort -u | wc -l)" -eq 1 ] ||
    fail "unknown event: $(grep ' - ' t.log)"
grep -q 'line 1 - error: Reading stopped at command addeventmatch\.' t.log || fail "unknown event: $(cat t.log)"
# A tag an event query's record does not read (a mistyped criterion or value) is told; the line's
# other fields and the rest of the file are read.
: >t.log
cp "$MODEL" typo.sym
cat >>typo.sym <<'END'
addevent <eventName> "Typo" <eventType> "Planned"
addeventmatch <eventName> "Typo" <matchChangeName> "T" <type> "Supply" <nmae> "S" <min> "2"
addeventchange <eventName> "Typo" <matchChangeName> "T" <type> "Supply" <mxa> "0" <cost> "7"
addscenario <scenarioName> "After"
END
printf 'symsave %s\n' "$work/typo2.sym" | ui -model "$work/typo.sym" >/dev/null 2>&1
lines=$(wc -l <"$MODEL")
printf 'line %d - warning: Tag <<nmae>> is not recognized.\nline %d - warning: Tag <<mxa>> is not recognized.\n' \
    $((lines + 2)) $((lines + 3)) | diff - <(grep -oE 'line [0-9]+ - (warning|error): .*' t.log | sort -u) >&2 ||
    fail "mistyped query tags: $(grep ' - ' t.log)"
grep -q '^addeventmatch <eventName> "Typo" <matchChangeName> "T" <type> "Supply" .*<min> "2"' typo2.sym ||
    fail "the match beside the mistyped tag: $(grep Typo typo2.sym)"
grep -q '^addeventchange <eventName> "Typo" <matchChangeName> "T" <type> "Supply" .*<cost> "7"' typo2.sym ||
    fail "the change beside the mistyped tag: $(grep Typo typo2.sym)"
grep -q '^addscenario <scenarioName> "After"' typo2.sym || fail "the lines after the mistyped tags were not read"

# The solve series: "generate" bounds demand by the root's "Demand 2"; a plain solve plans with the
# baseline and says so in the root.
cp "$MODEL" series.sym
echo 'addroot <demandSeries> "Demand 2"' >>series.sym
printf 'generate\ncplexdump %s lp\nsolve\nsymsave %s\n' "$work/g.lp" "$work/solved.sym" |
    ui -model "$work/series.sym" >/dev/null 2>err
grep -qE '^ *25 <= x[0-9]+ <= 25$' g.lp || fail "Demand 2 bound: $(cat g.lp)"
grep -qxF 'addroot <demandSeries> "Baseline" <safetyStockSeries> "Baseline" <solvedScenario> ""' solved.sym ||
    fail "solve series: $(grep demandSeries solved.sym)"
grep -q '^addarc .*<flow> 40' solved.sym || fail "the plain solve did not plan the baseline demand"
# A console started without a model file: the scenario and event records work on a new, empty
# model, as the other records do, and its save holds them.
: >err
printf '%s\n' 'addscenario <scenarioName> "Fresh"' 'addevent <eventName> "Late" <eventType> "Unplanned"' \
    'addeventtoscenario <eventName> "Late" <scenarioName> "Fresh"' \
    'setscenariodemandseries <scenarioName> "Fresh" <demandSeries> "Demand 1"' "symsave $work/fresh.sym" | ui >out 2>err
grep -q 'Problems with' out err && fail "records without a model file: $(cat out err)"
for line in 'addscenario <scenarioName> "Fresh"' 'addevent <eventName> "Late" <eventType> "Unplanned"' \
    'addeventtoscenario <eventName> "Late" <scenarioName> "Fresh"' \
    'setscenariodemandseries <scenarioName> "Fresh" <demandSeries> "Demand 1"'; do
    grep -qF "$line" fresh.sym || fail "the new model's save lacks: $line"
done
# A tag a scenario, event, KPI, alert or report group line does not read sets nothing: the line says
# so in the load messages, the rest of the line and of the file loads, as for the network records.
{
  grep -v -e '^addKPIConfiguration' -e '^addalertconfiguration' "$MODEL"
  cat <<'END'
addscenario <scenarioName> "Told" <descriptoin> "x"
addevent <eventName> "Told" <eventType> "Planned" <evnetDate> 1
addeventimport <eventName> "Told" <importName> "told.imp" <improtName> 2
addeventtoscenario <eventName> "Told" <scenarioName> "Told" <tag3> 3
addeventperiodrangetoscenario <eventName> "Told" <scenarioName> "Told" <startPeriod> "P2" <endPeriod> "P3" <tag4> 4
setscenariodemandseries <scenarioName> "Told" <demandSeries> "Demand 2" <tag5> 5
setscenariosafetystockseries <scenarioName> "Told" <safetystockSeries> "Safety 2" <tag6> 6
addKPIConfiguration <scenarioIncludePenaltyCost> false <KPIChartType> 1 <KPICostsShown> 1021 <KPIPercentsShown> 15 <tag7> 7
addalertconfiguration <alertcategoryname> "Demand" <toleranceabsolute> 0 <tolerancepercent> 0 <numberofperiods> 0 <useabsolute> True <tag8> 8
addreportgroup <group> "Told" <groupdesc> "d" <tag9> 9
addreporttogroup <reportname> "told.smt" <displayName> "told" <group> "Told" <active> "true" <tag10> 10
addcommodity <name> "After"
END
} >told.sym
first=$(($(grep -v -c -e '^addKPIConfiguration' -e '^addalertconfiguration' "$MODEL") + 1))
rm -f t.log
printf 'symsave %s\n' "$work/told2.sym" | ui -model told.sym >/dev/null 2>err
n=$first
for tag in descriptoin evnetDate improtName tag3 tag4 tag5 tag6 tag7 tag8 tag9 tag10; do
  grep -qF "line $n - warning: Tag <<$tag>> is not recognized." t.log || fail "line $n gave no word on <$tag>: $(grep -F 'line ' t.log)"
  n=$((n + 1))
done
grep -q '^addcommodity <name> "After"' told2.sym || fail "the lines after the mistyped tags were not loaded"
grep -q '^addeventperiodrangetoscenario <eventName> "Told" <scenarioName> "Told" <startPeriod> "P2"' told2.sym ||
  fail "a line with a mistyped tag lost what it gave: $(grep Told told2.sym)"
# Saved, the lines load back without a word.
rm -f t.log
printf 'symsave %s\n' "$work/told3.sym" | ui -model told2.sym >/dev/null 2>err
grep -F 'is not recognized' t.log && fail "the saved lines load with a word on their tags"
# At the console the command checks its tags and the record does too: each is told once.
printf 'addscenario <scenarioName> s <bogus> x\naddevent <eventName> e <eventType> Planned <colour> red\n' |
  ui -model "$MODEL" >out 2>err
[ "$(grep -c 'is not recognized' err)" = 2 ] || fail "the console's tags told other than once each: $(cat err)"
echo "scenario_console: ok"
