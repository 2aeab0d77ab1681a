#!/bin/bash
# TavConnector end to end over the Machine and ItemUOM packages and the customer product
# substitution: the machine file, the item unit file with reversed factors and the customer file
# (with the block lines, as the customer step ran last) against goldens; tav_ui loading, in the
# order the steps wrote them, and solving everything written; the Base package step into one "model.imp", also beside
# Storage; damaged and missing packages.
set -u
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
data="$TAV_TESTDATA_DIR/connector/translator"
mkdir -p "$work/out"
private_home
export TAV_NO_PANIC_SAVE=1

# refresh NAME PACKAGES [IN] [OPTIONS]: one tav::model refresh in a process of its own; its Tcl error
# (if any) is left in $work/NAME.err, its exit status in $status.
refresh() {
  local name=$1 packages=$2 in=${3:-$data/packages} options=${4:-}
  cat > "$work/$name.tcl" <<TCL
namespace eval tav { variable library {$bin}; variable metaDataDir {$data/meta} }
load {} Tav
if {[catch {tav::model refresh -packages {$packages} {$in} {$work/out} $options} message]} {
    set f [open {$work/$name.err} w]; puts \$f \$message; close \$f
}
TCL
  (cd "$work" && "$bin/TavConnector" "$work/$name.tcl" -log "$work/$name.log") > "$work/$name.stdout" \
      2> "$work/$name.stderr"
  status=$?
}

o="$work/out"
refresh main "Commodity Period Supply Machine Customer" "$data/packages" -uomRev
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/main.stderr")"
[ ! -e "$work/main.err" ] || fail "refresh failed: $(cat "$work/main.err")"
diff "$data/expected/machine.imp" "$o/machine.imp" > "$work/diff" || fail "machine file: $(cat "$work/diff")"
diff "$data/expected/itemUom.imp" "$o/itemUom.imp" > "$work/diff" || fail "itemUom file: $(cat "$work/diff")"
diff "$data/expected/customer_substitution.imp" "$o/customer.imp" > "$work/diff" \
    || fail "customer file: $(cat "$work/diff")"
for step in ItemUOM Machine Customer; do
  grep -q "Trace(1): Finished translator.Refresh$step" "$work/main.log" || fail "flow $step did not run"
done
[ "$(grep -c "Convert from .*/customer.xml" "$work/main.log")" -eq 3 ] || fail "customer file not converted three times"
# Storage ran inside Supply; the machine step came later, the customer step last, and took the
# block lines.
for f in storage supply machine; do
  grep -q '^blockset "BL^North"$' "$o/$f.imp" && fail "block lines went to the $f file"
done

ui_load_check "$work/saved.sym" "$o/model.imp" "$o/commodity.imp" "$o/commodityManufacturing.imp" "$o/itemUom.imp" \
    "$o/commodityGroup.imp" "$o/period.imp" "$o/storage.imp" "$o/supply.imp" "$o/machine.imp" "$o/customer.imp"
for name in 'MA^Plant 1^Mill^PREM' 'CR^North^Welder^STD' 'PR^DC_SUB^Plant 1^Alpha^Beta' 'BL^DC^Plant 1^Substitutions'; do
  grep -qF "$name" "$work/saved.sym" || fail "$name not in the model"
done
grep -q '^addUomToCommodity .*<commodityId> "A9" <uom> "Carton" <uomFactor> 1 <planningFactor> 0.125$' "$work/saved.sym" \
    || fail "item unit conversion not in the model"
printf 'symloadfile %s\nsolve\n' "$work/ui_load.sym" | "$UI" -log "$work/solve.log" > "$work/solve.out" 2>&1
grep -q 'Total cost   = ' "$work/solve.out" || fail "no total cost: $(cat "$work/solve.out")"

# Without "-uomRev" the factors are written as the package gives them.
rm -f "$o"/*
refresh plain "Commodity"
[ ! -e "$work/plain.err" ] || fail "{Commodity} failed: $(cat "$work/plain.err")"
grep -q '<commodityId> "A9" <uom> "Carton" <planningFactor> "8" <uomFactor> "1"$' "$o/itemUom.imp" \
    || fail "unreversed factor: $(cat "$o/itemUom.imp")"

# {Base}: Root's lines, then the commodity, group, storage and item unit lines in one model.imp (the
# block lines of the storage step follow at the end).
rm -f "$o"/*
refresh base "Base" "$data/packages" "-mgr currency.mgr -uomRev"
[ ! -e "$work/base.err" ] || fail "{Base} failed: $(cat "$work/base.err")"
[ "$(ls "$o")" = "model.imp" ] || fail "{Base} wrote other files: $(ls "$o")"
first_line() { grep -n -m 1 -e "$1" "$o/model.imp" | cut -d: -f1; }
previous=0
for pattern in '^addroot ' '^addUom "Hours"' '^addcommodity <name> "Bolt 9mm"' '^addcommoditytogroup ' \
               '^addnode <type> "Storage"' '^addUom "Carton"' '^addUomToCommodity <commodityName> "Bolt 9mm"' \
               '^blockset "BL^DC^North^ReceiptingConstraint"'; do
  at=$(first_line "$pattern")
  [ -n "$at" ] && [ "$at" -gt "$previous" ] || fail "{Base}: \"$pattern\" missing or out of order"
  previous=$at
done
grep -q 'Trace(1): Finished Refreshing Base' "$work/base.log" || fail "{Base} did not finish"

# {Base Storage}: the base package converts the storage package; the storage flow after it finds it
# refreshed, so the storage lines are written once and no storage file of its own.
rm -f "$o"/*
refresh base_storage "Base Storage" "$data/packages" "-mgr currency.mgr"
[ ! -e "$work/base_storage.err" ] || fail "{Base Storage} failed: $(cat "$work/base_storage.err")"
[ "$(ls "$o")" = "model.imp" ] || fail "{Base Storage} wrote other files: $(ls "$o")"
[ "$(grep -c '^addnode <type> "Storage" <name> "ST^DC^North^Bolt 9mm^Standard"' "$o/model.imp")" -eq 2 ] \
    || fail "storage lines not written once"

# Machine before Storage (the package order runs it first) and a named Manufacturing package (which
# runs before Period and Storage): the machine step refreshes Period and Storage itself, so its
# resources and blocks carry their branch's name, a crew without buckets gets its periods, and the
# files load whole in the order the steps wrote them.
rm -f "$o"/*
refresh machine_first "Commodity Period Machine Storage" "$data/packages" "-mgr currency.mgr"
[ ! -e "$work/machine_first.err" ] || fail "{Machine Storage} failed: $(cat "$work/machine_first.err")"
grep -q '^blockset "BL^MF^Plant 1^Machines"$' "$o/machine.imp" || fail "machine file without its block lines"
grep -q '\^\^' "$o/storage.imp" "$o/machine.imp" && fail "a name with an empty branch: $(grep -h '\^\^' "$o"/*.imp | head -3)"
ui_load_check "$work/machine_first.sym" "$o/model.imp" "$o/commodity.imp" "$o/commodityManufacturing.imp" \
    "$o/commodityGroup.imp" "$o/period.imp" "$o/storage.imp" "$o/machine.imp"
for name in 'MA^Plant 1^Mill^STD' 'CR^North^Welder^PREM' 'BL^MF^Plant 1^Machines' 'BL^MF^North^Crews'; do
  grep -qF "<name> \"$name\"" "$work/machine_first.sym" || fail "$name not in the model saved"
done
rm -f "$o"/*
refresh manufacturing "Commodity Period Manufacturing" "$data/packages" "-mgr currency.mgr"
[ ! -e "$work/manufacturing.err" ] || fail "{Manufacturing} failed: $(cat "$work/manufacturing.err")"
grep -q '\^\^' "$o/model.imp" && fail "{Manufacturing}: a name with an empty branch: $(grep '\^\^' "$o/model.imp" | head -3)"
grep -q '^addnode <type> "Crew" <name> "CR^North^Welder^STD"' "$o/model.imp" || fail "{Manufacturing}: the crew has no lines"
cat "$o/model.imp" > "$work/manufacturing_in.sym"
printf 'symloadfile %s\nsymsave %s\n' "$work/manufacturing_in.sym" "$work/manufacturing.sym" \
    | "$UI" -log "$work/manufacturing.log" > "$work/manufacturing.out" 2>&1
grep -q 'not read to its end' "$work/manufacturing.out" && fail "{Manufacturing}: $(cat "$work/manufacturing.out")"
for name in 'MA^Plant 1^Mill^STD' 'CR^North^Welder^STD' 'BL^MF^North^Crews'; do
  grep -qF "<name> \"$name\"" "$work/manufacturing.sym" || fail "{Manufacturing}: $name not in the model saved"
done

# Damaged and missing packages fail the command with their messages.
mkdir -p "$work/bad"
cp "$data/packages/"*.xml "$data/packages/"*.mgr "$work/bad/"
sed -i 's|<bucket startDate="2009-01-12">|<bucket>|' "$work/bad/machine.xml"
refresh damaged "Machine" "$work/bad"
[ "$status" -eq 0 ] || fail "damaged package ended the process: $status"
grep -q "Required attribute not found: startDate" "$work/damaged.err" || fail "damaged: $(cat "$work/damaged.err" 2>&1)"

sed -i 's|<factor>8</factor>|<factor>eight</factor>|' "$work/bad/itemUom.xml"
refresh uom_bad "Commodity" "$work/bad" -uomRev
grep -q "Value not a double: eight" "$work/uom_bad.err" || fail "damaged factor: $(cat "$work/uom_bad.err" 2>&1)"
# Without -uomRev too: tav_ui would read the text as 0.
refresh uom_plain "Commodity" "$work/bad"
grep -q "Value not a double: eight" "$work/uom_plain.err" || fail "text factor without -uomRev: $(cat "$work/uom_plain.err" 2>&1)"
grep -q '<planningFactor> "eight"' "$o/itemUom.imp" && fail "text factor written"

rm "$work/bad/machine.xml"
refresh machine_missing "Machine" "$work/bad"
grep -q "File $work/bad/machine.xml or $work/bad/machine.xml.gz not found." "$work/machine_missing.err" \
    || fail "missing machine file: $(cat "$work/machine_missing.err" 2>&1)"
echo "ok"
