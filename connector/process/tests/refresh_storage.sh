#!/bin/bash
# TavConnector end to end over the storage, forecast, fixed production and manufacturing packages:
# the storage file against its golden (network lines, then the block file lines), the forecast
# file, tav_ui loading every written file, files that start anew once per command, block sets that
# never outlive a failed refresh, and the exit of a storage package without branches.
set -u
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
data="$TAV_TESTDATA_DIR/connector/translator"
mkdir -p "$work/out"

# refresh NAME PACKAGES [OPTIONS...] [-mgr FILE] [-in DIR]: one tav::model refresh in a process of
# its own; its Tcl error (if any) is left in $work/NAME.err, its exit status in $status.
refresh() {
  local name=$1 packages=$2 in="$data/packages" options="" mgr=""
  shift 2
  while [ $# -gt 0 ]; do
    case $1 in
      -mgr) mgr="-mgr {$2}"; shift 2 ;;
      -in) in=$2; shift 2 ;;
      *) options="$options $1"; shift ;;
    esac
  done
  cat > "$work/$name.tcl" <<TCL
namespace eval tav { variable library {$bin}; variable metaDataDir {$data/meta} }
load {} Tav
if {[catch {tav::model refresh -packages {$packages}$options {$in} {$work/out} $mgr} message]} {
    set f [open {$work/$name.err} w]; puts \$f \$message; close \$f
}
TCL
  (cd "$work" && "$bin/TavConnector" "$work/$name.tcl" -log "$work/$name.log") > "$work/$name.stdout" \
      2> "$work/$name.stderr"
  status=$?
}

refresh main "Commodity Period Forecast Storage FixedProduction"
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/main.stderr")"
[ ! -e "$work/main.err" ] || fail "refresh failed: $(cat "$work/main.err")"
diff "$data/expected/storage.imp" "$work/out/storage.imp" > "$work/diff" || fail "storage file: $(cat "$work/diff")"
[ "$(wc -l < "$work/out/forecast.imp")" -eq 17 ] || fail "forecast file: $(cat "$work/out/forecast.imp")"
[ "$(head -n 1 "$work/out/forecast.imp")" = 'addroot <demandPlanName> "Forecast"' ] || fail "demand plan line"
grep -qx 'addcommodity <name> "Welder-Time" <commodityId> "W1-Time" <description> "Welding crew" <planningUom> "Hours"' \
    "$work/out/commodityManufacturing.imp" || fail "crew line"
[ -f "$work/out/fixedProduction.imp" ] || fail "no fixed production file"
for step in FixedProduction CommodityManufacturing Forecast Storage; do
  grep -q "Trace(1): Finished translator.Refresh$step" "$work/main.log" || fail "flow $step did not run"
done

ui_load_check "$work/saved.sym" "$work/out/model.imp" "$work/out/commodity.imp" \
    "$work/out/commodityManufacturing.imp" "$work/out/commodityGroup.imp" "$work/out/period.imp" \
    "$work/out/forecast.imp" "$work/out/storage.imp"
grep -q 'ST^DC^North^Bolt 9mm^Standard' "$work/saved.sym" || fail "storage node not in the model"
grep -q 'Welder-Time' "$work/saved.sym" || fail "crew time commodity not in the model"

# Every command starts its files anew: a second run into the same folder gives the same files.
snapshot() { (cd "$work/out" && for f in *; do echo "== $f"; cat "$f"; done); }
snapshot > "$work/first"
refresh again "Commodity Period Forecast Storage FixedProduction"
snapshot | diff "$work/first" - > "$work/diff" || fail "second run differs: $(cat "$work/diff")"
for packages in Storage Commodity; do
  refresh one "$packages"
  cp "$work/out/storage.imp" "$work/one.storage"; cp "$work/out/commodity.imp" "$work/one.commodity"
  refresh two "$packages"
  cmp -s "$work/one.storage" "$work/out/storage.imp" || fail "{$packages} twice: storage file grew"
  cmp -s "$work/one.commodity" "$work/out/commodity.imp" || fail "{$packages} twice: commodity file grew"
done

# {Configuration} alone appends to the "model.imp" that Root wrote just before.
printf '%s\n' '<configRules><page>' '<parameter name="usrmessage">Sample root</parameter>' \
    '<parameter name="baseDemand">Forecast</parameter>' '<parameter name="optimizationType">profit</parameter>' \
    '</page></configRules>' > "$work/profit.mgr"
refresh config "Configuration" -mgr "$work/profit.mgr"
grep -qx 'usrmessage "Sample root"' "$work/out/model.imp" || fail "model.imp lost Root's lines: $(cat "$work/out/model.imp")"
grep -qx 'addperiod <name> "2009-01-19"' "$work/out/model.imp" || fail "model.imp lacks the periods"

# A refresh that fails after the storage lines (the price pass of "profit" meets an item branch
# without item code) leaves the earlier storage file as it was, no file of its own, and no block
# sets for the next refresh's block file.
mkdir -p "$work/bad"
cp "$data/packages/"*.xml "$work/bad/"
sed -i '/<itemBranch>/,/<\/itemBranch>/ s|<itemCode>A9</itemCode>|<itemCode></itemCode>|' \
    "$work/bad/storage.xml"
cp "$work/out/storage.imp" "$work/before.storage"
ls "$work/out" > "$work/before.list"
cat > "$work/failing.tcl" <<TCL
namespace eval tav { variable library {$bin}; variable metaDataDir {$data/meta} }
load {} Tav
catch {tav::model refresh -packages {Storage} {$work/bad} {$work/out} -mgr {$work/profit.mgr}} message
puts "first: \$message"
file copy -force {$work/out/storage.imp} {$work/failed.storage}
tav::model refresh -packages {Commodity Period} {$data/packages} {$work/out}
puts "second done"
TCL
"$bin/TavConnector" "$work/failing.tcl" -log "$work/failing.log" > "$work/failing.stdout" 2>&1 \
    || fail "failing script: $(cat "$work/failing.stdout")"
grep -q "^first: .*Missing itemCode in ItemBranch" "$work/failing.stdout" || fail "the price pass did not fail"
grep -qx "second done" "$work/failing.stdout" || fail "second refresh: $(cat "$work/failing.stdout")"
cmp -s "$work/before.storage" "$work/failed.storage" || fail "the failed refresh changed the storage file"
ls "$work/out" | diff "$work/before.list" - || fail "the failed refresh left files: $(ls "$work/out")"
cmp -s "$work/failed.storage" "$work/out/storage.imp" || fail "block lines reached the storage file"

# A storage package without branches ends the process with 255 and leaves no file.
cp "$TAV_TESTDATA_DIR/connector/states/storage_no_branch.xml" "$work/bad/storage.xml"
rm -f "$work/out/"*
refresh nobranch "Storage" -gzip -in "$work/bad"
[ "$status" -eq 255 ] || fail "no-branch exit status $status"
[ "$(cat "$work/nobranch.stderr")" = "No branch information found. Aborting refresh." ] \
    || fail "stderr: $(cat "$work/nobranch.stderr")"
[ -z "$(ls -A "$work/out")" ] || fail "files left by the ended refresh: $(ls -A "$work/out")"
# Damaged storage data: an item storage of an item no package read, a negative storage cost, a
# policy whose minimum is above its maximum, a bucket after the last period and an item storage
# whose buckets all start no period are each warned about and left out, so tav_ui loads the files
# without a warning.
mkdir -p "$work/damaged"
cp "$data/packages/"*.xml "$work/damaged/"
sed -i -e '0,/<itemCode>A<\/itemCode>/ s|<itemCode>A</itemCode>|<itemCode>NOSUCH</itemCode>|' \
    -e '0,/<storageCost>0.3<\/storageCost>/ s|<storageCost>0.3</storageCost>|<storageCost>-0.3</storageCost>|' \
    -e '0,/<maximumLevel>200<\/maximumLevel>/ s|<maximumLevel>200</maximumLevel>|<maximumLevel>5</maximumLevel>|' \
    -e '/<itemCode>C<\/itemCode>/,/<\/itemStorage>/ s|2009-01-19|2009-01-26|' \
    -e '/<itemCode>B<\/itemCode>/,/<\/itemStorage>/ s|2009-01|2010-01|g' \
    "$work/damaged/storage.xml"
rm -f "$work/out/"*
refresh damaged "Commodity Period Storage" -in "$work/damaged"
[ "$status" -eq 0 ] && [ ! -e "$work/damaged.err" ] || fail "damaged refresh: $(cat "$work/damaged.err" 2>/dev/null)"
for warning in 'Ignoring storage of item "NOSUCH" at branch "P1"' 'Ignoring negative storageCost "-0.30"' \
    'Ignoring inventory policy levels (minimumLevel "10.00", maximumLevel "5.00")' \
    'Ignoring storage bucket for item "C" at branch "P1" in "2009-01-26"' \
    'Ignoring storage of item "B" at branch "P1": it has no bucket in a period of the model.'; do
  grep -qF "$warning" "$work/damaged.log" || fail "no warning $warning: $(grep Warning "$work/damaged.log")"
done
grep -q 'NOSUCH' "$work/out/storage.imp" && fail "the unknown item reached the storage file"
ui_load_check "$work/damaged.sym" "$work/out/model.imp" "$work/out/commodity.imp" "$work/out/period.imp" \
    "$work/out/storage.imp"
echo "ok"
