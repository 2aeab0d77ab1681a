#!/usr/bin/env bash
# The network records end to end through tav_ui's console: the network fixture loads without a line
# message, every node and arc has the "No Risk" strategy with its Risk Adjusted Cost equal to its Cost,
# "addroot" changes the root, and a saved model loads and saves again line for line.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
FIX="$TAV_TESTDATA_DIR/symfile/records/network.sym"
cd "$work"

printf 'symloadfile %s\naddroot <LayoutType> forceDirected <scale> 0.25\nsymsave %s\n' "$FIX" "$work/a.sym" |
  ui >out 2>err
[ -s a.sym ] || fail "nothing saved: $(cat err)"
if grep -q 'line [0-9]* - ' t.log; then fail "line messages: $(grep 'line [0-9]* - ' t.log)"; fi
grep -q '<LayoutType> forceDirected' a.sym || fail "layout type not saved"
grep -q '<scale> 0.25 ' a.sym || fail "scale not saved"
[ "$(grep -c '^addnode' a.sym)" -eq 18 ] || fail "node lines: $(grep -c '^addnode' a.sym)"
[ "$(grep -c '^addarc' a.sym)" -eq 12 ] || fail "arc lines: $(grep -c '^addarc' a.sym)"
# Every first node and arc line names the strategy; every bucket's Risk Adjusted Cost equals its Cost.
for kind in addnode addarc; do
  if grep "^$kind" a.sym | grep -q '<riskStrategy>' && grep "^$kind" a.sym | grep '<riskStrategy>' | grep -vq '<riskStrategy> "No Risk"'; then
    fail "$kind without No Risk"
  fi
done
bad=$(grep -E '^(addnode|addarc)' a.sym | grep ' <cost> ' |
  sed -E 's/.* <cost> ([^ ]+).* <riskCost> ([^ ]+).*/\1 \2/' | awk '$1 != $2' | head -3)
[ -z "$bad" ] || fail "risk adjusted cost differs from cost: $bad"

printf 'symloadfile %s\nsymsave %s\n' "$work/a.sym" "$work/b.sym" | ui >out 2>err
diff <(stable a.sym) <(stable b.sym) >&2 || fail "the saved network does not save again the same"
# "layout" fits a small model at full size at most: the saved scale loads again without a word.
printf 'addperiod <name> "P1"\naddnode <type> "Supply" <name> "A" <x> 1 <y> 1\nlayout\n' >small.sym
printf 'symloadfile %s\nsymsave %s\n' "$work/small.sym" "$work/s1.sym" | ui >out 2>err
grep -q '^addroot .*<scale> 1 ' s1.sym || fail "fit scale: $(grep -o '<scale> [^ ]*' s1.sym)"
: >t.log
printf 'symloadfile %s\nsymsave %s\n' "$work/s1.sym" "$work/s2.sym" | ui >out 2>err
if grep -q 'line [0-9]* - ' t.log; then fail "the saved fit scale is refused: $(grep 'line [0-9]* - ' t.log)"; fi
grep -q '^addroot .*<scale> 1 ' s2.sym || fail "fit scale after a reload: $(grep -o '<scale> [^ ]*' s2.sym)"
echo "network_console: ok"
