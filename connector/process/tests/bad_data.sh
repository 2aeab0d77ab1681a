#!/bin/bash
# Bad package data: an empty item list ends the process with status 255; a period list shorter
# than planned, or without a planned count, fails the command with its count message; a branch name
# that makes a node name tav_ui cannot read fails it with that name. None leaves an output file.
set -u
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
data="$TAV_TESTDATA_DIR/connector/translator"
mkdir -p "$work/in" "$work/out"
cp "$data/packages/"*.xml "$work/in/"
cp "$data/bad/commodity_no_items.xml" "$work/in/commodity.xml"
cp "$data/bad/period_two_of_three.xml" "$work/in/period.xml"

# No items: the process ends with status 255 (-1), which batch callers such as the publish driver
# read, and leaves no file, plain or gzip.
for gzip in "" -gzip; do
    rm -rf "$work/out"; mkdir -p "$work/out"
    cat > "$work/items.tcl" <<TCL
namespace eval tav { variable library {$bin}; variable metaDataDir {$data/meta} }
load {} Tav
catch {tav::model refresh -packages {Commodity} $gzip {$work/in} {$work/out}} message
puts "went on: \$message"
TCL
    "$bin/TavConnector" "$work/items.tcl" -log "$work/items.log" > "$work/stdout" 2> "$work/stderr"
    status=$?
    [ "$status" -eq 255 ] || fail "items$gzip: exit status $status: $(cat "$work/stdout")"
    grep -q "went on" "$work/stdout" && fail "items$gzip: the script went on"
    [ "$(cat "$work/stderr")" = "No items found in the Commodity Map. Aborting refresh." ] || fail "stderr: $(cat "$work/stderr")"
    grep -qx "Error(1): No items found in the Commodity Map." "$work/items.log" || fail "first log error"
    grep -qx "Error(1): Aborting refresh." "$work/items.log" || fail "second log error"
    [ -z "$(ls -A "$work/out")" ] || fail "items$gzip: files left: $(ls -A "$work/out")"
done
# The same from a script on standard input, as the publish driver's start script runs it.
printf 'namespace eval tav { variable metaDataDir {%s} }\npackage require Tav\ntav::model refresh -packages {Commodity} {%s} {%s}\nputs "went on"\n' \
    "$data/meta" "$work/in" "$work/out" |
    (cd "$work" && TCLLIBPATH="$bin" "$bin/TavConnector" -log "$work/items.log") > "$work/stdout" 2> "$work/stderr"
status=$?
[ "$status" -eq 255 ] || fail "items on standard input: exit status $status"

cat > "$work/periods.tcl" <<TCL
namespace eval tav { variable library {$bin}; variable metaDataDir {$data/meta} }
load {} Tav
catch {tav::model refresh -packages {Period} {$work/in} {$work/out}} message
puts \$message
TCL
mkdir -p "$work/out"
"$bin/TavConnector" "$work/periods.tcl" -log "$work/periods.log" > "$work/stdout" 2>&1 || fail "period script failed"
[ "$(head -n 1 "$work/stdout")" = 'tav::model: Expected 3 periods, but got only 2 (while parsing "periodList")' ] \
    || fail "period message: $(cat "$work/stdout")"
grep -q "Finished Refreshing Period" "$work/periods.log" && fail "a failed step wrote its finish line"
[ ! -e "$work/out/period.imp" ] || fail "the failed step left its lines: $(cat "$work/out/period.imp")"

# one_package NAME PACKAGE: a refresh of one package from $work/in; the first line of its message
# in $message.
one_package() {
    rm -rf "$work/out"; mkdir -p "$work/out"
    cat > "$work/$1.tcl" <<TCL
namespace eval tav { variable library {$bin}; variable metaDataDir {$data/meta} }
load {} Tav
catch {tav::model refresh -packages {$2} {$work/in} {$work/out}} message
puts \$message
TCL
    "$bin/TavConnector" "$work/$1.tcl" -log "$work/$1.log" > "$work/stdout" 2>&1 || fail "$1 script failed"
    message=$(head -n 1 "$work/stdout")
    [ -z "$(ls -A "$work/out")" ] || fail "$1: files left: $(ls -A "$work/out")"
}

# Periods listed before their count (or without one) would leave the model without a period.
sed -e '/numberOfPlanningPeriods/d' -e 's|</periodList>|</periodList><numberOfPlanningPeriods>3</numberOfPlanningPeriods>|' \
    "$data/packages/period.xml" > "$work/in/period.xml"
one_package late_count Period
[ "$message" = 'tav::model: Got 3 periods, but numberOfPlanningPeriods is 0 or not given before them (while parsing "periodList")' ] \
    || fail "late count: $(cat "$work/stdout")"

# A node name of more than 255 bytes would end tav_ui's load of the model at that line.
long=$(printf 'N%.0s' $(seq 1 250))
cp "$data/packages/commodity.xml" "$data/packages/period.xml" "$work/in/"
sed "s|<branchName>North</branchName>|<branchName>$long</branchName>|" "$data/packages/storage.xml" > "$work/in/storage.xml"
one_package long_name "Commodity Storage"
[[ "$message" == "tav::model: Node name longer than 255 characters: \""*"$long"*'"' ]] || fail "long name: $(cat "$work/stdout")"
# Damaged connector parameters fail the run (a script without catch exits non-zero) with the reason,
# instead of a model built on a value nobody asked for; no model file is left.
# Case table: the manager file's parameter lines, the expected Tcl error.
while IFS='|' read -r parameters expected; do
    rm -rf "$work/out"; mkdir -p "$work/out"
    printf '<?xml version="1.0"?>\n<configRules><page>%s</page></configRules>\n' "$parameters" > "$work/in/bad.mgr"
    cat > "$work/mgr.tcl" <<TCL
namespace eval tav { variable library {$bin}; variable metaDataDir {$data/meta} }
load {} Tav
tav::model refresh -packages {Commodity} {$work/in} {$work/out} -mgr bad.mgr
puts "went on"
TCL
    "$bin/TavConnector" "$work/mgr.tcl" -log "$work/mgr.log" > "$work/stdout" 2> "$work/stderr"
    status=$?
    [ "$status" -ne 0 ] || fail "$parameters: exit status 0"
    grep -q "went on" "$work/stdout" && fail "$parameters: the script went on"
    [ "$(head -n 1 "$work/stderr")" = "$expected" ] || fail "$parameters: $(cat "$work/stderr")"
    [ -z "$(ls -A "$work/out")" ] || fail "$parameters: files left: $(ls -A "$work/out")"
done <<'CASES'
<parameter name="manufactureBatch">ture</parameter>|tav::model: Invalid configRules: parameter "manufactureBatch" must be one of true, false, yes, no, y or n, not "ture".
<parameter name="optimizationType">Profit</parameter>|tav::model: optimizationType must be set to one of 'cost' or 'profit', not 'Profit'.
<parameter name="transportationCapacityBy">WEIGHT</parameter>|tav::model: transportationCapacityBy must be set to one of 'weight' or 'volume', not 'WEIGHT'.
<parameter name="baseCurrency">USD</parameter><parameter name="baseCurrency">EUR</parameter>|tav::model: Invalid configRules: parameter "baseCurrency" is given twice, as "USD" and as "EUR".
<parameter name="concatenator">^^</parameter>|tav::model: concatenator is not set to one of these characters { ^ # | }
CASES
echo "ok"
