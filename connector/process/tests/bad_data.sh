#!/bin/bash
# Bad package data: an empty item list fails the command with its message (the script goes on)
# after closing its output file; a period list shorter than planned fails the command with its
# count message.
set -u
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
data="$TAV_TESTDATA_DIR/connector/translator"
mkdir -p "$work/in" "$work/out"
cp "$data/packages/"*.xml "$work/in/"
cp "$data/bad/commodity_no_items.xml" "$work/in/commodity.xml"
cp "$data/bad/period_two_of_three.xml" "$work/in/period.xml"

cat > "$work/items.tcl" <<TCL
namespace eval tav { variable library {$bin}; variable metaDataDir {$data/meta} }
load {} Tav
catch {tav::model refresh -packages {Commodity} -gzip {$work/in} {$work/out}} message
puts \$message
puts "went on"
TCL
"$bin/TavConnector" "$work/items.tcl" -log "$work/items.log" > "$work/stdout" 2> "$work/stderr" \
    || fail "items script failed"
[ "$(head -n 1 "$work/stdout")" = "tav::model: No items found in the Commodity Map. Aborting refresh." ] \
    || fail "items message: $(cat "$work/stdout")"
grep -qx "went on" "$work/stdout" || fail "the script did not go on"
[ "$(cat "$work/stderr")" = "No items found in the Commodity Map. Aborting refresh." ] || fail "stderr: $(cat "$work/stderr")"
grep -qx "Error(1): No items found in the Commodity Map." "$work/items.log" || fail "first log error"
grep -qx "Error(1): Aborting refresh." "$work/items.log" || fail "second log error"
gzip -t "$work/out/commodity.imp.gz" || fail "the output file was not closed"
[ "$(gzip -dc "$work/out/commodity.imp.gz" | head -n 1)" = 'addUom "Hours"' ] || fail "output file content"

cat > "$work/periods.tcl" <<TCL
namespace eval tav { variable library {$bin}; variable metaDataDir {$data/meta} }
load {} Tav
catch {tav::model refresh -packages {Period} {$work/in} {$work/out}} message
puts \$message
TCL
"$bin/TavConnector" "$work/periods.tcl" -log "$work/periods.log" > "$work/stdout" 2>&1 || fail "period script failed"
[ "$(head -n 1 "$work/stdout")" = 'tav::model: Expected 3 periods, but got only 2 (while parsing "periodList")' ] \
    || fail "period message: $(cat "$work/stdout")"
grep -q "Finished Refreshing Period" "$work/periods.log" && fail "a failed step wrote its finish line"
[ "$(grep -c addperiod "$work/out/period.imp")" -eq 2 ] || fail "lines before the failure were not kept"
echo "ok"
