#!/bin/bash
# TavConnector end to end over the demand, supply and transfer order packages: their files against
# goldens (the demand file, written last, ends with the block file lines), tav_ui loading every
# written file in the order the steps wrote them and solving the result, the storage step that
# Demand runs first, and a damaged demand package.
set -u
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
data="$TAV_TESTDATA_DIR/connector/translator"
mkdir -p "$work/out"
private_home
export TAV_NO_PANIC_SAVE=1

# refresh NAME PACKAGES [IN]: one tav::model refresh in a process of its own; its Tcl error (if
# any) is left in $work/NAME.err, its exit status in $status.
refresh() {
  local name=$1 packages=$2 in=${3:-$data/packages}
  cat > "$work/$name.tcl" <<TCL
namespace eval tav { variable library {$bin}; variable metaDataDir {$data/meta} }
load {} Tav
if {[catch {tav::model refresh -packages {$packages} {$in} {$work/out}} message]} {
    set f [open {$work/$name.err} w]; puts \$f \$message; close \$f
}
TCL
  (cd "$work" && "$bin/TavConnector" "$work/$name.tcl" -log "$work/$name.log") > "$work/$name.stdout" \
      2> "$work/$name.stderr"
  status=$?
}

refresh main "Commodity Period Forecast Storage Demand Supply Transfer"
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/main.stderr")"
[ ! -e "$work/main.err" ] || fail "refresh failed: $(cat "$work/main.err")"
for f in demand supply transfer; do
  diff "$data/expected/$f.imp" "$work/out/$f.imp" > "$work/diff" || fail "$f file: $(cat "$work/diff")"
done
for step in Supply Transfer Demand; do
  grep -q "Trace(1): Finished translator.Refresh$step" "$work/main.log" || fail "flow $step did not run"
done

# Loaded in the order the steps wrote them: the demand file, which the demand step wrote last, holds
# the block lines, so every block closes after the lines that fill it (its demand block is placed
# inside the distribution centre's block and the branch blocks stay in the model's view).
o="$work/out"
grep -q '^blockset "BL^North"$' "$o/supply.imp" && fail "block lines went to the supply file"
ui_load_check "$work/saved.sym" "$o/model.imp" "$o/commodity.imp" "$o/commodityManufacturing.imp" \
    "$o/commodityGroup.imp" "$o/period.imp" "$o/forecast.imp" "$o/storage.imp" "$o/supply.imp" \
    "$o/transfer.imp" "$o/demand.imp"
grep -q 'DM^North^Bolt 9mm^Demand' "$work/saved.sym" || fail "demand node not in the model"
for block in 'BL^North' 'BL^Plant 1'; do
  grep -qx "addtoview \"_viewLast_\" \"$block\"" "$work/saved.sym" || fail "branch block $block not in the view"
done
grep -q 'SU^SUP^Acme^Bolt 9mm' "$work/saved.sym" || fail "supply node not in the model"
printf 'symloadfile %s\nsolve\n' "$work/ui_load.sym" | "$UI" -log "$work/solve.log" > "$work/solve.out" 2>&1
grep -q 'Total cost   = ' "$work/solve.out" || fail "no total cost: $(cat "$work/solve.out")"

# {Demand} alone converts Storage first; both files start anew.
rm -f "$o"/*
for f in storage demand; do echo 'old line' > "$o/$f.imp"; done
refresh alone "Demand"
[ ! -e "$work/alone.err" ] || fail "{Demand} failed: $(cat "$work/alone.err")"
grep -qx 'old line' "$o/storage.imp" "$o/demand.imp" && fail "{Demand} appended to an earlier command's file"
# The storage golden's network lines are the storage file; its block lines end the demand file, which
# the demand step wrote after it.
storage_lines=84
diff <(head -n $storage_lines "$data/expected/storage.imp") "$o/storage.imp" > "$work/diff" \
    || fail "{Demand} storage file: $(cat "$work/diff")"
block_lines=$(( $(wc -l < "$data/expected/storage.imp") - storage_lines ))
diff <(tail -n +$((storage_lines + 1)) "$data/expected/storage.imp") <(tail -n $block_lines "$o/demand.imp") \
    > "$work/diff" || fail "{Demand} block lines: $(cat "$work/diff")"
storage=$(grep -n -x "Trace(1): Refreshing Storage" "$work/alone.log" | cut -d: -f1)
demand=$(grep -n -x "Trace(1): Refreshing Demand" "$work/alone.log" | cut -d: -f1)
[ -n "$storage" ] && [ -n "$demand" ] && [ "$storage" -lt "$demand" ] || fail "Storage did not run before Demand"
# Without the forecast the sales quantities stand as they are.
grep -q '^addnode <type> "Demand" .* <period> "2009-01-05" <min> "30.00"' "$o/demand.imp" \
    || fail "{Demand} demand file: $(cat "$o/demand.imp")"

# {Storage Demand}: the storage file is written once.
refresh both "Storage Demand"
[ ! -e "$work/both.err" ] || fail "{Storage Demand} failed: $(cat "$work/both.err")"
[ "$(grep -c "Convert from .*/storage.xml" "$work/both.log")" -eq 1 ] || fail "storage converted more than once"
diff <(head -n $storage_lines "$data/expected/storage.imp") "$o/storage.imp" > "$work/diff" \
    || fail "{Storage Demand} storage file: $(cat "$work/diff")"

# {Supplier} and {TransferOrders} write into "model.imp".
refresh supplier "Supplier"
grep -q '^addnode <type> "Supply" <name> "SU^SUP^Acme^Bolt 9mm"' "$o/model.imp" || fail "{Supplier}: no supply lines"
refresh orders "TransferOrders"
grep -qx 'addperiod <name> "2009-01-05"' "$o/model.imp" || fail "{TransferOrders}: no period lines"
grep -q '^addnode <type> "ControllerSingle" <name> "CS^DC_TR_C^North^' "$o/model.imp" || fail "{TransferOrders}: $(cat "$o/model.imp")"

# A damaged demand package fails the command with its message; the files of the earlier refresh
# stay as they were.
cp "$o/storage.imp" "$work/storage.before"
mkdir -p "$work/bad"
cp "$data/packages/"*.xml "$work/bad/"
sed -i 's|<bucket startDate="2009-01-12">|<bucket>|' "$work/bad/demand.xml"
refresh damaged "Demand" "$work/bad"
[ "$status" -eq 0 ] || fail "damaged package ended the process: $status"
grep -q "Required attribute not found: startDate" "$work/damaged.err" || fail "damaged: $(cat "$work/damaged.err" 2>&1)"
cmp -s "$work/storage.before" "$o/storage.imp" || fail "the failed refresh changed the storage file"
echo "ok"
