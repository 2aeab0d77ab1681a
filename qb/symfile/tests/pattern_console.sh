#!/usr/bin/env bash
# Report patterns read through tav_ui ("loadsmartgraph") leave the working model alone: "new" in a
# pattern starts the pattern again, and the pattern's risk strategy and currency records do not reach
# the model's lists. "new" in an import still replaces the model.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1

cat >model.sym <<'SYM'
addperiod <name> "P1"
addUom "kg"
addriskstrategy <riskStrategyName> "Careful" <riskStrategyMultiple> 2
addriskstrategy <riskStrategyName> "Bold" <riskStrategyMultiple> 3
addcurrency <currencyName> "Euro" <currencyCode> "EUR" <period> "P1" <conversionRate> 0.9
addcommodity <name> "Widget"
addnode <type> "Supply" <name> "S1" <riskStrategy> "Careful" <currency> "EUR" <cost> 10
SYM
ui_status "symsave $work/plain.sym\n" -model model.sym >o 2>e
[ "$rc" -eq 0 ] && [ -s plain.sym ] || fail "plain save: $rc $(cat e)"

printf 'new\n' >newonly.smt
cat >newtwice.smt <<'SMT'
addnode <type> "Supply" <name> "S"
new
addnode <type> "Supply" <name> "T"
addperiod <name> "P1"
new
SMT
cat >lists.smt <<'SMT'
addperiod <name> "P1"
deleteriskstrategy "Careful"
addriskstrategy <riskStrategyName> "Bold" <riskStrategyMultiple> 9
addriskstrategy <riskStrategyName> "PatternOnly" <riskStrategyMultiple> 4
addcurrency <currencyName> "Pound" <currencyCode> "GBP" <period> "P1" <conversionRate> 0.8
deletecurrency "EUR"
addnode <type> "Supply" <name> "S"
SMT
for p in newonly newtwice lists; do
    ui_status "loadsmartgraph $work/$p.smt\nunloadsmartgraphs\nsymsave $work/$p.sym\n" -model model.sym >o 2>e
    [ "$rc" -eq 0 ] || fail "$p: tav_ui ended with $rc: $(cat e)"
    diff <(stable_here plain.sym) <(stable_here "$p.sym") || fail "$p: the pattern changed the model"
done

# "new" in an import: the model before it is gone, the lines after it make the new one.
cat >new.imp <<'IMP'
addnode <type> "Demand" <name> "Imported"
new
addperiod <name> "Z1"
addnode <type> "Supply" <name> "AfterNew"
IMP
ui_status "import $work/new.imp\nsymsave $work/imp.sym\n" -model model.sym >o 2>e
[ "$rc" -eq 0 ] || fail "import: tav_ui ended with $rc: $(cat e)"
grep -q '^addnode <type> "Supply" <name> "AfterNew"' imp.sym || fail "import: the node after \"new\" is missing"
! grep -q -e '"S1"' -e '"Imported"' -e '"Careful"' -e '"EUR"' imp.sym || fail "import: the old model survived \"new\""
echo "pattern_console: ok"
