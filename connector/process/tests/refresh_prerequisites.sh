#!/bin/bash
# TavConnector end to end over the packages a user may name without the packages their lines are
# built from: each step refreshes the Storage, Period, Supply, Machine, CommodityManufacturing and
# Commodity packages it needs (Storage refreshes Period, whose lines tav_ui must read first) when they have not run, also when a named package step runs before their flows.
# Every case checks a line that is named after the other packages' data, that no name has an empty
# part, and that tav_ui loads the written files whole in the order the steps wrote them.
set -u
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
data="$TAV_TESTDATA_DIR/connector/translator"
private_home
export TAV_NO_PANIC_SAVE=1

# refresh NAME PACKAGES [IN]: one tav::model refresh into $work/NAME in a process of its own; its Tcl
# error (if any) is left in $work/NAME.err.
refresh() {
  local name=$1 packages=$2 in=${3:-$data/packages}
  mkdir -p "$work/$name"
  cat > "$work/$name.tcl" <<TCL
namespace eval tav { variable library {$bin}; variable metaDataDir {$data/meta} }
load {} Tav
if {[catch {tav::model refresh -packages {$packages} {$in} {$work/$name} -mgr currency.mgr} message]} {
    set f [open {$work/$name.err} w]; puts \$f \$message; close \$f
}
TCL
  (cd "$work" && "$bin/TavConnector" "$work/$name.tcl" -log "$work/$name.log") > "$work/$name.stdout" 2>&1
}

# name | packages | file holding the line | the line's fixed text | files in the order written
cases=(
  "machine|Machine|machine.imp|<name> \"CR^North^Welder^STD\" <integrationId> \"CR^B1^W1^STD\"|model period commodity storage commodityManufacturing machine"
  "process|Process|process.imp|addnode <type> \"Process\" <name> \"PR^Plant 1^Assembly^Line\"|model period commodity storage commodityManufacturing machine process"
  "inject|StorageInject|inventory.imp|<name> \"ST^DC^North^Bolt 9mm^Standard\" <integrationId> \"ST^DC^B1^A9^Standard\" <Category> \"Inventory\" <period> \"2009-01-05\" <inject> \"12.50\"|model period commodity storage inventory"
  "safety|StorageSafety|safety.imp|<name> \"ST^DC^North^Bolt 9mm^Standard\" <integrationId> \"ST^DC^B1^A9^Standard\" <Category> \"Inventory\" <period> \"2009-01-05\" <safety> \"15.00\"|model commodity period storage safety"
  "customer|Customer|customer.imp|addnode <type> \"Process\" <name> \"PR^DC_SUB^Plant 1^Alpha^Beta\"|model commodity period storage customer"
  "purchase|Purchase|purchase.imp|<name> \"DL^DC^Acme^North^Bolt 9mm\" <integrationId> \"DL^DC^S1^B1^A9\" <Category> \"Supply\" <period> \"2009-01-12\" <inject> \"5.00\"|model period commodity storage supply purchase"
  "transfer|Transfer|transfer.imp|<name> \"CS^DC_TR_C^North^|model period commodity storage transfer"
  "beginning|BeginningInventory Storage|model.imp|<name> \"ST^DC^North^Bolt 9mm^Standard\" <integrationId> \"ST^DC^B1^A9^Standard\" <Category> \"Inventory\" <period> \"2009-01-05\" <inject> \"12.50\"|period model"
  "targets|InventorySafetyTargets Storage|model.imp|<name> \"ST^DC^North^Bolt 9mm^Standard\" <integrationId> \"ST^DC^B1^A9^Standard\" <Category> \"Inventory\" <period> \"2009-01-05\" <safety> \"15.00\"|period model"
  "orders|PurchaseOrders Supply|model.imp|<name> \"DL^DC^Acme^North^Bolt 9mm\" <integrationId> \"DL^DC^S1^B1^A9\" <Category> \"Supply\" <period> \"2009-01-12\" <inject> \"5.00\"|model"
  "transfers|TransferOrders Storage|model.imp|<name> \"CS^DC_TR_C^North^|model"
  "supply|Supply|supply.imp|addnode <type> \"Supply\" <name> \"SU^SUP^Acme^Bolt 9mm\"|model commodity period storage supply"
  "base|Base|model.imp|addnode <type> \"Storage\" <name> \"ST^DC^North^Bolt 9mm^Standard\"|model"
  "supplier|Supplier PurchaseOrders|model.imp|<name> \"DL^DC^Acme^North^Bolt 9mm\" <integrationId> \"DL^DC^S1^B1^A9\" <Category> \"Supply\" <period> \"2009-01-12\" <inject> \"5.00\"|model"
  "distribution|Distribution TransferOrders|model.imp|<name> \"CS^DC_TR_C^North^|model"
  "manufacturing|Manufacturing Commodity|model.imp|addUomToCommodity <commodityName> \"Mill-Time\" <commodityId> \"M1-Time\" <uom> \"Minutes\"|model"
)
failures=()
for entry in "${cases[@]}"; do
  IFS='|' read -r name packages file line files <<< "$entry"
  refresh "$name" "$packages"
  o=$work/$name
  if [ -e "$work/$name.err" ]; then
    failures+=("{$packages} failed: $(cat "$work/$name.err")")
    continue
  fi
  grep -qF -- "$line" "$o/$file" || failures+=("{$packages}: no line with '$line' in $file")
  # The sample's transfer goes to branch B2, which its storage package does not hold.
  empty=$(cat "$o"/*.imp | grep -v '"CS^DC_TR_C^B1^B2^' | grep -E '<name> "[^"]*(\^\^|\^")' | head -n 2)
  [ -z "$empty" ] || failures+=("{$packages}: a name with an empty part: $empty")
  paths=()
  for f in $files; do paths+=("$o/$f.imp"); done
  # tav_ui appends to its log: each case reads only its own load.
  rm -f "$work/ui_load.log"
  (ui_load_check "$o.sym" "${paths[@]}") > "$work/$name.load" 2>&1 \
      || failures+=("{$packages}: the files did not load whole: $(head -n 3 "$work/$name.load")")
done
[ ${#failures[@]} -eq 0 ] || fail "$(printf '\n  %s' "${failures[@]}")"

# A prerequisite that already ran is not converted again: with {Storage Supply Customer Transfer
# StorageSafety} the storage package is converted once, and the supply package once for {Supply
# PurchaseOrders}.
refresh once "Storage Supply Customer Transfer StorageSafety"
[ ! -e "$work/once.err" ] || fail "{once} failed: $(cat "$work/once.err")"
[ "$(grep -c "Convert from .*/storage.xml" "$work/once.log")" -eq 1 ] || fail "storage converted more than once"
refresh once_supply "Supply PurchaseOrders"
[ ! -e "$work/once_supply.err" ] || fail "{Supply PurchaseOrders} failed: $(cat "$work/once_supply.err")"
[ "$(grep -c "Convert from .*/supply.xml" "$work/once_supply.log")" -eq 1 ] || fail "supply converted more than once"

# A prerequisite whose file is missing fails the command with its message, and no file is left.
mkdir -p "$work/bad"
cp "$data/packages/"* "$work/bad/"
for entry in "supply|PurchaseOrders" "storage|Customer" "machine|Process" "storage|StorageSafety"; do
  IFS='|' read -r missing packages <<< "$entry"
  rm -f "$work/bad/"*.xml && cp "$data/packages/"*.xml "$work/bad/" && rm "$work/bad/$missing.xml"
  name=missing_$missing$packages
  refresh "$name" "$packages" "$work/bad"
  grep -qxF "tav::model: File $work/bad/$missing.xml or $work/bad/$missing.xml.gz not found." "$work/$name.err" \
      || fail "{$packages} without $missing.xml: $(cat "$work/$name.err" 2>&1)"
  [ -z "$(ls -A "$work/$name")" ] || fail "{$packages} without $missing.xml left files: $(ls -A "$work/$name")"
done
echo "ok"
