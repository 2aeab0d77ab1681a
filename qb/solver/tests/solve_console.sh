#!/usr/bin/env bash
# The solve from the console end to end: a model file loads, "solve" prints its costs, the saved
# file carries the copied-back flow and the basis texts, and a reload solves from them again; an
# infeasible model reports the failure, prints no costs and leaves the saved flows as they were.
set -euo pipefail
FIX="$TAV_TESTDATA_DIR/solver"
source "$TAV_SOURCE_DIR/qb/solver/tests/console_env.sh"
ui() { "$UI" -log "$tmp/t.log" "$@"; }
tag() { grep "^$1 " "$2" | grep -o "<$3> [^ ]*" | head -1 | cut -d' ' -f2; }

cp "$FIX/sd.sym" sd.sym
# The console writes to standard error, its prompts ahead of the first line of an answer.
printf 'symloadfile sd.sym\nsolve\nsymsave out.sym\n' | ui >out 2>&1
grep -q 'Total cost   = 120.000000$' out || fail "total: $(cat out)"
grep -qx 'Real cost    = 120.000000' out || fail "real cost: $(cat out)"
grep -qx 'Penalty cost = 0.000000' out || fail "penalty: $(cat out)"
grep -q '^Solve time   = ' out || fail "solve time: $(cat out)"
[ "$(tag addarc out.sym flow)" = 40 ] || fail "arc flow: $(grep ^addarc out.sym)"
[ "$(tag 'addnode <type> "Supply"' out.sym amount)" = 40 ] || fail "supply: $(grep ^addnode out.sym)"
stat=$(tag addarc out.sym stat)
[ -n "$stat" ] && [ "$stat" != '""' ] || fail "no basis text on the arc: $(grep ^addarc out.sym)"

# The saved model solves again from its basis texts to the same optimum.
printf 'symloadfile out.sym\nsolve\n' | ui >again 2>&1
grep -q 'Total cost   = 120.000000$' again || fail "second solve: $(cat again)"

# Demand above the supply's maximum: no feasible solution, nothing copied back.
sed 's/<min> 40 <max> 40/<min> 150 <max> 150/' sd.sym >inf.sym
printf 'symloadfile inf.sym\nsolve\nsymsave inf_out.sym\n' | ui >out 2>&1
grep -q 'This solve failed. No changes have been made to the Model.$' out || fail "failure line: $(cat out)"
grep -q 'Total cost' out && fail "costs printed for a failed solve: $(cat out)"
[ "$(tag addarc inf_out.sym flow)" = 0 ] || fail "flow changed: $(grep ^addarc inf_out.sym)"
grep -q 'model is infeasible (see -Infeasible set).' out || fail "infeasible notice: $(cat out)"
echo "solve_console: ok"
