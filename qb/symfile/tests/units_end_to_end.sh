#!/usr/bin/env bash
# Units, batch scripts, currencies and risk strategies through tav_ui: a model loaded with "-model"
# reports its refused lines, saves them back, prices its nodes under "No Risk" or their strategy,
# loads and saves again to the same file; the script commands of these records answer as specified.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
FIX="$TAV_TESTDATA_DIR/symfile/units"
cd "$work"
private_home
unset SETTINGSHOME
export TAV_NO_PANIC_SAVE=1
# has FILE TEXT...: every text stands in the file.
has() {
  local file=$1 text
  shift
  for text in "$@"; do grep -qF -- "$text" "$file" || fail "$file lacks: $text"; done
}

printf 'symsave %s\n' "$work/a.sym" | ui -model "$FIX/model.sym" >out 2>err
[ -s a.sym ] || fail "a.sym not written: $(cat out err)"
# The load's messages go to the log in the console.
cat out err t.log >all
has all 'line 10 - warning: Batch script sequence value 1 already exists.' \
  'line 14 - warning: Cannot find <period>, P9.' \
  'line 21 - warning: Cannot find X. Line ignored.'
has t.log 'Missing or Zero value in <uomFactor> is set to 1 as a default value'

has a.sym 'addUom "kg"' 'addUom "t"'
grep -q '^addUom "KG"' a.sym && fail "a unit differing only in case was added"
has a.sym 'addbatchsequencescript <sequence> 1 <script> "a.tcl"' \
  'addbatchsequencescript <sequence> 0 <script> "night run.tcl"'
grep -q 'b\.tcl' a.sym && fail "the duplicate sequence was kept"
has a.sym 'addcurrency <currencyName> "Euro" <currencyCode> "EUR" <period> "Jan" <conversionRate> 1' \
  'addcurrency <currencyName> "Pound" <currencyCode> "GBP" <period> "Jan" <conversionRate> 1.25'
grep -q 'CHF' a.sym && fail "a currency of an unknown period was kept"
has a.sym 'addriskstrategy <riskStrategyName> "No Risk" <riskStrategyDescription> "No Risk" <riskStrategyMultiple> 1 <riskStrategyAddition> 0' \
  'addriskstrategy <riskStrategyName> "Careful" <riskStrategyDescription> "Be careful" <riskStrategyMultiple> 1.5 <riskStrategyAddition> 2'
grep -q '"Gone"' a.sym && fail "the deleted strategy is still named"
# Under "No Risk" the risk adjusted cost is the cost; M1's deleted strategy falls back to it.
# node|strategy|cost|risk adjusted cost
for row in 'S1|No Risk|10|10' 'M1|No Risk|5|5' 'D1|Careful|4|8'; do
  IFS='|' read -r node strategy cost risk <<<"$row"
  grep "<name> \"$node\"" a.sym | grep -q "<riskStrategy> \"$strategy\".*<cost> $cost .*<riskCost> $risk " ||
    fail "$node: $(grep "$node" a.sym)"
done

# The saved file loads without a warning and saves again to the same lines.
rm -f t.log
printf 'symsave %s\n' "$work/b.sym" | ui -model "$work/a.sym" >out 2>err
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
ui -model "$work/a.sym" <cmds >out 2>err
cat out err >all
has all 'Not allowed to delete the base currency "Default"' \
  'Cannot delete currency code that does not exist "XYZ"' \
  'Not allowed to delete the "No Risk" strategy ' \
  'Cannot delete strategy that does not exist "Nope"' \
  'The kg unit of measure already exists' \
  'The t cannot be renamed as kg' \
  'The Default_UOM unit of measure cannot be deleted'
has c.sym 'addcurrency <currencyName> "Krone" <currencyCode> "DKK" <period> "Jan" <conversionRate> 1' \
  'addriskstrategy <riskStrategyName> "Bold" <riskStrategyMultiple> 1 <riskStrategyAddition> 1' \
  'addriskstrategy <riskStrategyName> "No Risk"'

# A rate typed at the console converts the nodes of its currency again, and a deleted currency's
# nodes go over to the base currency; the nodes of another currency keep their amounts.
cat >cur.sym <<'EOF'
addroot <baseCurrency> "EUR"
addperiod <name> Jan
addcurrency <currencyName> "Euro" <currencyCode> "EUR" <period> "Jan" <conversionRate> 1
addcurrency <currencyName> "Pound" <currencyCode> "GBP" <period> "Jan" <conversionRate> 1.25
addcommodity <name> Steel
addnode <type> Supply <name> S1 <currency> "GBP" <max> 100 <cost> 10
addnode <type> Supply <name> S2 <currency> "EUR" <max> 100 <cost> 10
EOF
printf '%s\n' 'addcurrency <currencyName> Pound <currencyCode> GBP <period> Jan <conversionRate> 2' 'symsave d1.sym' \
  'deletecurrency GBP' 'symsave d2.sym' | ui -model "$work/cur.sym" >out 2>err
amounts() { grep "^addnode .*<name> \"$2\"" "$1" | sed 's/.*<currency> "\([^"]*\)".* <cost> \([^ ]*\) <costincurrency> \([^ ]*\).*/\1 \2 \3/'; }
# file|node|currency cost cost-in-currency
for row in 'd1.sym|S1|GBP 10 20' 'd1.sym|S2|EUR 10 10' 'd2.sym|S1|EUR 10 10' 'd2.sym|S2|EUR 10 10'; do
  IFS='|' read -r file node want <<<"$row"
  [ "$(amounts "$file" "$node")" = "$want" ] || fail "$file $node: $(amounts "$file" "$node"), not $want"
done

# The demand of 10 that two supplies S1 and S2 (written before this) meet, with their arcs.
two_supplies() {
  cat <<'EOF'
addnode <type> Demand <name> D1 <min> 10 <max> 10
addattach <node> S1 <commodity> Steel <in> False
addattach <node> S2 <commodity> Steel <in> False
addattach <node> D1 <commodity> Steel <in> True
addarc <commodity> Steel <from> S1 <to> D1
addarc <commodity> Steel <from> S2 <to> D1
EOF
}

# A strategy given a new multiple at the console prices its nodes with it at once: the solve takes
# S2 (cost 20) over S1 (10 at three times), as it does for the model loaded with that multiple.
{ cat <<'EOF'
addroot <solveWithRiskCost> True
addperiod <name> Jan
addriskstrategy <riskStrategyName> "Careful" <riskStrategyMultiple> 1.5
addcommodity <name> Steel
addnode <type> Supply <name> S1 <riskStrategy> "Careful" <max> 100 <cost> 10
addnode <type> Supply <name> S2 <max> 100 <cost> 20
EOF
two_supplies; } >risk.sym
printf '%s\n' 'addriskstrategy <riskStrategyName> Careful <riskStrategyMultiple> 3' 'symsave r1.sym' 'solve' |
  ui -model "$work/risk.sym" >out 2>err
grep '^addnode .*<name> "S1"' r1.sym | grep -q '<riskCost> 30 ' || fail "S1 not repriced: $(grep '"S1"' r1.sym)"
grep -q 'Total cost   = 200.000000' out err t.log || fail "solve with the new multiple: $(grep -i 'total cost' out err t.log)"

# A rate imported from an ".imp" file at the console (whose values the import leaves to the next
# solve) prices the solve: S1's 30 pounds at one euro a pound, not at the old two; the amount in
# pounds the model holds stays.
{ cat <<'EOF'
addroot <baseCurrency> "EUR" <currencymodel> True
addperiod <name> Jan
addcurrency <currencyName> "Euro" <currencyCode> "EUR" <period> "Jan" <conversionRate> 1
addcurrency <currencyName> "Pound" <currencyCode> "GBP" <period> "Jan" <conversionRate> 2
addcommodity <name> Steel
addnode <type> Supply <name> S1 <currency> "GBP" <costincurrency> 30 <max> 100
addnode <type> Supply <name> S2 <currency> "EUR" <costincurrency> 20 <max> 100
EOF
two_supplies; } >rate.sym
echo 'addcurrency <currencyName> Pound <currencyCode> GBP <period> Jan <conversionRate> 1' >rate.imp
rm -f t.log
printf '%s\n' "import $work/rate.imp" 'solve' 'symsave rate_out.sym' | ui -model "$work/rate.sym" >out 2>err
grep -q 'Total cost   = 200.000000' out err t.log || fail "solve after the imported rate: $(grep -i 'total cost' out err t.log)"
[ "$(amounts rate_out.sym S1)" = "GBP 30 30" ] || fail "S1 after the solve: $(amounts rate_out.sym S1)"
# The same with a base amount for S2 on a line of the file: that line keeps its own amount, and the
# rate reprices S1 as the currency model says, instead of the file's kind of amounts turning S1's
# 30 pounds into 15 for the solve.
printf '%s\n' 'addcurrency <currencyName> Pound <currencyCode> GBP <period> Jan <conversionRate> 1' \
  'addnode <type> Supply <name> S2 <cost> 25' >rate2.imp
rm -f t.log
printf '%s\n' "import $work/rate2.imp" 'solve' 'symsave rate_out.sym' | ui -model "$work/rate.sym" >out 2>err
grep -q 'Total cost   = 250.000000' out err t.log || fail "solve after the imported rate and cost: $(grep -i 'total cost' out err t.log)"
[ "$(amounts rate_out.sym S1)" = "GBP 30 30" ] || fail "S1 after the imported rate and cost: $(amounts rate_out.sym S1)"
[ "$(amounts rate_out.sym S2)" = "EUR 25 25" ] || fail "S2 after the imported rate and cost: $(amounts rate_out.sym S2)"

# A file keeps the amounts it gives: one that gives only base amounts (as a connector refresh of a
# currency model does) or only amounts in currency has the other kind computed from them, a line at
# a time while it is read and again at its end; with both, the model's setting says which counts.
# S1 is in pounds at two a euro.
# currency model|S1's amounts on the line|S1's currency cost cost-in-currency after the load
for row in 'True|<cost> 10|GBP 10 20' 'True|<costincurrency> 20|GBP 10 20' 'True|<cost> 99 <costincurrency> 20|GBP 10 20' \
           'False|<cost> 10|GBP 10 20' 'False|<costincurrency> 20|GBP 10 20' 'False|<cost> 10 <costincurrency> 99|GBP 10 20'; do
  IFS='|' read -r model given want <<<"$row"
  cat >given.sym <<EOF
addroot <baseCurrency> "EUR" <currencymodel> $model
addperiod <name> Jan
addcurrency <currencyName> "Euro" <currencyCode> "EUR" <period> "Jan" <conversionRate> 1
addcurrency <currencyName> "Pound" <currencyCode> "GBP" <period> "Jan" <conversionRate> 2
addcommodity <name> Steel
addnode <type> Supply <name> S1 <currency> "GBP" $given <max> 100
EOF
  printf '%s\n' 'symsave given_out.sym' | ui -model "$work/given.sym" >out 2>err
  [ "$(amounts given_out.sym S1)" = "$want" ] || fail "$model, $given: $(amounts given_out.sym S1), not $want"
  # Saved with both kinds, the model reads back as it was.
  printf '%s\n' 'symsave given_again.sym' | ui -model "$work/given_out.sym" >out 2>err
  [ "$(amounts given_again.sym S1)" = "$want" ] || fail "$model, $given, reloaded: $(amounts given_again.sym S1)"
done

# A currency model whose file first gives a base amount (S2's) and then S1's amount in pounds on a
# later line of S1: that amount is kept too, as the model's setting says once the file has given
# both kinds, instead of being computed over from S1's base amount with the mode of the lines before.
cat >kinds.sym <<'EOF'
addroot <baseCurrency> "EUR" <currencymodel> True
addperiod <name> Jan
addcurrency <currencyName> "Euro" <currencyCode> "EUR" <period> "Jan" <conversionRate> 1
addcurrency <currencyName> "Pound" <currencyCode> "GBP" <period> "Jan" <conversionRate> 2
addcommodity <name> Steel
addnode <type> Supply <name> S2 <currency> "EUR" <cost> 10 <max> 100
addnode <type> Supply <name> S1 <currency> "GBP" <max> 100
addnode <type> Supply <name> S1 <period> Jan <costincurrency> 20
EOF
printf '%s\n' 'symsave kinds_out.sym' | ui -model "$work/kinds.sym" >out 2>err
[ "$(amounts kinds_out.sym S1)" = "GBP 10 20" ] || fail "S1 of both kinds: $(amounts kinds_out.sym S1)"
[ "$(amounts kinds_out.sym S2)" = "EUR 10 10" ] || fail "S2 of both kinds: $(amounts kinds_out.sym S2)"

# A file that gives base amounts on some objects and amounts in currency on others keeps what it
# gives per object: a node or arc whose lines gave one kind only has the other computed from it at
# the file's end (here from the rates of the base currency made there, not the factor 1 of the
# lines before it), and a line read after the other kind came keeps its own. Euros are at two and
# four in P0 and P1 (pounds at two and four a euro).
# periods FILE RECORD NAME: per line of the record naming NAME, its period, cost and cost in currency.
periods() { grep "^$2 .*$3" "$1" | sed 's/.* <period> "\([^"]*\)".* <cost> \([^ ]*\) <costincurrency> \([^ ]*\).*/\1 \2 \3/' | paste -sd' '; }
cat >mixed1.sym <<'EOF'
addperiod <name> "P0"
addperiod <name> "P1"
addcurrency <currencyName> "Euro" <currencyCode> "EUR" <period> "P0" <conversionRate> 2
addcurrency <currencyName> "Euro" <currencyCode> "EUR" <period> "P1" <conversionRate> 4
addcommodity <name> "Steel"
addnode <type> "Supply" <name> "S" <currency> "EUR" <costincurrency> 8
addnode <type> "Demand" <name> "D" <cost> 5
EOF
for model in False True; do
  cat >"mixed2$model.sym" <<EOF
addroot <baseCurrency> "EUR" <currencymodel> $model
addperiod <name> P0
addperiod <name> P1
addcurrency <currencyName> "Euro" <currencyCode> "EUR" <period> "P0" <conversionRate> 1
addcurrency <currencyName> "Euro" <currencyCode> "EUR" <period> "P1" <conversionRate> 1
addcurrency <currencyName> "Pound" <currencyCode> "GBP" <period> "P0" <conversionRate> 2
addcurrency <currencyName> "Pound" <currencyCode> "GBP" <period> "P1" <conversionRate> 4
addcommodity <name> Steel
addnode <type> Supply <name> S2 <currency> "EUR" <cost> 10 <max> 100
addnode <type> Supply <name> S1 <currency> "GBP" <costincurrency> 20 <max> 100
addnode <type> Demand <name> D1 <min> 5 <max> 5
addattach <node> "S1" <commodity> "Steel" <in> False
addattach <node> "D1" <commodity> "Steel" <in> True
addarc <from> S1 <to> D1 <commodity> Steel <currency> "GBP" <period> P0 <costincurrency> 1
addarc <from> S1 <to> D1 <commodity> Steel <period> P1 <costincurrency> 2
EOF
done
# file|record|name|P0 and P1: period cost cost-in-currency
for row in 'mixed1|addnode|"S"|P0 4 8 P1 2 8' 'mixed1|addnode|"D"|P0 5 5 P1 5 5' \
           'mixed2False|addnode|"S1"|P0 10 20 P1 5 20' 'mixed2False|addnode|"S2"|P0 10 10 P1 10 10' \
           'mixed2False|addarc|"S1"|P0 0.5 1 P1 0.5 2' 'mixed2True|addnode|"S1"|P0 10 20 P1 5 20' \
           'mixed2True|addnode|"S2"|P0 10 10 P1 10 10' 'mixed2True|addarc|"S1"|P0 0.5 1 P1 0.5 2'; do
  IFS='|' read -r file record name want <<<"$row"
  printf '%s\n' "symsave ${file}_out.sym" | ui -model "$work/$file.sym" >out 2>err
  [ "$(periods "${file}_out.sym" "$record" "$name")" = "$want" ] ||
    fail "$file, $record $name: $(periods "${file}_out.sym" "$record" "$name"), not $want"
  # The save gives both kinds everywhere: it reads back as it was.
  printf '%s\n' "symsave ${file}_again.sym" | ui -model "$work/${file}_out.sym" >out 2>err
  diff <(stable_here "${file}_out.sym") <(stable_here "${file}_again.sym") >&2 || fail "$file: the reload's save differs"
done
# The same for an import: its line giving S1's pounds after S2's base amount keeps them.
head -n 8 mixed2False.sym >mixedimp.sym
printf '%s\n' 'addnode <type> Supply <name> S2 <currency> "EUR" <cost> 10 <max> 100' \
  'addnode <type> Supply <name> S1 <currency> "GBP" <cost> 3 <max> 100' >>mixedimp.sym
printf '%s\n' 'addnode <type> Supply <name> S2 <cost> 25' 'addnode <type> Supply <name> S1 <period> P1 <costincurrency> 40' >mixed.imp
printf '%s\n' "import $work/mixed.imp" 'symsave mixedimp_out.sym' | ui -model "$work/mixedimp.sym" >out 2>err
[ "$(periods mixedimp_out.sym addnode '"S1"')" = "P0 3 6 P1 10 40" ] || fail "S1 after the mixed import: $(periods mixedimp_out.sym addnode '"S1"')"
[ "$(periods mixedimp_out.sym addnode '"S2"')" = "P0 25 25 P1 25 25" ] || fail "S2 after the mixed import: $(periods mixedimp_out.sym addnode '"S2"')"

# An imported arc line's amounts and currency reach the twins at once, as a node line's do: the
# import leaves the costs to the next solve, and a save before it kept the pair apart (a currency
# model read the stale twin back and lost the cost given). The arc is in pounds at two a euro in Jan
# and four in Feb (dollars at three and five) and holds 1 and 2 euros, or 1 and 2 pounds.
arc_amounts() { grep '^addarc ' "$1" | sed 's/.* <period> "\([^"]*\)".* <cost> \([^ ]*\) <costincurrency> \([^ ]*\) <riskCost> \([^ ]*\).*/\1 \2 \3 \4/' | paste -sd' '; }
# currency model|the import line's tags|Jan and Feb: period cost cost-in-currency risk adjusted cost
for row in 'False|<period> Feb <cost> 7|Jan 1 2 1 Feb 7 28 7' 'False|<period> Feb <costincurrency> 6|Jan 1 2 1 Feb 1.5 6 1.5' \
           'False|<currency> "USD"|Jan 1 3 1 Feb 2 10 2' 'True|<period> Feb <cost> 7|Jan 0.5 1 0.5 Feb 7 28 7' \
           'True|<period> Feb <costincurrency> 6|Jan 0.5 1 0.5 Feb 1.5 6 1.5' \
           'True|<currency> "USD"|Jan 0.3333333333 1 0.3333333333 Feb 0.4 2 0.4' \
           'True|<currency> "USD" <period> Jan <cost> 6|Jan 6 18 6 Feb 0.4 2 0.4'; do
  IFS='|' read -r model given want <<<"$row"
  kind=cost
  [ "$model" = True ] && kind=costincurrency
  cat >arcm.sym <<EOF
addroot <baseCurrency> "EUR" <currencymodel> $model
addperiod <name> Jan
addperiod <name> Feb
addcurrency <currencyName> "Euro" <currencyCode> "EUR" <period> "Jan" <conversionRate> 1
addcurrency <currencyName> "Euro" <currencyCode> "EUR" <period> "Feb" <conversionRate> 1
addcurrency <currencyName> "Pound" <currencyCode> "GBP" <period> "Jan" <conversionRate> 2
addcurrency <currencyName> "Pound" <currencyCode> "GBP" <period> "Feb" <conversionRate> 4
addcurrency <currencyName> "Dollar" <currencyCode> "USD" <period> "Jan" <conversionRate> 3
addcurrency <currencyName> "Dollar" <currencyCode> "USD" <period> "Feb" <conversionRate> 5
addcommodity <name> Steel
addnode <type> Supply <name> S1 <max> 100
addnode <type> Demand <name> D1 <min> 5 <max> 5
addattach <node> "S1" <commodity> "Steel" <in> False
addattach <node> "D1" <commodity> "Steel" <in> True
addarc <from> S1 <to> D1 <commodity> Steel <currency> "GBP" <period> Jan <$kind> 1
addarc <from> S1 <to> D1 <commodity> Steel <period> Feb <$kind> 2
EOF
  echo "addarc <from> S1 <to> D1 <commodity> Steel $given" >arc.imp
  printf '%s\n' "import $work/arc.imp" 'symsave arc_out.sym' | ui -model "$work/arcm.sym" >out 2>err
  [ "$(arc_amounts arc_out.sym)" = "$want" ] || fail "$model, $given: $(arc_amounts arc_out.sym), not $want"
  printf '%s\n' 'symsave arc_again.sym' | ui -model "$work/arc_out.sym" >out 2>err
  [ "$(arc_amounts arc_again.sym)" = "$want" ] || fail "$model, $given, reloaded: $(arc_amounts arc_again.sym)"
done

# A unit taken from a commodity at the console moves the nodes and arcs on it to the commodity's
# planning unit at once, as the next load would.
{ cat <<'EOF'
addperiod <name> Jan
addUom "t"
addUom "kg"
addcommodity <name> Steel <planningUom> "kg"
addUomToCommodity <commodityName> Steel <uom> t <uomFactor> 1 <planningFactor> 2
addnode <type> Supply <name> S1 <uom> t <max> 100 <cost> 10
addnode <type> Supply <name> S2 <uom> kg <max> 100 <cost> 30
EOF
two_supplies; } >unit.sym
printf '%s\n' 'deleteUomFromCommodity <commodityName> Steel <uom> t' 'symsave unit_out.sym' | ui -model "$work/unit.sym" >out 2>err
for line in '^addnode .*<name> "S1"' '^addarc .*<from> "S1"'; do
  grep "$line" unit_out.sym | grep -q '<uom> "kg"' || fail "still on t: $(grep "$line" unit_out.sym)"
done
# S1's 100 t (200 kg) at 10 a tonne stay the same amounts in kg.
grep '^addnode .*<name> "S1"' unit_out.sym | grep -q '<max> 200 <cost> 5 ' || fail "S1 not converted: $(grep '^addnode .*<name> "S1"' unit_out.sym)"
# A load keeps an arc's hand-typed risk adjusted cost marked under a real strategy (the strategy gives
# the value); once the strategy is deleted the arc is under "No Risk" and keeps the value it had.
cat >arcflag.sym <<'SYM'
addperiod <name> P1
addcommodity <name> "C"
addriskstrategy <riskStrategyName> "R0" <riskStrategyMultiple> 2 <riskStrategyAddition> 5
addnode <type> "Supply" <name> "S"
addnode <type> "Demand" <name> "D"
addattach <node> "S" <commodity> "C" <in> False
addattach <node> "D" <commodity> "C"
addarc <commodity> "C" <from> "S" <to> "D" <riskStrategy> "R0" <period> P1 <cost> 1 <riskCost> 42 <riskCostChanged> 1
SYM
printf '%s\n' 'symsave arcflag1.sym' 'deleteriskstrategy R0' 'symsave arcflag2.sym' | ui -model "$work/arcflag.sym" >out 2>err
for f in arcflag1 arcflag2; do
  grep '^addarc' $f.sym | grep -q '<riskCost> 7 .*<riskCostChanged> 1' || fail "$f: $(grep '^addarc' $f.sym)"
done
# A console started without a model file works on a new one: records typed before the first save
# reach the saved file, and a unit added before stays known.
printf '%s\n' 'addcommodity <name> Foo' 'addUom kg' 'addroot <demandPlanName> Plan' 'symsave bare.sym' 'addUom kg' |
  ui >out 2>err
grep -q '^addcommodity <name> "Foo"' bare.sym || fail "no model: commodity lost: $(grep addcommodity bare.sym)"
grep -q '^addUom "kg"' bare.sym || fail "no model: unit lost: $(grep addUom bare.sym)"
grep -q '<demandPlanName> "Plan"' bare.sym || fail "no model: root line lost"
cat out err >bare.out
grep -q 'The kg unit of measure already exists' bare.out || fail "no model: unit forgotten: $(cat bare.out)"
echo ok
