#!/usr/bin/env bash
# "fix" and "unfix" through tav_ui: a set's Fix flags are set and saved, "unfix all" clears them, an
# unknown set is told; find queries read from the model file are saved again; a bucket value typed as
# an expression of another field reads that field.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1

cat "$TAV_TESTDATA_DIR/match/findmodel.sym" >model.sym
cat >>model.sym <<'SYM'
addnode <type> "Supply" <name> "Twice" <x> 10 <y> 300 <min> 3 <max> Min*2
addfindquery <findQueryName> "Big supplies" <type> "Supply" <name> "S*" <max> ">100"
SYM
printf 'fix Nope\nsymsave %s\n' "$work/plain.sym" | ui -model "$work/model.sym" >out 2>err
grep -q 'Cannot find set "Nope"\.' err || fail "unknown set: $(cat err)"
grep -q '^addnode <type> "Supply" <name> "Twice" .*<max> 6' plain.sym || fail "Min*2: $(grep Twice plain.sym)"
grep -q '^addfindquery <findQueryName> "Big supplies" <type> "Supply" .*<name> "S\*".*<max> ">100"' plain.sym ||
    fail "find query: $(grep addfindquery plain.sym)"
! grep -q '<fixed> True' plain.sym || fail "fixed before fix"

# A model with fixed buckets: "unfix all" clears every Fix flag; "fix" on an existing set is quiet.
sed 's/<max> 150/<max> 150 <fixed> True/' model.sym >fixedmodel.sym
printf 'fix Selected\nunfix all\nsymsave %s\n' "$work/unfixed.sym" | ui -model "$work/fixedmodel.sym" >out 2>err
! grep -q 'Cannot find set' err || fail "Selected not found: $(cat err)"
printf 'symsave %s\n' "$work/fixed.sym" | ui -model "$work/fixedmodel.sym" >/dev/null 2>&1
grep -q '<fixed> True' fixed.sym || fail "the fixture has no fixed bucket"
! grep -q '<fixed> True' unfixed.sym || fail "unfix all left a fix: $(grep '<fixed> True' unfixed.sym)"
echo "fix_console: ok"
