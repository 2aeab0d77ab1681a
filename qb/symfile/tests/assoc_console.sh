#!/usr/bin/env bash
# The node association table through tav_ui's console: the association fixture (every keyword that
# names nodes by key values) loads without a line message, saves, and loads and saves again to the
# same file; the records of deleted nodes are not written; refused association lines are reported
# with their line and the import goes on.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
FIX="$TAV_TESTDATA_DIR/symfile/assoc/model.sym"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1

printf 'symsave %s\n' "$work/a.sym" | ui -model "$FIX" >out 2>err
[ -s a.sym ] || fail "nothing saved: $(cat err)"
if grep -q 'line [0-9]* - ' t.log; then fail "line messages: $(grep 'line [0-9]* - ' t.log)"; fi
printf 'symsave %s\n' "$work/b.sym" | ui -model "$work/a.sym" >out 2>err
diff <(stable_here a.sym) <(stable_here b.sym) >&2 || fail "the saved model does not save again the same"
[ "$(grep -c '^addnodefielddef' a.sym)" -eq 3 ] || fail "definitions: $(grep '^addnodefielddef' a.sym)"
[ "$(grep -c '^createnodeassociation' a.sym)" -eq 6 ] || fail "records: $(grep '^createnodeassociation' a.sym)"
for line in 'createnodeassociation <field.Region> "EU" <field.Code> "12.5" <field.Since> "2040-01-01" <name> "S1" <integrationId> "S-1"' \
    'createnodeassociation <field.Region> "SA" <field.Code> "1" <field.Since> "2021-01-01" <name> "S3" <integrationId> "undefined"' \
    'addnodetoset "A" "S1" "S-1"' 'addnodetouserset "U" "S3" "P2" "undefined"' \
    'addarctoset "A" "S1" "D1" "Steel" "S-1" "undefined" "undefined"' \
    'addarctouserset "U" "P1" "S3" "D1" "Steel" "undefined" "undefined" "undefined"'; do
  grep -qF "$line" a.sym || fail "missing: $line"
done
# The deleted node, its arc and its record are gone; the arc deleted by key values too.
! grep -q '"Gone"\|"GONE"' a.sym || fail "the deleted node left lines: $(grep 'Gone\|GONE' a.sym)"
! grep -q '^addarc .*<from> "S1" .*<to> "P3"' a.sym || fail "deletearcwithassoc left its arc"
grep -q '^addarc .*<from> "S3" <to> "D1" <uom>' a.sym || fail "connectnodeswithassoc made no arc"

# ---- Refused lines: each reported with its line number, the import going on.
cat >refused.imp <<'EOF2'
addnodefielddef <defname> Extra <deftype> String
createnodeassociation <field.Region> EU <field.Code> 12.5 <field.Since> 2040-01-01 <name> D1
addnodewithassoc <field.Region> "A B" <field.Code> 1 <field.Since> 2021-01-01 <type> Supply
addnodewithassoc <field.Region> NEW <field.Code> 1 <field.Since> 2021-01-01 <type> Block
addarcwithassoc <fromField.Region> EU <fromField.Code> 12.5 <fromField.Since> 2040-01-01 <toField.Region> ZZ <toField.Code> 1 <toField.Since> 2021-01-01 <commodity> Steel
echo after
EOF2
printf 'import %s\nsymsave %s\n' "$work/refused.imp" "$work/c.sym" | ui -model "$work/a.sym" >out 2>err
for message in 'line 1 - warning: Cannot change association table definitions after mappings have been created.' \
    'line 2 - warning: Duplicate mappings are not allowed.' \
    'line 3 - warning: Data "A B" not of type String.' \
    'line 4 - warning: Cannot create block node without substructure.' \
    'line 5 - warning: Association not found for node.'; do
  grep -qF "$message" t.log || fail "no message: $message"
done
clean out err | grep -q '^after' || fail "the import stopped: $(cat out)"
diff <(stable_here a.sym) <(stable_here c.sym) >&2 || fail "refused lines changed the model"
echo "assoc_console: ok"
