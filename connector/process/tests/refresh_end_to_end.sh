#!/bin/bash
# TavConnector end to end: a script loads the Tav package and refreshes the Commodity and Period
# packages of the sample extract; the configured command files, the log and the exit line are checked.
set -u
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
data="$TAV_TESTDATA_DIR/connector/translator"

mkdir -p "$work/out"
cat > "$work/run.tcl" <<TCL
namespace eval tav {
    variable library {$bin}
    variable metaDataDir {$data/meta}
}
load {} Tav
if {[catch {tav::model refresh -packages {Commodity Period} {$data/packages} {$work/out}} message]} {
    puts "script error: \$message"
    exit 3
}
puts "refresh done"
TCL

(cd "$work" && "$bin/TavConnector" run.tcl -log "$work/c.log") > "$work/stdout" 2> "$work/stderr"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/stdout" "$work/stderr")"
grep -qx "refresh done" "$work/stdout" || fail "script did not finish: $(cat "$work/stdout")"
[ "$(tail -n 1 "$work/stdout")" = "Exiting Connector..." ] || fail "no exit line: $(cat "$work/stdout")"
[ ! -s "$work/stderr" ] || fail "standard error: $(cat "$work/stderr")"
# The log goes to the "-log" file, not to standard output.
grep -q "Trace(" "$work/stdout" && fail "log lines on standard output"

for f in model.imp commodity.imp commodityGroup.imp commodityManufacturing.imp period.imp; do
    [ -f "$work/out/$f" ] || fail "missing $f"
done

grep -qx "Trace(1): Refreshing Commodity" "$work/c.log" || fail "no start line in the log"
grep -Eqx "Trace\(1\): Finished Refreshing Commodity\. Elapsed time [0-9]+\.[0-9] sec" "$work/c.log" \
    || fail "no finish line in the log"
start=$(grep -n -x "Trace(1): Refreshing Commodity" "$work/c.log" | cut -d: -f1)
finish=$(grep -n "Finished Refreshing Commodity\." "$work/c.log" | cut -d: -f1)
[ "$start" -lt "$finish" ] || fail "start and finish lines out of order"

expected='addperiod <name> "2009-01-05"
addperiod <name> "2009-01-12"
addperiod <name> "2009-01-19"
addroot <periodSize> "Week" <horizonEndDate> "2009-01-26"'
[ "$(cat "$work/out/period.imp")" = "$expected" ] || fail "period file: $(cat "$work/out/period.imp")"

head -n 3 "$work/out/commodity.imp" | tr '\n' '|' | grep -qx 'addUom "Hours"|addUom "Minutes"|addUom "Seconds"|' \
    || fail "commodity file does not start with the time units"
grep -qx 'addcommodity <name> "Bolt 9mm" <commodityId> "A9" <description> "Steel bolt" <planningUom> "EA"' \
    "$work/out/commodity.imp" || fail "item line"
grep -qx 'addcommoditytogroup "Bolt 9mm" "Bolts" "A9"' "$work/out/commodityGroup.imp" || fail "group member line"

# tav_ui reads the written files as one model, with only the allowed warnings.
ui_load_check "$work/saved.sym" "$work/out/model.imp" "$work/out/commodity.imp" \
    "$work/out/commodityManufacturing.imp" "$work/out/commodityGroup.imp" "$work/out/period.imp"
grep -q '^addperiod <name> "2009-01-19"' "$work/saved.sym" || fail "periods not in the model"
grep -q '^addcommodity <name> "Bolt 9mm"' "$work/saved.sym" || fail "items not in the model"

# The same refresh with gzip output writes the configured files compressed.
rm -rf "$work/out"/*
cat > "$work/gzip.tcl" <<TCL
namespace eval tav { variable library {$bin}; variable metaDataDir {$data/meta} }
load {} Tav
tav::model refresh -packages {Commodity Period} -gzip {$data/packages} {$work/out}
TCL
"$bin/TavConnector" "$work/gzip.tcl" -log "$work/gz.log" > /dev/null || fail "gzip refresh failed"
[ "$(gzip -dc "$work/out/period.imp.gz")" = "$expected" ] || fail "gzip period file"
gzip -t "$work/out/commodity.imp.gz" || fail "damaged gzip commodity file"
echo "ok"
