#!/usr/bin/env bash
# The node-family generators from the console: small model files (testdata/genfamily) load, solve
# to the optimum worked by hand in their README, and the saved models carry the solved values and
# the corrected data.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
FIX="$TAV_TESTDATA_DIR/genfamily"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1
# solve NAME: loads NAME.sym, solves, saves NAME_out.sym; the console output in NAME.out.
solve() {
    cp "$FIX/$1.sym" "$1.sym"
    printf 'symloadfile %s.sym\nsolve\nsymsave %s_out.sym\n' "$1" "$1" | "$UI" -log "$work/$1.log" >"$1.out" 2>&1
}
# value FILE LINE-PATTERN PERIOD TAG: the tag's value on the saved line of that period.
value() { grep -E "$2" "$1" | grep "<period> \"$3\"" | grep -o "<$4> [^ ]*" | head -1 | cut -d' ' -f2; }

solve machinedelta
grep -q 'Total cost   = -40.000000$' machinedelta.out || fail "machine delta total: $(cat machinedelta.out)"
[ "$(value machinedelta_out.sym '^addnode <type> "MachineDelta"' P1 amount)" = 40 ] || fail "MD P1"
[ "$(value machinedelta_out.sym '^addnode <type> "MachineDelta"' P2 amount)" = 50 ] || fail "MD P2: $(grep MachineDelta machinedelta_out.sym)"

solve delay
grep -q 'Total cost   = 100.000000$' delay.out || fail "delay total: $(cat delay.out)"
for p in "P1 0" "P2 0" "P3 75" "P4 25"; do
    set -- $p
    [ "$(value delay_out.sym '^addarc .*<from> "Dl" <to> "D"' "$1" flow)" = "$2" ] || fail "delay arrival in $1: $(grep '"Dl" <to>' delay_out.sym)"
done

solve replicator17
grep -q 'some data values were corrected' replicator17.out || fail "replicator notice: $(cat replicator17.out)"
[ "$(grep -c 'Arc Max Exceeded' replicator17.log)" = 1 ] || fail "replicator corrections: $(grep -i exceeded replicator17.log)"

solve blender
grep -q 'Total cost   = 220.000000$' blender.out || fail "blender total: $(cat blender.out)"
[ "$(value blender_out.sym '^addarc .*<from> "SB" <to> "Bl"' P1 flow)" = 30 ] || fail "blender share: $(grep '"SB"' blender_out.sym)"
# Total Parts below its links' parts: the corrected links' node goes into "-Corrected", and the set
# is saved with it.
sed 's/<totalParts> 10/<totalParts> 2/' "$FIX/blender.sym" >blc.sym
printf 'symloadfile blc.sym\nsolve\nsymsave blc_out.sym\n' | "$UI" -log "$work/blc.log" >blc.out 2>&1
grep -q 'some data values were corrected' blc.out || fail "blender notice: $(cat blc.out)"
grep -q '^addnodetouserset "-Corrected" "Bl" "P1"' blc_out.sym || fail "blender -Corrected not saved: $(grep Corrected blc_out.sym)"

solve storage
grep -q 'Total cost   = 50.000000$' storage.out || fail "storage total: $(cat storage.out)"
for p in "P1 30" "P2 13" "P3 7"; do
    set -- $p
    [ "$(value storage_out.sym '^addnode <type> "Storage"' "$1" storage)" = "$2" ] || fail "storage level in $1"
done

solve corrections
grep -q 'Total cost   = -160.000000$' corrections.out || fail "corrections total: $(cat corrections.out)"
[ "$(value corrections_out.sym '^addnode <type> "Batch"' P1 minrunlength)" = 1 ] || fail "run length"
[ "$(value corrections_out.sym '^addnode <type> "Storage"' P1 safety)" = 10 ] || fail "safety"
[ "$(value corrections_out.sym '^addnode <type> "Storage"' P1 storagemax)" = 10 ] || fail "storage max"
echo "genfamily_console: ok"
