#!/bin/bash
# TavConnector end to end over the whole sample extract: the Manufacturing package step (commodity
# manufacturing, machines, then processes into one "model.imp"), and a refresh of all packages into a
# single "model.imp" that ends with the block lines, whose process part equals the process builder's
# golden, and which tav_ui loads with only the allowed warnings and solves.
set -u
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
data="$TAV_TESTDATA_DIR/connector/translator"
mkdir -p "$work/out"
private_home
export TAV_NO_PANIC_SAVE=1
o="$work/out"

# refresh NAME OPTIONS: one tav::model refresh of the sample extract in a process of its own, with the
# options before the two directories (a package list) and after them; its Tcl error (if any) is left
# in $work/NAME.err.
refresh() {
  local name=$1 before=$2 after=$3
  cat > "$work/$name.tcl" <<TCL
namespace eval tav { variable library {$bin}; variable metaDataDir {$data/meta} }
load {} Tav
if {[catch {tav::model refresh $before {$data/packages} {$o} $after} message]} {
    set f [open {$work/$name.err} w]; puts \$f \$message; close \$f
}
TCL
  (cd "$work" && "$bin/TavConnector" "$work/$name.tcl" -log "$work/$name.log") > "$work/$name.stdout" \
      2> "$work/$name.stderr" || fail "$name: exit status $?: $(cat "$work/$name.stderr")"
  [ ! -e "$work/$name.err" ] || fail "$name failed: $(cat "$work/$name.err")"
  [ ! -s "$work/$name.stderr" ] || fail "$name: standard error: $(cat "$work/$name.stderr")"
}

# first_line PATTERN: the number of the first line of model.imp that matches.
first_line() { grep -n -m 1 -e "$1" "$o/model.imp" | cut -d: -f1; }
# in_order PATTERN...: each pattern's first line comes after the one before.
in_order() {
  local previous=0 at
  for pattern in "$@"; do
    at=$(first_line "$pattern")
    [ -n "$at" ] && [ "$at" -gt "$previous" ] || fail "\"$pattern\" missing or out of order"
    previous=$at
  done
}

# Every package the sample configuration names has its file in the extract.
for xml in $(sed -n 's/.*<vopr-imp-map .* xml="\([^"]*\)".*/\1/p' "$data/meta/TavConnectorConfig.xml"); do
  [ "$xml" = root ] || [ -f "$data/packages/$xml.xml" ] || fail "no package file $xml.xml in the sample extract"
done

# {Manufacturing}: Root's lines, then the commodity manufacturing, machine and process lines (the
# storage step, which has not run, converts just before the processes).
refresh manufacturing "-packages {Manufacturing}" "-mgr currency.mgr"
[ "$(ls "$o")" = "model.imp" ] || fail "{Manufacturing} wrote other files: $(ls "$o")"
in_order '^addroot ' '^addcommodity <name> "Mill-Time"' '^addnode <type> "Machine"' '^addnode <type> "Storage"' \
    '^addnode <type> "Process" <name> "PR^Plant 1^Assembly"'
grep -q "Trace(1): Finished translator.RefreshManufacturing" "$work/manufacturing.log" || fail "{Manufacturing} did not finish"

# All packages: one model.imp, ending with the block lines.
rm -f "$o"/*
refresh all "" "-mgr currency.mgr"
[ "$(ls "$o")" = "model.imp" ] || fail "all packages wrote other files: $(ls "$o")"
for step in Root FixedProduction ItemUOM Period Machine Storage Process Lane Demand Customer; do
  grep -q "Trace(1): Finished translator.Refresh$step" "$work/all.log" || fail "flow $step did not run"
done
tail -n 2 "$o/model.imp" | head -n 1 | grep -qx 'blockset "BL^Plant 1"' \
  && tail -n 1 "$o/model.imp" | grep -q '^addnode <type> "Block" <name> "BL^Plant 1" <integrationId> "BL^P1" ' \
    || fail "model.imp does not end with the block lines: $(tail -n 3 "$o/model.imp")"
in_order '^addroot ' '^addnode <type> "Machine"' '^addnode <type> "Process" <name> "PR^Plant 1^Assembly"' \
    '^addnode <type> "Process" <name> "PR^DC_SUB^Plant 1^Alpha^Beta"' '^blockset "BL^Plant 1"'
# The process part: from the routing's Process node to the branch's production block membership.
sed -n '/^addnode <type> "Process" <name> "PR^Plant 1^Assembly" /,/^addnodetoset "BL^MF^Plant 1" "BL^MF^Plant 1^Production"$/p' \
    "$o/model.imp" > "$work/process_part.imp"
diff "$TAV_TESTDATA_DIR/connector/states/process_builder.imp" "$work/process_part.imp" > "$work/diff" \
    || fail "process part: $(cat "$work/diff")"

ui_load_check "$work/saved.sym" "$o/model.imp"
grep -E "Cannot (add arc|find <period>|find <uom>)" "$work/ui_load.log" && fail "arcs, periods or units refused"
for name in 'MA^Plant 1^Mill^STD' 'PR^Plant 1^Assembly^Line^G1' 'PR^DC_SUB^Plant 1^Alpha^Beta' 'CS^MF_PRD^Plant 1^Gamma'; do
  grep -qF "$name" "$work/saved.sym" || fail "$name not in the model"
done
printf 'symloadfile %s\nsolve\n' "$o/model.imp" | "$UI" -log "$work/solve.log" > "$work/solve.out" 2>&1
grep -q 'Total cost   = ' "$work/solve.out" || fail "no total cost: $(cat "$work/solve.out")"
echo "ok"
