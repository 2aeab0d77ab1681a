#!/usr/bin/env bash
# Load and import corrections through tav_ui: an imported unit change converts the quantities, node
# units are repaired at the end of a load, an imported revenue keeps Revenue = -Cost, old tags are
# renamed as the lookups compare them, objects without a name are refused, a second model loads as
# into a fresh program, and load failures end a "-xrnflow" batch with a failing exit status.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
FIX="$TAV_TESTDATA_DIR/symfile/save"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1
unset SETTINGSHOME

# A model whose commodity table gives Each (1, 1) and Box (12, 1); the arc is in Box, the Supply node
# names a unit nobody knows, and imports do not recompute the costs.
cat >units.sym <<'EOF'
addperiod <name> "Jan"
addperiod <name> "Feb"
addUom "Each"
addUom "Box"
addcommodity <name> "Chair" <planningUom> "Each"
addUomToCommodity <commodityName> "Chair" <uom> "Each" <uomFactor> 1 <planningFactor> 1
addUomToCommodity <commodityName> "Chair" <uom> "Box" <uomFactor> 12 <planningFactor> 1
addroot <updatePerImport> False
addnode <type> "Supply" <name> "S" <max> 100 <uom> "nonexistent"
addnode <type> "Demand" <name> "D" <min> 5 <cost> -4
addattach <node> "S" <commodity> "Chair" <in> False
addattach <node> "D" <commodity> "Chair" <in> True
addarc <commodity> "Chair" <from> "S" <to> "D" <uom> "Box" <max> 10
EOF
# each: lower case, the unit list's spelling is stored; Crate: a unit the table does not hold.
printf 'addarc <commodity> "Chair" <from> "S" <to> "D" <uom> "each"\naddnode <type> "Demand" <name> "D" <revenue> 7\n' >each.imp
printf 'addarc <commodity> "Chair" <from> "S" <to> "D" <uom> "Crate"\n' >crate.imp
printf 'symsave %s\nimport %s\nsymsave %s\nimport %s\nsymsave %s\n' "$work/loaded.sym" "$work/each.imp" \
    "$work/each.sym" "$work/crate.imp" "$work/crate.sym" | ui -model "$work/units.sym" >out 2>err
# field FILE RECORD NAME TAG: the values of a tag on the lines of one record and name, in file order.
field() { grep "^$2 .*\"$3\"" "$1" | grep -o "<$4> [^ ]*" | cut -d' ' -f2 | tr '\n' ' '; }
[ "$(field loaded.sym addnode S uom)" = '"Each" ' ] || fail "node unit not repaired: $(field loaded.sym addnode S uom)"
[ "$(field loaded.sym addarc S max)" = "10 10 " ] || fail "arc before the import: $(field loaded.sym addarc S max)"
[ "$(field each.sym addarc S uom)" = '"Each" ' ] || fail "imported unit: $(field each.sym addarc S uom)"
# 12 Box to 1 Each (the pair (12, 1)): 10 Box are 10/12 Each, as a replace or a unit deletion converts.
[ "$(field each.sym addarc S max)" = "0.8333333333 0.8333333333 " ] || fail "Box to Each did not convert: $(field each.sym addarc S max)"
[ "$(field each.sym addnode D cost)" = "-7 -7 " ] || fail "imported revenue left the cost: $(field each.sym addnode D cost)"
# A unit the table does not hold changes no number (and the arc is given its commodity's base unit).
[ "$(field crate.sym addarc S max)" = "0.8333333333 0.8333333333 " ] || fail "unknown unit changed numbers: $(field crate.sym addarc S max)"
[ "$(field crate.sym addarc S uom)" = '"Each" ' ] || fail "unknown unit kept: $(field crate.sym addarc S uom)"

# An imported unit change and the unit's deletion convert by the same table: 1 t = 1000 kg and
# 1 lb = 0.5 kg; the arc goes to t and back to kg, the Supply node to lb, with the values they began with.
cat >tons.sym <<'EOF'
addperiod <name> "P1"
adduom "kg"
adduom "t"
adduom "lb"
addcommodity <name> "A" <planningUom> "kg"
adduomtocommodity <commodityName> "A" <uom> "t" <uomFactor> 1 <planningFactor> 1000
adduomtocommodity <commodityName> "A" <uom> "lb" <uomFactor> 1 <planningFactor> 0.5
addnode <type> "Supply" <name> "S" <max> 10 <cost> 4
addnode <type> "Demand" <name> "D" <max> 5 <cost> -100
addattach <node> "S" <commodity> "A" <in> False
addattach <node> "D" <commodity> "A" <in> True
addarc <commodity> "A" <from> "S" <to> "D" <cost> 2 <max> 7 <min> 1
EOF
printf 'addarc <commodity> "A" <from> "S" <to> "D" <uom> "t"\naddnode <type> "Supply" <name> "S" <uom> "lb"\n' >tons.imp
printf 'import %s\nsymsave %s\ndeleteUom t\nsymsave %s\n' "$work/tons.imp" "$work/tons-in.sym" "$work/tons-back.sym" |
    ui -model "$work/tons.sym" >out 2>err
for check in "tons-in.sym addarc S max 0.007" "tons-in.sym addarc S min 0.001" "tons-in.sym addarc S cost 2000" \
             "tons-in.sym addnode S max 20" "tons-in.sym addnode S cost 2" \
             "tons-back.sym addarc S max 7" "tons-back.sym addarc S min 1" "tons-back.sym addarc S cost 2"; do
    set -- $check
    [ "$(field "$1" "$2" "$3" "$4")" = "$5 " ] || fail "$check: $(field "$1" "$2" "$3" "$4")"
done

# Old tags are renamed from their second character on, as the lookups compare them.
printf 'echo Xphase> v\n' >echo.sym
ui -model "$work/echo.sym" </dev/null >out 2>err
grep -q '^<period> v $' err || fail "old tag not renamed: $(cat err)"

# Objects without a name are refused with the record's line message and never saved.
cat >empty.sym <<'EOF'
addperiod <name> "P1"
addperiod <name> ""
addcommodity <name> "  "
addnode <type> "Supply" <name> ""
addcurrency <currencyName> "" <currencyCode> "EUR" <period> "P1" <conversionRate> 1
addnode <type> "Supply" <name> "Kept"
EOF
printf 'symsave %s\n' "$work/empty_out.sym" | ui -model "$work/empty.sym" >out 2>err
for n in 2 4; do
  grep -q "line $n - warning: <name> must be specified\.$" t.log || fail "line $n not refused: $(grep 'line ' t.log)"
done
grep -q 'line 3 - warning: Commodity name is empty\.$' t.log || fail "commodity not refused: $(grep 'line ' t.log)"
grep -q 'line 5 - warning: <currencyName> must be specified\.$' t.log || fail "currency not refused: $(grep 'line ' t.log)"
[ "$(grep -c '^addperiod' empty_out.sym)" -eq 1 ] || fail "empty period saved: $(grep addperiod empty_out.sym)"
grep -q '<name> ""' empty_out.sym && fail "an empty name was saved"
grep -q 'EUR' empty_out.sym && fail "the unnamed currency was saved"
grep -q '"Kept"' empty_out.sym || fail "the named node is missing"

# A second model loaded into the same program saves exactly as in a fresh program: nothing of the
# first model's units, currencies or risk strategies reaches it.
printf 'symsave %s\n' "$work/fresh.sym" | ui -model "$TAV_TESTDATA_DIR/solver/sd.sym" >/dev/null 2>err
printf 'symloadfile %s\nsymsave %s\n' "$TAV_TESTDATA_DIR/solver/sd.sym" "$work/second.sym" |
    ui -model "$FIX/network.sym" >/dev/null 2>err
[ -s second.sym ] || fail "second model not saved: $(cat err)"
diff <(stable fresh.sym) <(stable second.sym) >&2 || fail "the second model differs from a fresh load"

# Load results: under -xrnflow a load that stopped early ends the batch with a failing status.
printf 'adduom kg\naddcommodity <name> Steel <planningUom> kg\ndeleteuom kg\naddperiod <name> late\n' >stops.sym
gzip -c "$FIX/network.sym" | head -c 300 >cut.sym.gz
ui_status 'echo reached\n' -model "$work/cut.sym.gz" >out 2>err
grep -q 'could not be read to its end' t.log || fail "the cut file was not reported: $(tail t.log)"
[ "$rc" -eq 0 ] && grep -q reached err || fail "without -xrnflow the console goes on: $rc $(cat err)"
# case: ARGS | INPUT | expected status | text that must not appear
while IFS='|' read -r args input want never; do
  # shellcheck disable=SC2086
  ui_status "$input" $args >out 2>err
  [ "$rc" -eq "$want" ] || fail "$args / $input: status $rc, expected $want: $(cat err)"
  if [ -n "$never" ]; then ! grep -q "$never" out err || fail "$args / $input: the batch went on"; fi
done <<EOF
-xrnflow -model $work/cut.sym.gz|echo not-reached\n|1|not-reached
-xrnflow -model $work/stops.sym|echo not-reached\n|1|not-reached
-xrnflow -model $work/nosuch.sym|echo not-reached\n|1|not-reached
-xrnflow|symloadfile $work/cut.sym.gz\necho not-reached\n|1|not-reached
-xrnflow|symloadfile $work/stops.sym\necho not-reached\n|1|not-reached
-xrnflow|import $work/nosuch.imp\necho not-reached\n|1|not-reached
-xrnflow -model $work/units.sym|echo reached\n|0|
-xrnflow -model $work/units.sym|quit\necho not-reached\n|0|not-reached
-model $work/stops.sym|echo reached\n|0|
EOF
echo "engine_corrections: ok"
