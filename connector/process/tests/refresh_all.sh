#!/bin/bash
# TavConnector end to end over the whole sample extract: the Manufacturing package step (commodity
# manufacturing, machines, then processes into one "model.imp"), and a refresh of all packages into a
# single "model.imp" that ends with the block lines, whose process part equals the process builder's
# golden, and which tav_ui loads with only the allowed warnings and solves with supply reaching demand.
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

# {Manufacturing}: Root's lines, then the commodity manufacturing lines; the machine step converts
# the periods and the storage nodes, whose branch names its resources carry, before its own lines;
# then the process lines.
refresh manufacturing "-packages {Manufacturing}" "-mgr currency.mgr"
[ "$(ls "$o")" = "model.imp" ] || fail "{Manufacturing} wrote other files: $(ls "$o")"
in_order '^addroot ' '^addcommodity <name> "Mill-Time"' '^addperiod ' '^addnode <type> "Storage"' \
    '^addnode <type> "Machine" <name> "MA^Plant 1^Mill^STD"' '^addnode <type> "Process" <name> "PR^Plant 1^Assembly"'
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
printf 'symloadfile %s\nsolve\nsymsave %s\n' "$o/model.imp" "$work/solved.sym" | "$UI" -log "$work/solve.log" \
    > "$work/solve.out" 2>&1
grep -q 'Total cost   = ' "$work/solve.out" || fail "no total cost: $(cat "$work/solve.out")"

# Supply reaches demand in the solved model. The sample's fixed orders and transfers leave penalty
# costs elsewhere, so the total cost would hide a break between them: every demand bucket must be
# met without slack, and every demand node must be reached from a supply node along arcs that carry
# flow (backwards from the demand, through storage across periods).
awk '
    function field(tag,   re) {
        re = "<" tag "> \"[^\"]*\""
        return match($0, re) ? substr($0, RSTART + length(tag) + 4, RLENGTH - length(tag) - 5) : ""
    }
    function number(tag,   re) {
        re = "<" tag "> [^ ]+"
        return match($0, re) ? substr($0, RSTART + length(tag) + 3, RLENGTH - length(tag) - 3) + 0 : 0
    }
    /^addnode / {
        name = field("name"); type = field("type")
        if (type != "") kind[name] = type
        if (kind[name] == "Demand") print "bucket", name, field("period"), number("amount"), number("overunder")
    }
    /^addarc / && number("flow") > 0 { sources[field("to")] = sources[field("to")] SUBSEP field("from") }
    END {
        for (d in kind) {
            if (kind[d] != "Demand") continue
            delete seen; n = 1; queue[1] = d; seen[d] = 1; found = 0
            for (i = 1; i <= n && !found; i++) {
                found = kind[queue[i]] == "Supply"
                m = split(sources[queue[i]], from, SUBSEP)
                for (j = 1; j <= m; j++)
                    if (from[j] != "" && !(from[j] in seen)) { seen[from[j]] = 1; queue[++n] = from[j] }
            }
            print "node", d, (found ? "reached" : "cut-off")
        }
    }' "$work/solved.sym" > "$work/demand"
grep -q '^node .* cut-off$' "$work/demand" && fail "demand not reached from supply: $(grep cut-off "$work/demand")"
[ "$(grep -c '^node .* reached$' "$work/demand")" -eq 2 ] || fail "demand nodes: $(grep '^node' "$work/demand")"
awk '$1 == "bucket" && $NF != 0 { bad = 1 } END { exit bad }' "$work/demand" \
    || fail "demand met with slack: $(awk '$1 == "bucket" && $NF != 0' "$work/demand")"
for line in "DM^North^Bolt 9mm^Demand 2009-01-05 40" "DM^North^Bolt 9mm^Demand 2009-01-12 50" \
    "DM^North^Bolt 9mm^Demand 2009-01-19 20" "DM^Kestrel^Bolt 9mm^Demand 2009-01-05 5"; do
    grep -q "^bucket $line 0$" "$work/demand" || fail "no demand \"$line\": $(grep '^bucket' "$work/demand")"
done
echo "ok"
