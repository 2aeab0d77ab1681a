#!/usr/bin/env bash
# Report queries through tav_ui: loading, unloading and saving report queries with their groups, the
# solution file of a run against its golden copy (read back by smartstrip), field overrides and an
# unknown one, the CSV export, a restricted set that does not exist, and the pattern keywords read
# outside Report mode.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1
cp "$TAV_TESTDATA_DIR"/reports/*.sym "$TAV_TESTDATA_DIR"/reports/*.smt .
mkdir out

# Load, save: the report line; an unknown report; a restricted set that does not exist.
printf 'loadsmartgraph r1\nsymsave %s\nunloadsmartgraph r9.smt\napplysmartgraphs out.smart Missing\n' "$work/out.sym" |
    ui -model model.sym >o 2>e
cp sup.smt r1.smt
grep -qx "addreporttogroup <reportname> \"$work/r1.smt\" <displayName> \"r1\" <group> \"Reports\" <active> \"true\"" out.sym ||
    fail "report line: $(grep addreport out.sym)"
grep -q "\"$work/r9.smt\" not currently loaded\." e || fail "unload: $(cat e)"
grep -q 'Cannot find restricted set "Missing"\.' e || fail "restricted set: $(cat e)"
[ ! -e out.smart ] || fail "a run with a missing set wrote the solution file"

# Groups and reports round-trip through the model file; a 257-character group name is cut to 255.
long=$(printf 'g%.0s' $(seq 1 257))
cat model.sym >groups.sym
cat >>groups.sym <<SYM
addreportgroup <group> "Plans" <groupdesc> "Weekly plans"
addreporttogroup <reportname> "$work/sup.smt" <displayName> "Supplies" <group> "Plans" <active> "false"
addreporttogroup <reportname> "$work/path.smt" <displayName> "path" <group> "Lanes" <active> "true"
addreportgroup <group> "$long"
SYM
printf 'symsave %s\n' "$work/g1.sym" | ui -model groups.sym >o 2>e
printf 'symsave %s\n' "$work/g2.sym" | ui -model g1.sym >o2 2>e2
grep -q 'Group name exceeds 256 characters. It will be truncated.' t.log || fail "long group name not told"
grep -q "^addreportgroup <group> \"$(printf 'g%.0s' $(seq 1 255))\" " g1.sym || fail "long group not cut to 255"
grep -q '^addreportgroup <group> "Plans" <groupdesc> "Weekly plans"$' g1.sym || fail "group line: $(grep addreport g1.sym)"
grep -q '^addreportgroup <group> "Lanes" <groupdesc> "Undefined_Group"$' g1.sym || fail "implied group: $(grep addreport g1.sym)"
grep -q "^addreporttogroup <reportname> \"$work/sup.smt\" <displayName> \"Supplies\" <group> \"Plans\" <active> \"false\"$" g1.sym ||
    fail "report in group: $(grep addreport g1.sym)"
diff <(grep '^addreport' g1.sym) <(grep '^addreport' g2.sym) >/dev/null || fail "report lines changed on reload"
# A display name with a dot in it (the report file "plan.v2.smt") is the same after a reload.
cp sup.smt plan.v2.smt
printf 'loadsmartgraph plan.v2.smt\nsymsave %s\n' "$work/dot1.sym" | ui -model model.sym >o 2>e
printf 'symsave %s\n' "$work/dot2.sym" | ui -model dot1.sym >o2 2>e2
for f in dot1.sym dot2.sym; do
    grep -qxF "addreporttogroup <reportname> \"$work/plan.v2.smt\" <displayName> \"plan.v2\" <group> \"Reports\" <active> \"true\"" "$f" ||
        fail "dotted display name in $f: $(grep addreport "$f")"
done

# A double quote inside a group name, a report path or a display name is saved as a single quote, so
# that the reload keeps the whole value; the description keeps it between apostrophes.
cat model.sym >quotes.sym
cat >>quotes.sym <<SYM
addreportgroup <group> 'R"G' <groupdesc> 'd"d'
addreporttogroup <reportname> '$work/a"b.smt' <displayName> 'X"Y' <group> 'R"G' <active> "true"
SYM
printf 'symsave %s\n' "$work/q1.sym" | ui -model quotes.sym >o 2>e
printf 'symsave %s\n' "$work/q2.sym" | ui -model q1.sym >o2 2>e2
for f in q1.sym q2.sym; do
    grep -qxF "addreportgroup <group> \"R'G\" <groupdesc> 'd\"d'" "$f" || fail "quoted group in $f: $(grep addreport "$f")"
    grep -qxF "addreporttogroup <reportname> \"$work/a'b.smt\" <displayName> \"X'Y\" <group> \"R'G\" <active> \"true\"" "$f" ||
        fail "quoted report in $f: $(grep addreport "$f")"
done

# A string length limit of 0 or below cuts no group name, and the load goes on past the group line.
cat model.sym >limits.sym
printf 'addreportgroup <group> "Plans" <groupdesc> "Weekly"\naddcommodity <name> "AfterTheGroup"\n' >>limits.sym
for n in 0 -1; do
  printf 'setstringlength %s\nsymloadfile limits.sym\nsymsave %s\n' "$n" "$work/limit$n.sym" | ui >o 2>e
  grep -q '^addreportgroup <group> "Plans" <groupdesc> "Weekly"$' "limit$n.sym" || fail "limit $n: group: $(cat e)"
  grep -q '^addcommodity <name> "AfterTheGroup"' "limit$n.sym" || fail "limit $n: the load stopped: $(cat e)"
done

# Without a model, a loaded report's pattern is not taken for the model: a run matches nothing, a
# save writes no node of the pattern, and a solve has nothing to solve.
printf 'loadsmartgraph sup\napplysmartgraphs out/nomodel.smart\nsymsave %s\nsolve\nsymsave %s\n' "$work/nomodel.sym" "$work/nomodel2.sym" |
    ui >o 2>e
grep -q '###' out/nomodel.smart && fail "a run without a model matched the pattern: $(cat out/nomodel.smart)"
grep -q '^# End of output for smart graph: .*sup.smt$' out/nomodel.smart || fail "run without a model: $(cat out/nomodel.smart)"
! grep -q '^addnode\|^addlabeltonode' nomodel.sym nomodel2.sym || fail "the pattern was saved as the model: $(grep '^add' nomodel2.sym)"

# A run into a new folder: the golden block, which smartstrip reads.
printf 'loadsmartgraph sup\napplysmartgraphs out/t.smart\n' | ui -model model.sym >o 2>e
sed "s|$work|WORK|g" out/t.smart >t.norm
diff "$TAV_TESTDATA_DIR/reports/sup_expected.smart" t.norm || fail "solution file differs from its golden copy"
# (The sanitizer tree builds the engine only, without the tools.)
if [ -x "$bin/smartstrip" ]; then
    "$bin/smartstrip" -separator semicolon <out/t.smart >strip.out || fail "smartstrip refused the solution file"
    [ "$(sed -n 1p strip.out)" = "150.0000000000;S1" ] || fail "smartstrip: $(cat strip.out)"
    [ "$(wc -l <strip.out)" -eq 6 ] || fail "smartstrip rows: $(cat strip.out)"
fi

# The restriction lines go to the console output (here redirected to a file) and the log, never as
# user messages: a set that exists, then one that does not.
: >t.log
printf 'loadsmartgraph sup\n> cons.txt\napplysmartgraphs out/east.smart East\napplysmartgraphs out/none.smart Missing\n> stderr\n' |
    ui -model model.sym >o 2>e
for line in 'Match is restricted to set "East".' 'Cannot find restricted set "Missing".'; do
    grep -qxF "$line" cons.txt || fail "not on the console output: $line: $(cat cons.txt)"
    grep -qF "> $line" t.log || fail "not logged: $line"
    ! grep -qF "$line" e || fail "shown as a user message: $line"
done
[ -e out/east.smart ] && [ ! -e out/none.smart ] || fail "restricted runs: $(ls out)"

# Overrides: the location column; an unknown override stops its report query only.
printf 'loadsmartgraph bad\nloadsmartgraph loc\napplysmartgraphs ov.smart\n' | ui -model model.sym >o 2>e
grep -q 'Error in report query ".*bad.smt"\.' t.log || fail "no override error"
grep -q 'Unknown field override "foo"' t.log || fail "no unknown override text"
awk '/Start of output.*bad.smt/,/End of output.*bad.smt/' ov.smart | grep -q '###' && fail "bad query wrote tuples"
awk '/Start of output.*loc.smt/,/End of output.*loc.smt/' ov.smart | grep -q "^East	S3	###" ||
    fail "location column: $(cat ov.smart)"

# A CSV export stopped by an override error is not made: a former file stays as it was, and the
# command fails with the error, which ends a -xrnflow batch.
echo former >out/bad.csv
ui_status 'loadsmartgraph bad.smt\nexportsmartgraph bad.smt out/bad.csv\necho reached\n' -xrnflow -model model.sym >o 2>e
[ "$(cat out/bad.csv)" = former ] || fail "an export stopped by an error replaced the former file: $(cat out/bad.csv)"
grep -q 'exportsmartgraph: could not write ".*out/bad.csv": Error in report query ".*bad.smt"\. Unknown field override "foo"' o e ||
    fail "export stopped by an error: $(cat o e)"
[ "$rc" -ne 0 ] && ! grep -q reached o e || fail "-xrnflow went on after an export stopped by an error ($rc)"
# The same for the XML export; a later report's export of the run is made again.
echo former >out/bad.xml
ui_status 'loadsmartgraph bad.smt\nloadsmartgraph sup.smt\nexportsmartgraphxml bad.smt out/bad.xml\necho reached\n' -xrnflow -model model.sym >o 2>e
[ "$(cat out/bad.xml)" = former ] || fail "an XML export stopped by an error replaced the former file: $(cat out/bad.xml)"
grep -q 'exportsmartgraphxml: could not write ".*out/bad.xml": Error in report query ".*bad.smt"\. Unknown field override "foo"' o e ||
    fail "XML export stopped by an error: $(cat o e)"
[ "$rc" -ne 0 ] && ! grep -q reached o e || fail "-xrnflow went on after an XML export stopped by an error ($rc)"
printf 'loadsmartgraph bad.smt\nloadsmartgraph sup.smt\nexportsmartgraphxml bad.smt out/bad.xml\nexportsmartgraphxml sup.smt out/sup.xml\n' |
    ui -model model.sym >o 2>e
[ "$(grep -c '<tuple>' out/sup.xml)" -eq 6 ] || fail "the export after a stopped one: $(cat out/sup.xml)"

# The CSV export of a loaded report query.
printf 'loadsmartgraph sup.smt\nexportsmartgraph sup.smt out/s.csv\n' | ui -model model.sym >o 2>e
printf '"Max","Supplier"\n"150.0000000000","S1"\n"50.0000000000","S1"\n"200.0000000000","S2"\n"200.0000000000","S2"\n"50.0000000000","S3"\n"50.0000000000","S3"\n' >want.csv
diff want.csv out/s.csv || fail "CSV export"

# A unit of measure that no object knows gives its warning once, with the report that asked for
# it: neither the CSV export nor a later run of a report without units repeats it.
cp sup.smt zz.smt
printf 'addnodeextension <node> "S" <tagExt> "ov(uom:zz)" <labelExt> "U"\n' >>zz.smt
: >t.log
printf 'loadsmartgraph zz.smt\nexportsmartgraph zz.smt out/zz.csv\nunloadsmartgraph zz.smt\nloadsmartgraph sup.smt\napplysmartgraphs out/nozz.smart\n' |
    ui -model model.sym >o 2>e
grep -qx '"undefined","S1","zz"' out/zz.csv || fail "unit zz in the export: $(cat out/zz.csv)"
! grep -q 'Unit of measure zz is not defined' t.log || fail "unit warning of the export shown with another report: $(grep -B2 -A1 'Unit of measure' t.log)"
: >t.log
printf 'loadsmartgraph zz.smt\nloadsmartgraph sup.smt\napplysmartgraphs out/zz.smart\napplysmartgraphs out/zz2.smart\n' | ui -model model.sym >o 2>e
[ "$(grep -c 'Warning: Unit of measure zz is not defined' t.log)" -eq 2 ] || fail "unit warnings of two runs: $(grep 'Unit of measure' t.log)"

# A report query with an empty pattern exports an empty file; one that cannot be made is told with
# the system's reason.
printf 'loadsmartgraph empty.smt\nexportsmartgraph empty.smt out/e.csv\nexportsmartgraph empty.smt none/e.csv\n' |
    ui -model model.sym >o 2>e
[ -e out/e.csv ] && [ ! -s out/e.csv ] || fail "empty export: $(ls -l out)"
grep -q 'exportsmartgraph: could not write ".*none/e.csv": No such file or directory' o e ||
    fail "empty export into a missing folder: $(cat o e)"
# An export that matches nothing (an empty pattern, a pattern no object fits) is a valid result: a
# -xrnflow batch goes on after it, as after its XML export.
printf 'addperiod <name> "P1"\naddnode <type> "Demand" <name> "D" <max> 10\n' >nosupply.sym
ui_status 'loadsmartgraph empty.smt\nloadsmartgraph sup.smt\nexportsmartgraph empty.smt out/xe.csv\nexportsmartgraph sup.smt out/xs.csv\nexportsmartgraphxml sup.smt out/xs.xml\necho reached\n' \
    -xrnflow -model nosupply.sym >o 2>e
[ "$rc" -eq 0 ] && grep -q reached o e || fail "-xrnflow: an export matching nothing ended the batch ($rc): $(cat o e)"
for f in out/xe.csv out/xs.csv; do [ -e "$f" ] && [ ! -s "$f" ] || fail "export matching nothing: $(ls -l out)"; done
[ -s out/xs.xml ] || fail "XML export matching nothing: $(ls -l out)"
# A run whose reports have no pattern writes its solution file anew, empty: a former file never
# passes for its output. Where it cannot write, it fails with the reason.
echo 'the former solution' >out/np.smart
ui_status 'loadsmartgraph empty.smt\napplysmartgraphs out/np.smart\napplysmartgraphs out/np.smart East\necho reached\n' \
    -xrnflow -model model.sym >o 2>e
[ "$rc" -eq 0 ] && grep -q reached o e || fail "-xrnflow: a run without a pattern ended the batch ($rc): $(cat o e)"
[ -e out/np.smart ] && [ ! -s out/np.smart ] || fail "a run without a pattern left: $(cat out/np.smart)"
ui_status 'loadsmartgraph empty.smt\napplysmartgraphs none/np.smart\necho not-reached\n' -xrnflow -model model.sym >o 2>e
[ "$rc" -eq 1 ] && ! grep -q not-reached o e || fail "a run without a pattern into a missing folder went on ($rc)"
grep -q '"none/np.smart".*No such file or directory\|none/np.smart.*No such file or directory' o e || fail "no reason: $(cat o e)"

# Numbers carry the model's decimal places: a small value keeps its digits, a precision of 2 gives 2.
sed 's/^\(addnode <type> "Supply" <name> "S3".*<max>\) 50/\1 0.0000001/' model.sym >small.sym
printf 'loadsmartgraph sup.smt\nexportsmartgraph sup.smt out/small.csv\n' | ui -model small.sym >o 2>e
grep -qx '"0.0000001000","S3"' out/small.csv || fail "small value: $(cat out/small.csv)"
(cat model.sym; echo 'addroot <precision> 2') >p2.sym
printf 'loadsmartgraph sup.smt\nexportsmartgraph sup.smt out/p2.csv\n' | ui -model p2.sym >o 2>e
grep -qx '"150.00","S1"' out/p2.csv || fail "precision 2: $(cat out/p2.csv)"

# Reports show commodity names only, whatever the model's commodity display: in the CSV export and
# in the solution file of a run.
cat >desc.sym <<'SYM'
addperiod <name> "P1"
addcommodity <name> "Steel" <commodityId> "ST" <description> "Raw steel"
addnode <type> "Supply" <name> "S" <max> 10
addnode <type> "Demand" <name> "D" <max> 10 <min> 5
addattach <node> "S" <commodity> "Steel" <commodityId> "ST" <in> False
addattach <node> "D" <commodity> "Steel" <commodityId> "ST" <in> True
addarc <commodity> "Steel" <commodityId> "ST" <from> "S" <to> "D" <name> "a"
addroot <commoditydisplay> nameAndDescription
SYM
printf 'loadsmartgraph arccommodity.smt
exportsmartgraph arccommodity.smt out/desc.csv
applysmartgraphs out/desc.smart
' |
    ui -model desc.sym >o 2>e
grep -qx '"a","Steel"' out/desc.csv || fail "commodity in the CSV export: $(cat out/desc.csv)"
grep -q 'Raw steel' out/desc.smart && fail "commodity in the solution file: $(cat out/desc.smart)"
grep -q 'Steel' out/desc.smart || fail "no commodity in the solution file: $(cat out/desc.smart)"

# A supply inside a closed block feeding a storage outside it: the pattern started at the supply
# finds the arc across the border, and its outflow counts it.
cat >blocked.sym <<'SYM'
addperiod <name> "P1"
addcommodity <name> "Steel"
addnode <type> "Supply" <name> "Sup" <x> 10 <y> 20 <max> 100 <cost> 1
addnode <type> "Storage" <name> "Sto" <x> 200 <y> 20 <storagemax> 100
addnode <type> "Demand" <name> "Dem" <x> 400 <y> 30 <max> 60 <cost> -50
addattach <node> "Sup" <commodity> "Steel" <in> False
addattach <node> "Sto" <commodity> "Steel" <in> True
addattach <node> "Sto" <commodity> "Steel" <in> False
addattach <node> "Dem" <commodity> "Steel" <in> True
addarc <commodity> "Steel" <from> "Sup" <to> "Sto" <name> "a1"
addarc <commodity> "Steel" <from> "Sto" <to> "Dem" <name> "a2"
addnodetoset "B" "Sup"
blockset "B"
addnode <type> "Block" <name> "B" <x> 300 <y> 300
SYM
cat >tostorage.smt <<'SMT'
addperiod <name> "P1"
addcommodity <name> "Steel"
addnode <type> "Supply" <name> "S" <x> 10 <y> 10
addnode <type> "Storage" <name> "T" <x> 200 <y> 10
addattach <node> "S" <commodity> "Steel" <in> False
addattach <node> "T" <commodity> "Steel" <in> True
addarc <commodity> "Steel" <from> "S" <to> "T" <name> "a"
addlabeltonode <node> "S" <name> "From"
addlabeltonode <node> "T" <name> "To"
addlabeltoarc <arc> "a" <flow> "Flow"
addnodeextension <node> "S" <tagExt> "ov(outflow)" <labelExt> "Out"
SMT
printf 'loadsmartgraph tostorage.smt\nsolve\napplysmartgraphs out/blocked.smart\n' | ui -model blocked.sym >o 2>e
grep -q $'^60.0000000000\tSup\t60.000000\tSto\t###' out/blocked.smart ||
    fail "supply inside a block: $(cat out/blocked.smart)"

# An extension text with blanks around its word or its argument is the same column as without them.
for ext in 'ov(type)' 'ov (type)' ' ov(type)' 'ov( type )'; do
    printf 'addperiod <name> "P1"\naddnode <type> "Supply" <name> "S" <x> 10 <y> 10\naddlabeltonode <node> "S" <name> "N"\naddnodeextension <node> "S" <tagExt> "%s" <labelExt> "K"\n' "$ext" >ext.smt
    : >t.log
    printf 'loadsmartgraph ext.smt\napplysmartgraphs out/ext.smart\n' | ui -model model.sym >o 2>e
    grep -q '^FieldNames:K' out/ext.smart || fail "extension \"$ext\": $(grep FieldNames out/ext.smart) $(grep -A1 'Error in report' t.log)"
done

# The pattern keywords read in Flow mode: one warning each, nothing else.
cat model.sym >flow.sym
cat >>flow.sym <<'SYM'
addmatchtonode <node> "S2" <name> "S*"
addlabeltonode <node> "S2" <name> "N"
addmatchtoarc <arc> "s2d1" <max> ">1"
addlabeltoarc <arc> "s2d1" <max> "M"
addnodeextension <node> "S2" <tagExt> "ov(type)"
addarcextension <arc> "s2d1" <labelExt> "L"
SYM
: >t.log
printf 'symsave %s\n' "$work/flow_out.sym" | ui -model flow.sym >o 2>e
for w in 'Ignoring match/label node.' 'Match/label arc are ignored.' 'Node extension is ignored.' 'Ignoring arc extension.'; do
    grep -qF "$w" t.log || fail "no warning \"$w\": $(grep warning t.log)"
done
[ "$(grep -c '> line [0-9]* - warning: Ignoring match/label node\.' t.log)" -eq 2 ] || fail "node warnings"
[ "$(grep -c '> line [0-9]* - warning: Match/label arc are ignored\.' t.log)" -eq 2 ] || fail "arc warnings"
! grep -q '^add\(match\|label\)to\|extension' flow_out.sym || fail "records made in Flow mode"
# "new" inside a model file: the lines before it are gone, the reader goes on with the new model.
cat >new.sym <<'SYM'
addperiod <name> "P1"
addnode <type> "Supply" <name> "Old" <x> 1 <y> 1
new
addperiod <name> "Q1"
addnode <type> "Demand" <name> "Fresh" <x> 1 <y> 1
SYM
printf 'symsave %s\n' "$work/new_out.sym" | ui -model new.sym >o 2>e
grep -q '<name> "Fresh"' new_out.sym || fail "the node after \"new\" is missing"
! grep -q '<name> "Old"' new_out.sym || fail "the node before \"new\" survived"

# A run or a CSV export between "unblocksets" and "reblocksets" opens the blocks for its walk in
# the pair's saved view, which it leaves to "reblocksets": East is closed again.
printf 'blockset East\n' >east.imp
for op in 'applysmartgraphs out/pair.smart' 'exportsmartgraph sup.smt out/pair.csv'; do
    rm -f t.log
    printf 'loadsmartgraph sup\nunblocksets East\n%s\nreblocksets\nimport east.imp\n' "$op" |
        ui -xrnflow -model model.sym >o 2>e || fail "$op between the pair: the batch failed: $(clean o e | tail -3)"
    grep -q '^line 1 - warning: Set East is already blocked.' t.log || fail "$op: reblocksets left East open"
done

# A scenario lists report queries by display name: "unloadsmartgraph" takes the unloaded report out
# of the scenarios that list it, "unloadsmartgraphs" every report; the saved model names no report it
# lacks, and a fresh load of it lists the same.
cat model.sym >scen.sym
cat >>scen.sym <<SYM
addreporttogroup <reportname> "$work/sup.smt" <displayName> "sup" <group> "Reports" <active> "true"
addreporttogroup <reportname> "$work/loc.smt" <displayName> "loc" <group> "Reports" <active> "true"
addscenario <scenarioName> "S1"
addscenariosmart "S1" "sup"
addscenariosmart "S1" "loc"
SYM
printf 'unloadsmartgraph sup.smt\nsymsave %s\n' "$work/scen1.sym" | ui -model scen.sym >o 2>e
[ "$(grep '^addscenariosmart' scen1.sym)" = 'addscenariosmart "S1" "loc"' ] ||
    fail "unloaded report still listed: $(grep '^addscenariosmart' scen1.sym)"
printf 'symsave %s\n' "$work/scen2.sym" | ui -model scen1.sym >o 2>e
diff <(grep '^addscenariosmart' scen1.sym) <(grep '^addscenariosmart' scen2.sym) >/dev/null ||
    fail "scenario reports changed on reload: $(grep '^addscenariosmart' scen2.sym)"
printf 'unloadsmartgraphs\nsymsave %s\n' "$work/scen3.sym" | ui -model scen.sym >o 2>e
grep -q '^addscenario <scenarioName> "S1"' scen3.sym || fail "scenario lost: $(grep addscenario scen3.sym)"
! grep -q '^addscenariosmart\|^addreporttogroup' scen3.sym || fail "unloaded reports still named: $(grep addscenariosmart scen3.sym)"

echo "reports_console: ok"
