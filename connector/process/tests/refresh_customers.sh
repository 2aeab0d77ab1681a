#!/bin/bash
# TavConnector end to end over the Customer and CurrencyForecast packages: the customer file (the
# customer lines, the sourcing lines, then the substitution lines) and the currency file against
# goldens, tav_ui loading and solving the result, the currency step's parameter check, {Customer}
# without Demand, and damaged packages.
set -u
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
data="$TAV_TESTDATA_DIR/connector/translator"
mkdir -p "$work/out"
private_home
export TAV_NO_PANIC_SAVE=1

# refresh NAME PACKAGES [IN] [MGR]: one tav::model refresh in a process of its own; its Tcl error
# (if any) is left in $work/NAME.err, its exit status in $status.
refresh() {
  local name=$1 packages=$2 in=${3:-$data/packages} mgr=${4:-}
  local options=""
  [ -z "$mgr" ] || options="-mgr {$mgr}"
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
refresh main "Root Commodity Period Supply Storage Demand Customer CurrencyForecast" "$data/packages" currency.mgr
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/main.stderr")"
[ ! -e "$work/main.err" ] || fail "refresh failed: $(cat "$work/main.err")"
for f in customer currency; do
  diff "$data/expected/$f.imp" "$o/$f.imp" > "$work/diff" || fail "$f file: $(cat "$work/diff")"
done
for step in Currency Customer; do
  grep -q "Trace(1): Finished translator.Refresh$step" "$work/main.log" || fail "flow $step did not run"
done
# Three passes over the one customer file, each later one appending: the substitution lines come last.
[ "$(grep -c "Convert from .*/customer.xml" "$work/main.log")" -eq 3 ] || fail "customer file not converted three times"
[ "$(grep -n -m 1 'DC_SUB' "$o/customer.imp" | cut -d: -f1)" -gt "$(grep -n 'BL^Customers' "$o/customer.imp" | tail -n 1 | cut -d: -f1)" ] \
    || fail "substitution lines before the earlier passes' lines"

# Loaded in the order the steps wrote them: the customer step ran last, so its file ends with the
# block lines, and the substitution block it puts into the plant's block is placed with the blocks
# that the block lines close (the branch blocks stay in the model's view).
for f in storage supply demand; do
  grep -q '^blockset "BL^North"$' "$o/$f.imp" && fail "block lines went to the $f file"
done
ui_load_check "$work/saved.sym" "$o/model.imp" "$o/commodity.imp" "$o/commodityManufacturing.imp" \
    "$o/commodityGroup.imp" "$o/period.imp" "$o/currency.imp" "$o/storage.imp" "$o/supply.imp" \
    "$o/demand.imp" "$o/customer.imp"
for block in 'BL^North' 'BL^Plant 1'; do
  grep -qx "addtoview \"_viewLast_\" \"$block\"" "$work/saved.sym" || fail "branch block $block not in the view"
done
grep -q 'DM^Kestrel^Bolt 9mm^Demand' "$work/saved.sym" || fail "customer demand node not in the model"
grep -q 'CO^DC_TR_C^North^Kestrel^Truck' "$work/saved.sym" || fail "transport controller not in the model"
grep -q 'Euro' "$work/saved.sym" || fail "currency not in the model"
printf 'symloadfile %s\nsolve\n' "$work/ui_load.sym" | "$UI" -log "$work/solve.log" > "$work/solve.out" 2>&1
grep -q 'Total cost   = ' "$work/solve.out" || fail "no total cost: $(cat "$work/solve.out")"

# Customer demand in a period that the customer's prices leave out reaches the model: Osprey (C8)
# has a price for A10 in the first week only and wants 2 then, 6 in the second week.
mkdir -p "$work/unpriced"
cp "$data/packages/"*.xml "$work/unpriced/"
sed -i 's|</salesList>|<sales><itemCode>A10</itemCode><branchCode>B1</branchCode><customerCode>C8</customerCode><bucketList><bucket startDate="2009-01-05"><quantity>2</quantity></bucket><bucket startDate="2009-01-12"><quantity>6</quantity></bucket></bucketList></sales></salesList>|' \
    "$work/unpriced/demand.xml"
rm -f "$o"/*
refresh unpriced "Root Commodity Period Storage Demand Customer" "$work/unpriced"
[ ! -e "$work/unpriced.err" ] || fail "unpriced demand: $(cat "$work/unpriced.err")"
ui_load_check "$work/unpriced.sym" "$o/model.imp" "$o/commodity.imp" "$o/commodityManufacturing.imp" \
    "$o/commodityGroup.imp" "$o/period.imp" "$o/storage.imp" "$o/demand.imp" "$o/customer.imp"
for want in '"2009-01-05" .*<min> 2 <max> 2 ' '"2009-01-12" .*<min> 6 <max> 6 '; do
  grep '^addnode <type> "Demand" .*<integrationId> "DM^C8^A10^Demand"' "$work/unpriced.sym" | grep -q "<period> $want" \
      || fail "unpriced demand $want: $(grep 'DM^C8^A10' "$work/unpriced.sym")"
done

# A customer transport mode without periods, standing last in its list, makes no chain and leaves
# the blocks their node lines: tav_ui reads every line.
mkdir -p "$work/gaps"
cp "$data/packages/"*.xml "$work/gaps/"
sed -i 's|</customerTransportModeList>|<customerTransportMode><customerCode>C7</customerCode><branchCode>B1</branchCode><transportModeCode>AIR</transportModeCode><customerItemTransportModeList><customerItemTransportMode><itemCode>A9</itemCode></customerItemTransportMode></customerItemTransportModeList></customerTransportMode></customerTransportModeList>|' \
    "$work/gaps/customer.xml"
rm -f "$o"/*
refresh gaps "Root Commodity Period Storage Demand Customer" "$work/gaps"
[ ! -e "$work/gaps.err" ] || fail "mode without periods: $(cat "$work/gaps.err")"
grep -qF 'Warning(1): Periods are missing in customerTransportMode "AIR" from branch "B1" to customer "C7".' \
    "$work/gaps.log" || fail "no warning for the mode without periods"
grep -q 'AIR' "$o/customer.imp" && fail "lines for the mode without periods: $(grep AIR "$o/customer.imp")"
ui_load_check "$work/gaps.sym" "$o/model.imp" "$o/commodity.imp" "$o/commodityManufacturing.imp" \
    "$o/commodityGroup.imp" "$o/period.imp" "$o/storage.imp" "$o/demand.imp" "$o/customer.imp"
for block in 'BL^DM^Kestrel^Delay' 'BL^DM^Kestrel^Receiving' 'BL^Customers'; do
  grep -q "^addnode <type> \"Block\" <name> \"$block\"" "$work/gaps.sym" || fail "block $block not in the model"
done

# Without a currency forecast the currency flow calls nothing.
rm -f "$o"/*
refresh plain "Root CurrencyForecast"
[ ! -e "$work/plain.err" ] || fail "{CurrencyForecast} failed: $(cat "$work/plain.err")"
grep -q "Calling translator.RefreshCurrency" "$work/plain.log" && fail "currency step called without a forecast"
[ ! -e "$o/currency.imp" ] || fail "currency file written without a forecast"

# {Customer} alone: no demand, so no customer demand line; the step still ends normally.
refresh alone "Customer"
[ ! -e "$work/alone.err" ] || fail "{Customer} failed: $(cat "$work/alone.err")"
grep -q "Trace(1): Finished Refreshing Customer" "$work/alone.log" || fail "{Customer} did not finish"
grep -q '<type> "Demand"' "$o/customer.imp" && fail "{Customer} wrote demand lines: $(cat "$o/customer.imp")"

# Damaged packages fail the command with their messages.
mkdir -p "$work/bad"
cp "$data/packages/"*.xml "$data/packages/"*.mgr "$work/bad/"
sed -i 's|<bucket startDate="2009-01-12"><price>3.5</price>|<bucket><price>3.5</price>|' "$work/bad/customer.xml"
refresh damaged "Customer" "$work/bad"
[ "$status" -eq 0 ] || fail "damaged package ended the process: $status"
grep -q "Required attribute not found: startDate" "$work/damaged.err" || fail "damaged: $(cat "$work/damaged.err" 2>&1)"

sed -i 's|<conversion>0.9</conversion>|<conversion>ninety</conversion>|' "$work/bad/currency.xml"
refresh currency_bad "Root CurrencyForecast" "$work/bad" currency.mgr
grep -q "Value not a double: ninety" "$work/currency_bad.err" || fail "damaged currency: $(cat "$work/currency_bad.err" 2>&1)"

rm "$work/bad/currency.xml"
refresh currency_missing "Root CurrencyForecast" "$work/bad" currency.mgr
grep -qF "File $work/bad/currency.xml or $work/bad/currency.xml.gz not found, although parameter <currencyForecast> is provided." \
    "$work/currency_missing.err" \
    || fail "missing currency file: $(cat "$work/currency_missing.err" 2>&1)"
echo "ok"
