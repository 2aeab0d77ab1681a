#!/usr/bin/env bash
# Every record family through tav_ui: a small model per family, pushed to its edges (names with
# blanks, commas, apostrophes and non-ASCII letters, long texts, free texts with double quotes,
# values from 0 to infinity), is loaded and saved, and the saved file loads and saves again byte
# for byte; the texts the writer can carry come back as they were written.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1

periods='addperiod <name> "P 1"
addperiod <name> "P 2"
addperiod <name> "P 3"
'
net='addcommodity <name> "Steel, hot"
addnode <type> "Supply" <name> "  Mine Nord  " <integrationId> " M 1 " <x> -5 <max> 1e15 <cost> -3
addnode <type> "Supply" <name> "Mine Nord" <integrationId> "M 1" <period> "P 3" <max> "+infinity" <cost> 0
addnode <type> "Demand" <name> "Kunde Süd" <min> 0.000000001 <max> 40
addattach <node> "Mine Nord" <integrationId> "M 1" <commodity> "Steel, hot" <in> False
addattach <node> "Kunde Süd" <commodity> "Steel, hot" <in> True
addarc <commodity> "Steel, hot" <from> "Mine Nord" <fromId> "M 1" <to> "Kunde Süd" <name> "Arc '"'"'a'"'"'" <period> "P 1" <cost> 2.5
'
long=$(printf "x%.0s" $(seq 1 240))
# A free text longer than the reader's value buffer of 512 bytes.
text=$(printf "d%.0s" $(seq 1 1500))

# name|model text (after the periods)|texts that must be in the first save, one per line
cases=(
"commodities|addcommodity <name> \"Pipe 3/4'\" <description> '3/4\" pipe, \"sch 40\"' <family> 'Fam \"A\"'
addcommodity <name> \"Ünïcødé $long\" <description> \"tab	inside\"
addcommodity <name> \"Long\" <description> \"$text\" <family> \"$text\"
addcommodity <name> \"All\" <description> x\"y'z\`w|<description> '3/4\" pipe, \"sch 40\"' <family> 'Fam \"A\"'
<description> \"x'y'z\`w\"
<description> \"$text\" <family> \"$text\""
"network|$net|<name> \"Mine Nord\" <integrationId> \"M 1\"
<max> 1000000000000000 <cost> -3
<max> +infinity <cost> 0
<name> \"Arc 'a'\""
"user fields|$net
addnode <type> \"Demand\" <name> \"Kunde Süd\" <userDefinedField1> 'said \"yes\"' <userDefinedField4> \"a, b\" <userDefinedField2> \"$text\"
addarc <commodity> \"Steel, hot\" <from> \"Mine Nord\" <fromId> \"M 1\" <to> \"Kunde Süd\" <userDefinedField3> \"$text\" <userDefinedField4> 'arc \"q\"'|<userDefinedField1> 'said \"yes\"'
<userDefinedField4> \"a, b\"
<userDefinedField2> \"$text\"
<userDefinedField3> \"$text\" <userDefinedField4> 'arc \"q\"'"
"risk and currency|addriskstrategy <riskStrategyName> \"Careful\" <riskStrategyDescription> 'the \"safe\" one' <riskStrategyMultiple> 1.5 <riskStrategyAddition> -2
addcurrency <currencyName> \"Euro\" <currencyCode> \"EUR\" <period> \"P 1\" <conversionRate> 0.5
addcurrency <currencyName> \"Euro\" <currencyCode> \"EUR\" <period> \"P 3\" <conversionRate> 2
addperiod <name> 'Week \"4\"'
addcurrency <currencyName> \"Euro\" <currencyCode> \"EUR\" <period> 'Week \"4\"' <conversionRate> 3|<riskStrategyDescription> 'the \"safe\" one'
<currencyCode> \"EUR\" <period> \"P 3\" <conversionRate> 2
<currencyCode> \"EUR\" <period> \"Week '4'\" <conversionRate> 3"
"groups|addcommodity <name> \"Coil\"
addcommoditygroup \"Flat, rolled\" '12\" wide' \"Commodity Groups\"
addcommoditytogroup \"Coil\" \"Flat, rolled\"
addperiodgrouplevel \"Halves\"
addperiodgroup \"Erste Hälfte\" \"Halves\"
addperiodtogroup \"P 1\" \"Erste Hälfte\"
addreportgroup <group> \"Weekly\" <groupdesc> 'the \"main\" ones'
addreportgroup <group> \"Long\" <groupdesc> \"$text\"|addcommoditygroup \"Flat, rolled\" '12\" wide' \"Commodity Groups\"
addperiodgroup \"Erste Hälfte\" \"Halves\"
<groupdesc> 'the \"main\" ones'
<groupdesc> \"$text\""
"scenarios|addevent <eventName> \"Strike\" <eventType> \"Unplanned\" <description> 'the \"big\" one\\nsecond line'
addscenario <scenarioName> \"What if\" <description> 'a \"what if\"' <showInKpiView> \"false\" <red> \"0\" <green> \"255\" <blue> \"7\"
addeventtoscenario <eventName> \"Strike\" <scenarioName> \"What if\"|<description> 'the \"big\" one\\nsecond line'
<description> 'a \"what if\"'"
"sets and messages|$net
addnodetoset \"Set, one\" \"Kunde Süd\" \"undefined\"
setinfotitle \"Set, one\" \"Title\"
setinfotext \"Set, one\" \"$long\"
setinfotext \"Set, one\" \"\"
usrmessage \"first\"|addnodetoset \"Set, one\" \"Kunde Süd\" \"undefined\"
usrmessage \"first\""
)

for entry in "${cases[@]}"; do
  IFS='|' read -r name model expected <<<"${entry//$'\n'/$'\x1f'}"
  model=${model//$'\x1f'/$'\n'}
  expected=${expected//$'\x1f'/$'\n'}
  printf '%s%s\n' "$periods" "$model" >m.sym
  rm -f t.log
  printf 'symsave %s\n' "$work/one.sym" | ui -model "$work/m.sym" >out 2>err
  [ -s one.sym ] || fail "$name: not saved: $(cat err)"
  if grep -q 'line [0-9]* - error' t.log; then fail "$name: $(grep 'line [0-9]* - error' t.log)"; fi
  while IFS= read -r text; do
    [ -z "$text" ] || grep -qF -- "$text" one.sym || fail "$name: missing $text in: $(grep -v '^#' one.sym | grep -v '^addroot\|^addhideshow\|^addalert')"
  done <<<"$expected"
  printf 'symsave %s\n' "$work/two.sym" | ui -model "$work/one.sym" >out 2>err
  diff <(stable_here one.sym) <(stable_here two.sym) >&2 || fail "$name: the saved model does not save again the same"
done
