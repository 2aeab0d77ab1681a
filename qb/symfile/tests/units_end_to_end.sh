#!/usr/bin/env bash
# Units, batch scripts, currencies and risk strategies through tav_ui: a model loaded with "-model"
# reports its refused lines, saves them back, prices its nodes under "No Risk" or their strategy,
# loads and saves again to the same file; the script commands of these records answer as specified.
set -euo pipefail
UI="$TAV_BUILD_DIR/bin/tav_ui"
FIX="$TAV_TESTDATA_DIR/symfile/units"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
fail() { echo "FAIL: $*" >&2; exit 1; }
export HOME="$tmp/home"
mkdir -p "$HOME"
unset SETTINGSHOME
export TAV_NO_PANIC_SAVE=1
stable() { grep -v -e '^##CreationDate:' -e '^##Title:' "$1"; }
ui() { "$UI" -log "$tmp/t.log" "$@"; }
has() { grep -qF -- "$2" "$1" || fail "$1 lacks: $2"; }

printf 'symsave %s\n' "$tmp/a.sym" | ui -model "$FIX/model.sym" >out 2>err
[ -s a.sym ] || fail "a.sym not written: $(cat out err)"
# The load's messages go to the log in the console.
cat out err t.log >all
has all 'line 10 - warning: Batch script sequence value 1 already exists.'
has all 'line 14 - warning: Cannot find <period>, P9.'
has all 'line 21 - warning: Cannot find X. Line ignored.'
has t.log 'Missing or Zero value in <uomFactor> is set to 1 as a default value'

has a.sym 'addUom "kg"'
has a.sym 'addUom "t"'
grep -q '^addUom "KG"' a.sym && fail "a unit differing only in case was added"
has a.sym 'addbatchsequencescript <sequence> 1 <script> "a.tcl"'
has a.sym 'addbatchsequencescript <sequence> 0 <script> "night run.tcl"'
grep -q 'b\.tcl' a.sym && fail "the duplicate sequence was kept"
has a.sym 'addcurrency <currencyName> "Euro" <currencyCode> "EUR" <period> "Jan" <conversionRate> 1'
has a.sym 'addcurrency <currencyName> "Pound" <currencyCode> "GBP" <period> "Jan" <conversionRate> 1.25'
grep -q 'CHF' a.sym && fail "a currency of an unknown period was kept"
has a.sym 'addriskstrategy <riskStrategyName> "No Risk" <riskStrategyDescription> "No Risk" <riskStrategyMultiple> 1 <riskStrategyAddition> 0'
has a.sym 'addriskstrategy <riskStrategyName> "Careful" <riskStrategyDescription> "Be careful" <riskStrategyMultiple> 1.5 <riskStrategyAddition> 2'
grep -q '"Gone"' a.sym && fail "the deleted strategy is still named"
# Under "No Risk" the risk adjusted cost is the cost; M1's deleted strategy falls back to it.
grep '<name> "S1"' a.sym | grep -q '<riskStrategy> "No Risk".*<cost> 10 .*<riskCost> 10 ' || fail "S1: $(grep S1 a.sym)"
grep '<name> "M1"' a.sym | grep -q '<riskStrategy> "No Risk".*<cost> 5 .*<riskCost> 5 ' || fail "M1: $(grep M1 a.sym)"
grep '<name> "D1"' a.sym | grep -q '<riskStrategy> "Careful".*<cost> 4 .*<riskCost> 8 ' || fail "D1: $(grep D1 a.sym)"

# The saved file loads without a warning and saves again to the same lines.
rm -f t.log
printf 'symsave %s\n' "$tmp/b.sym" | ui -model "$tmp/a.sym" >out 2>err
grep -q 'warning\|error' out err t.log && fail "reload: $(cat out err t.log)"
diff <(stable a.sym) <(stable b.sym) >&2 || fail "second save differs"

# The script commands of these records.
cat >cmds <<'CMDS'
addcurrency <currencyName> Krone <currencyCode> DKK <period> Jan <conversionRate> -2
addriskstrategy <riskStrategyName> Bold <riskStrategyAddition> 1
deletecurrency Default
deletecurrency XYZ
deleteriskstrategy "No Risk"
deleteriskstrategy Nope
addUom kg
renameUom t kg
deleteUom Default_UOM
addUomToCommodity <commodityName> Steel <uom> t <uomFactor> 2 <planningFactor> 3
symsave c.sym
CMDS
ui -model "$tmp/a.sym" <cmds >out 2>err
cat out err >all
has all 'Not allowed to delete the base currency "Default"'
has all 'Cannot delete currency code that does not exist "XYZ"'
has all 'Not allowed to delete the "No Risk" strategy '
has all 'Cannot delete strategy that does not exist "Nope"'
has all 'The kg unit of measure already exists'
has all 'The t cannot be renamed as kg'
has all 'The Default_UOM unit of measure cannot be deleted'
has c.sym 'addcurrency <currencyName> "Krone" <currencyCode> "DKK" <period> "Jan" <conversionRate> 1'
has c.sym 'addriskstrategy <riskStrategyName> "Bold" <riskStrategyMultiple> 1 <riskStrategyAddition> 1'
has c.sym 'addriskstrategy <riskStrategyName> "No Risk"'
echo ok
