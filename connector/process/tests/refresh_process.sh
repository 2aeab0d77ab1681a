#!/bin/bash
# TavConnector end to end over the process package: the storage prerequisite, the trace of the two
# passes, the process file against its golden (Process node lines, the builder's lines, then the
# block file lines, as the process step sets the block path last), tav_ui loading every written
# file, a package with the wrong root, and a second refresh in the same process that sees only its
# own routings.
set -u
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
data="$TAV_TESTDATA_DIR/connector/translator"
mkdir -p "$work/out"

# script NAME BODY: a TavConnector script that loads the Tav package and runs BODY, writing the Tcl
# error of each failing refresh to standard output as "error: <message>".
script() {
  cat > "$work/$1.tcl" <<TCL
namespace eval tav { variable library {$bin}; variable metaDataDir {$data/meta} }
load {} Tav
proc refresh {packages in out} {
    if {[catch {tav::model refresh -packages \$packages \$in \$out} message]} { puts "error: \$message" }
}
$2
TCL
  (cd "$work" && "$bin/TavConnector" "$work/$1.tcl" -log "$work/$1.log") > "$work/$1.stdout" 2> "$work/$1.stderr"
  status=$?
}

script main "refresh {Commodity Period Process} {$data/packages} {$work/out}"
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/main.stderr")"
grep -q "^error:" "$work/main.stdout" && fail "refresh failed: $(cat "$work/main.stdout")"
[ ! -s "$work/main.stderr" ] || fail "standard error: $(cat "$work/main.stderr")"

# Machine, and Storage inside it, run as the prerequisites inside the process step; commodity
# manufacturing ran with {Commodity} already, so the process step's call returns at its guard.
log=$work/main.log
line_of() { grep -n -x -m 1 "Trace(1): $1" "$log" | cut -d: -f1; }
[ "$(grep -c -x "Trace(1): Refreshing CommodityManufacturing" "$log")" -eq 1 ] || fail "commodity manufacturing twice"
calling=$(line_of "Calling translator.RefreshProcess")
storage=$(line_of "Refreshing Storage")
[ -n "$calling" ] && [ -n "$storage" ] && [ "$calling" -lt "$storage" ] || fail "storage did not run inside the process step"
[ -s "$work/out/storage.imp" ] || fail "no storage file"
previous=$storage
for step in "Refreshing Process" "ConvertProcesses" "Finished PreProcessState" "Finished ProcessState" \
            "Start Blocking" "Finished ConvertProcesses"; do
  at=$(line_of "$step")
  [ -n "$at" ] && [ "$at" -gt "$previous" ] || fail "\"$step\" missing or out of order"
  previous=$at
done
finish=$(grep -n -E -x "Trace\(1\): Finished Refreshing Process\. Elapsed time [0-9]+\.[0-9] sec" "$log" | cut -d: -f1)
[ -n "$finish" ] && [ "$finish" -gt "$previous" ] || fail "no finish line after the conversion"

diff "$data/expected/process.imp" "$work/out/process.imp" > "$work/diff" || fail "process file: $(cat "$work/diff")"
grep -q '^blockset "BL^North"' "$work/out/storage.imp" && fail "block lines went to the storage file"

ui_load_check "$work/saved.sym" "$work/out/model.imp" "$work/out/commodity.imp" \
    "$work/out/commodityManufacturing.imp" "$work/out/commodityGroup.imp" "$work/out/period.imp" \
    "$work/out/storage.imp" "$work/out/machine.imp" "$work/out/process.imp"
grep -q 'PR^Plant 1^Assembly' "$work/saved.sym" || fail "process node not in the model"
grep -q '^addnode <type> "Process" <name> "PR^Plant 1^Assembly^Line"' "$work/saved.sym" \
    || fail "the operation's resource not in the model"

# A package rooted at <foo> fails the step after the storage lines were written: the failed
# refresh leaves no file at all, not even the storage lines it had written.
mkdir -p "$work/bad" "$work/badout"
cp "$data/packages/"*.xml "$work/bad/"
printf '<?xml version="1.0"?>\n<foo><routingList/></foo>\n' > "$work/bad/process.xml"
script wrongroot "refresh {Process} {$work/bad} {$work/badout}"
[ "$(cat "$work/wrongroot.stdout" | head -n 1)" = 'error: tav::model: expected "vopr-extract" as the first tag, but got "foo"' ] \
    || fail "wrong root: $(cat "$work/wrongroot.stdout")"
[ -z "$(ls -A "$work/badout")" ] || fail "files left by the failed process step: $(ls -A "$work/badout")"
[ ! -s "$work/badout/process.imp" ] || fail "the failed process step wrote: $(cat "$work/badout/process.imp")"

# Two process refreshes in one process: the second package's file holds its own routing only.
mkdir -p "$work/second" "$work/out2"
cp "$data/packages/"*.xml "$work/second/"
sed -e 's|<routingCode>R10</routingCode>|<routingCode>R20</routingCode>|g' \
    -e 's|<routingName>Assembly</routingName>|<routingName>Packing</routingName>|' \
    "$data/packages/process.xml" > "$work/second/process.xml"
script twice "refresh {Process} {$data/packages} {$work/out}
refresh {Process} {$work/second} {$work/out2}"
[ ! -s "$work/twice.stderr" ] && ! grep -q "^error:" "$work/twice.stdout" || fail "two refreshes: $(cat "$work/twice.stdout")"
grep '^addnode <type> "Process" .* <x> "750"' "$work/out2/process.imp" > "$work/second.nodes"
[ "$(cat "$work/second.nodes")" = 'addnode <type> "Process" <name> "PR^Plant 1^Packing" <integrationId> "PR^P1^R20" <Category> "Manufacturing" <x> "750" <y> "10"' ] \
    || fail "second refresh: $(cat "$work/second.nodes")"
grep -q 'R10' "$work/out2/process.imp" && fail "the second refresh wrote the first package's routing"
grep -q '^addnode <type> "Batch" <name> "BA^MF^Plant 1^Packing^Gamma" .*<batchsize> "4.00"' "$work/out2/process.imp" \
    || fail "second refresh: no batch node of its routing"
echo "ok"
