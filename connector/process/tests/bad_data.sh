#!/bin/bash
# Bad package data: an empty item list ends the process with status 255; a period list shorter
# than planned fails the command with its count message. Neither leaves an output file.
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
echo "ok"
