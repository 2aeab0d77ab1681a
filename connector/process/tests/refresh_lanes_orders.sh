#!/bin/bash
# TavConnector end to end over the lane, purchase order, beginning inventory and safety target
# packages: their files against goldens (the lane file ends with the block file lines), tav_ui
# loading every written file and solving the result, the purchase file taking the block lines when
# the purchase step ran last, and the package steps writing "model.imp".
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

o="$work/out"
refresh main "Commodity Period Storage Supply Purchase StorageInject StorageSafety Lane"
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/main.stderr")"
[ ! -e "$work/main.err" ] || fail "refresh failed: $(cat "$work/main.err")"
for f in lane purchase inventory safety; do
  diff "$data/expected/$f.imp" "$o/$f.imp" > "$work/diff" || fail "$f file: $(cat "$work/diff")"
done
for step in Purchase StorageInject StorageSafety Lane; do
  grep -q "Trace(1): Finished translator.Refresh$step" "$work/main.log" || fail "flow $step did not run"
done
grep -q "Trace(1): Refreshing Calendar" "$work/main.log" || fail "Lane did not run Calendar"

# The lane file goes last: it holds the block lines.
ui_load_check "$work/saved.sym" "$o/model.imp" "$o/commodity.imp" "$o/commodityManufacturing.imp" \
    "$o/commodityGroup.imp" "$o/period.imp" "$o/storage.imp" "$o/supply.imp" "$o/purchase.imp" \
    "$o/inventory.imp" "$o/safety.imp" "$o/lane.imp"
grep -q 'CO^DC_TR_C^North^Plant 1^Truck' "$work/saved.sym" || fail "lane controller not in the model"
grep -q 'SU^SUP^BROKER^Bolt 9mm' "$work/saved.sym" || fail "broker supply node not in the model"
printf 'symloadfile %s\nsolve\n' "$work/ui_load.sym" | "$UI" -log "$work/solve.log" > "$work/solve.out" 2>&1
grep -q 'Total cost   = ' "$work/solve.out" || fail "no total cost: $(cat "$work/solve.out")"

# {Supply Purchase} with no later step of block sets: the purchase step ran last, so its file takes
# the block lines. Loaded in the order the steps wrote them, the broker nodes and the order
# quantities are read before the block lines close their sets (block lines in the supply file would
# name a block of broker nodes not yet read, and the load would stop there), and the solve equals
# that of the same files without any block line: blocks group nodes and change no flow.
rm -f "$o"/*
refresh supply_purchase "Commodity Period Storage Supply Purchase"
[ ! -e "$work/supply_purchase.err" ] || fail "{Supply Purchase} failed: $(cat "$work/supply_purchase.err")"
grep -qx "Trace(1): Block file: $o/purchase.imp" "$work/supply_purchase.log" \
    || fail "block file: $(grep 'Block file' "$work/supply_purchase.log")"
grep -q '^blockset "BL^North"$' "$o/supply.imp" && fail "block lines went to the supply file"
ui_load_check "$work/orders.sym" "$o/model.imp" "$o/commodity.imp" "$o/commodityManufacturing.imp" \
    "$o/commodityGroup.imp" "$o/itemUom.imp" "$o/period.imp" "$o/storage.imp" "$o/supply.imp" "$o/purchase.imp"
grep -q '^addnode <type> "Supply" <name> "SU^SUP^BROKER^Bolt 9mm"' "$work/orders.sym" || fail "broker supply node not in the model"
grep -q '^addnodetoset "BL^DC^North^TransportConstraint" "CO^DC_TR_C^BROKER^North"' "$work/orders.sym" \
    || fail "broker controller not in its block"
grep -q '^addnode <type> "Delay" <name> "DL^DC^Acme^North^Bolt 9mm" .*<period> "2009-01-12" .*<inject> 5 ' \
    "$work/orders.sym" || fail "order quantity not in the model"
total_cost() { printf 'symloadfile %s\nsolve\n' "$1" | "$UI" -log "$work/cost.log" 2>&1 | grep -o 'Total cost   = .*'; }
grep -Ev '^(blockset|addnodetoset) |^addnode <type> "Block" ' "$work/ui_load.sym" > "$work/no_blocks.sym"
with_blocks=$(total_cost "$work/ui_load.sym")
[ -n "$with_blocks" ] || fail "no total cost"
[ "$with_blocks" = "$(total_cost "$work/no_blocks.sym")" ] || fail "the block lines changed the solve: $with_blocks"

# {BeginningInventory}: the periods in their own file, the storage network the injects are named
# after and then the inventory lines in "model.imp" (the sample manager file gives Root no line of
# its own).
rm -f "$o"/*
refresh inventory "Root BeginningInventory"
[ ! -e "$work/inventory.err" ] || fail "{BeginningInventory} failed: $(cat "$work/inventory.err")"
grep -qx 'addperiod <name> "2009-01-05"' "$o/period.imp" || fail "{BeginningInventory}: no period file"
grep -q 'addperiod' "$o/model.imp" && fail "{BeginningInventory}: periods in model.imp"
head -n 1 "$o/model.imp" | grep -qx 'addUom "Hours"' || fail "{BeginningInventory}: $(head -n 3 "$o/model.imp")"
grep -q '^addnode <type> "Storage" <name> "ST^DC^North^Bolt 9mm^Standard" <integrationId> "ST^DC^B1^A9^Standard" .*<inject> "12.50"' \
    "$o/model.imp" || fail "{BeginningInventory}: $(cat "$o/model.imp")"

# {PurchaseOrders}: the periods, then the supply network the orders are matched to (the package step
# runs before the supply flow and converts Supply itself), then the orders, in one "model.imp".
rm -f "$o"/*
refresh orders "Root PurchaseOrders"
[ ! -e "$work/orders.err" ] || fail "{PurchaseOrders} failed: $(cat "$work/orders.err")"
head -n 1 "$o/model.imp" | grep -qx 'addperiod <name> "2009-01-05"' || fail "{PurchaseOrders}: periods not first"
supply_at=$(grep -n -m 1 '^addnode <type> "Supply" <name> "SU^SUP^Acme^Bolt 9mm"' "$o/model.imp" | cut -d: -f1)
order_at=$(grep -n -m 1 '^addnode <type> "Delay" <name> "DL^DC^Acme^North^Bolt 9mm" .*<inject> "5.00"' "$o/model.imp" | cut -d: -f1)
[ -n "$supply_at" ] && [ -n "$order_at" ] && [ "$supply_at" -lt "$order_at" ] \
    || fail "{PurchaseOrders}: no supply or order lines, or out of order: $(cat "$o/model.imp")"
[ "$(ls "$o")" = "model.imp" ] || fail "{PurchaseOrders} wrote other files: $(ls "$o")"

# {Distribution} and {InventorySafetyTargets} write into "model.imp" too; Distribution runs before
# the storage flow and converts Storage itself.
rm -f "$o"/*
refresh distribution "Storage Distribution"
[ ! -e "$work/distribution.err" ] || fail "{Distribution} failed: $(cat "$work/distribution.err")"
grep -q '^addnode <type> "Delay" <name> "DL^DC^North^Plant 1^Alpha^Truck"' "$o/model.imp" \
    || fail "{Distribution}: $(cat "$o/model.imp")"
# The safety step converts no storage: the Supplier package step before it does.
refresh safety "Supplier InventorySafetyTargets"
grep -q '<safety> "15.00"' "$o/model.imp" || fail "{InventorySafetyTargets}: $(cat "$o/model.imp")"

# Entries without periods make no nodes, and nothing names one, so tav_ui reads every line: a
# supplier (code first in order) whose item and item-branch have no periods, an order of that
# item-branch (it goes through the broker), and a lane transport mode without periods.
rm -f "$o"/*
mkdir -p "$work/gaps"
cp "$data/packages/"*.xml "$work/gaps/"
sed -i 's|</supplierList>|<supplier><supplierCode>S0</supplierCode><name>Zero</name><supplierItemList><supplierItem><itemCode>A9</itemCode><bucketList/></supplierItem></supplierItemList><supplierItemBranchList><supplierItemBranch><branchCode>B1</branchCode><itemCode>A9</itemCode><bucketList/></supplierItemBranch></supplierItemBranchList></supplier></supplierList>|' \
    "$work/gaps/supply.xml"
sed -i 's|</purchaseOrderList>|<purchaseOrder><supplierCode>S0</supplierCode><destinationBranchCode>B1</destinationBranchCode><itemCode>A9</itemCode><shipDate>2009-01-06</shipDate><arriveDate>2009-01-13</arriveDate><quantity>3</quantity><unitCost>1.2</unitCost></purchaseOrder></purchaseOrderList>|' \
    "$work/gaps/purchase.xml"
sed -i '0,/<\/transportModeList>/s||<transportMode><transportModeCode>SHIP</transportModeCode><itemTransportModeList><itemTransportMode><itemCode>A</itemCode></itemTransportMode></itemTransportModeList></transportMode></transportModeList>|' \
    "$work/gaps/lane.xml"
refresh gaps "Commodity Period Storage Supply Purchase StorageInject StorageSafety Lane" "$work/gaps"
[ ! -e "$work/gaps.err" ] || fail "refresh without periods failed: $(cat "$work/gaps.err")"
grep -q 'Warning(1): Periods are missing in SupplierItem for SupplierSU^SUP^Zero^Bolt 9mm' "$work/gaps.log" \
    || fail "no warning for the item-branch without periods"
grep -q 'Warning(1): Distribution periods are missing for item "A" with transportmode "SHIP"' "$work/gaps.log" \
    || fail "no warning for the transport mode without periods"
grep -n 'DL^DC^S0^\|CS^DC_PO^S0^\|SU^SUP^S0^\|SHIP' "$o/supply.imp" "$o/purchase.imp" "$o/lane.imp" && fail "lines for nodes without periods"
ui_load_check "$work/gaps.sym" "$o/model.imp" "$o/commodity.imp" "$o/commodityManufacturing.imp" \
    "$o/commodityGroup.imp" "$o/period.imp" "$o/storage.imp" "$o/supply.imp" "$o/purchase.imp" \
    "$o/inventory.imp" "$o/safety.imp" "$o/lane.imp"
grep -q '^addnode <type> "ControllerSingle" <name> "CS^DC_PO^BROKER^North^Bolt 9mm" .*<period> "2009-01-12" .*<min> 3 ' \
    "$work/gaps.sym" || fail "the order without a supplier chain did not reach the broker's chain"

# Damaged packages fail the command with their messages.
mkdir -p "$work/bad"
cp "$data/packages/"*.xml "$work/bad/"
sed -i 's|<bucket startDate="2009-01-12"><numberOfVehicles>1|<bucket><numberOfVehicles>1|' "$work/bad/lane.xml"
sed -i 's|<quantity>7</quantity>|<quantity>seven</quantity>|' "$work/bad/purchase.xml"
refresh badlane "Lane" "$work/bad"
[ "$status" -eq 0 ] || fail "damaged package ended the process: $status"
grep -q "Required attribute not found: startDate" "$work/badlane.err" || fail "lane: $(cat "$work/badlane.err" 2>&1)"
refresh badorders "Purchase" "$work/bad"
grep -q "Value not a double: seven" "$work/badorders.err" || fail "purchase: $(cat "$work/badorders.err" 2>&1)"
echo "ok"
