#!/usr/bin/env bash
# K-of-N from the console on testdata/kofn/kofn.sym (facilities A, open at start, and B, closed at
# start, in CAM set CAM1 with k = 1 over two periods): the generated columns and rows, the MIP solve
# against glpsol's optimum of the same MIP written by hand, the "Use Old" replay, k out of range,
# more facilities required than can be open, the K-of-N rows of an infeasible subset, failing base
# LPs, the default CAM set of a loaded model, and the same result with facility blocks opened (nested
# ones and scenario runs included), also for the problem that "generate" builds.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
FIX="$TAV_TESTDATA_DIR/kofn"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1
cp "$FIX"/kofn.sym .
variant() { sed "$3" "$2" >"$1.sym"; }
solve() {
    printf 'symloadfile %s.sym\nsolve\nsymsave %s_out.sym\n' "$1" "$1" | "$UI" -log "$work/$1.log" >"$1.out" 2>&1
}
mipcost() { grep -o 'Solve MIP : solver returned optimized cost is [-0-9.]*' "$1.log" | tail -1 | awk '{ print $NF }'; }
# open NAME BLOCK: the block's "Open:" per period.
open() { grep -E "^addnode <type> \"Block\" <name> \"$2\" .*<period>" "$1_out.sym" | grep -o '<operational> [^ ]*' | cut -d' ' -f2 | paste -sd' '; }
# supplied NAME SUPPLY: the supply node's flow per period.
supplied() { grep -E "^addarc .*<from> \"$2\" <to> \"D\" .*<period>" "$1_out.sym" | grep -o '<flow> [^ ]*' | cut -d' ' -f2 | paste -sd' '; }

# ---- Generation: the K-of-N columns and rows as the two facilities need them.
printf 'symloadfile kofn.sym\ngenerate\ncplexdump kofn lp\n' | "$UI" -log "$work/gen.log" >gen.out 2>&1
grep -q 'GenerateLPKofNVarsCons: Closer: A' gen.log || fail "closer line: $(grep KofN gen.log)"
grep -q 'GenerateLPKofNVarsCons: Opener: B' gen.log || fail "opener line"
# y columns in the order (A,P1) (B,P1) (A,P2) (B,P2); last-period costs with shutdown and startup.
grep -q 'GenerateLPKofNVarsCons at x19(0,0,0): ObjFuncVal: 100.00, LB: 0.0, UB: 1.0' gen.log || fail "y(A,P1)"
grep -q 'GenerateLPKofNVarsCons at x22(0,1,1): ObjFuncVal: 35.00, LB: 0.0, UB: 1.0' gen.log || fail "y(B,P2)"
grep -q 'obj: .* 100 x19 + 30 x20$' kofn.lp && grep -q '^ + 107 x21 + 35 x22$' kofn.lp || fail "objective: $(sed -n '/Minimize/,/Subject/p' kofn.lp)"
for row in 'c13:  x21 + x22 <= 1' 'c14:  x21 + x22 >= 0' 'c15:  - x19 <= 0' 'c16:  x20 <= 1' \
    'c17:  x19 - x21 <= 1' 'c18:  - x20 + x22 <= 1' 'c19:  - x4 + 100 x19 >= 0' 'c23:  - x19 + x21 <= 0' \
    'c24:  x20 - x22 <= 0' ' 0 <= x4 <= 100' ' 0 <= x19 <= 1'; do
    grep -qxF -- "$row" kofn.lp || fail "LP lacks: $row"
done
sed -n '/^Integers/,$p' kofn.lp | grep -q 'x19 x20 x21 x22' || fail "y columns not integer"

# ---- The MIP: A closes, B opens from the start; A's supply carries nothing.
solve kofn
[ "$(open kofn A)" = "False False" ] || fail "A open: $(open kofn A)"
[ "$(open kofn B)" = "True True" ] || fail "B open: $(open kofn B)"
[ "$(supplied kofn SA)" = "0 0" ] || fail "closed A supplied $(supplied kofn SA)"
[ "$(supplied kofn SB)" = "50 50" ] || fail "B supplied $(supplied kofn SB)"
grep -q 'ResolveLPKofNByMIPAfterBound: resolving model after bounding Over/Under to zero' kofn.log ||
    fail "no resolve after closing A"
[ "$(grep -c 'ResolveLPKofNByMIPAfterBound: resolving' kofn.log)" = 1 ] || fail "more than one resolve"
grep -q '^blockset "A"' kofn_out.sym && grep -q '^blockset "B"' kofn_out.sym || fail "blocks not saved closed"
# The same MIP written by hand.
cat >mip.lp <<'EOF'
Minimize
 obj: 100 yA1 + 107 yA2 + 30 yB1 + 35 yB2 + sA1 + sA2 + sB1 + sB2 + 1000 u1 + 1000 u2
Subject To
 d1: sA1 + sB1 + u1 = 50
 d2: sA2 + sB2 + u2 = 50
 ca1: sA1 - 100 yA1 <= 0
 ca2: sA2 - 100 yA2 <= 0
 cb1: sB1 - 100 yB1 <= 0
 cb2: sB2 - 100 yB2 <= 0
 k: yA2 + yB2 <= 1
 close1: - yA1 <= 0
 close2: yA1 - yA2 <= 1
 open1: yB1 <= 1
 open2: yB2 - yB1 <= 1
 monoA: yA2 - yA1 <= 0
 monoB: yB1 - yB2 <= 0
Bounds
 sA1 <= 100
 sA2 <= 100
 sB1 <= 100
 sB2 <= 100
Binary
 yA1 yA2 yB1 yB2
End
EOF
if command -v glpsol >/dev/null; then
    glpsol --lp mip.lp -o mip.txt >/dev/null || fail "glpsol failed"
    optimum=$(grep '^Objective:' mip.txt | awk '{ print $4 }')
    awk -v a="$(mipcost kofn)" -v b="$optimum" 'BEGIN { exit !(a - b < 1e-6 && b - a < 1e-6) }' ||
        fail "MIP cost $(mipcost kofn), glpsol $optimum"
fi
# Without K-of-N both facilities may carry flow and no facility cost is paid.
variant off kofn.sym 's/<capManMode> 1/<capManMode> 0/'
solve off
grep -q 'Solve MIP' off.log && fail "a MIP without K-of-N"
[ "$(open off A) $(open off B)" = "Ignore Ignore Ignore Ignore" ] || fail "Open: without K-of-N: $(open off A) $(open off B)"
grep -q 'Total cost   = 100.000000' off.out || fail "LP total: $(cat off.out)"

# ---- "Use Old": the recorded decisions fix the open variables.
variant old kofn_out.sym 's/<capManMode> 1/<capManMode> 2/'
printf 'symloadfile old.sym\ngenerate\ncplexdump old lp\nsolve\nsymsave old_out.sym\n' | "$UI" -log "$work/old.log" >old.out 2>&1
grep -q 'GenerateLPKofNVarsCons at x19(0,0,0): ObjFuncVal: 100.00, LB: 0.0, UB: 0.0' old.log || fail "use old y(A,P1)"
grep -q 'GenerateLPKofNVarsCons at x22(0,1,1): ObjFuncVal: 35.00, LB: 1.0, UB: 1.0' old.log || fail "use old y(B,P2)"
[ "$(mipcost old)" = 165.00 ] || fail "use old cost $(mipcost old)"
[ "$(open old A) $(open old B)" = "False False True True" ] || fail "use old open: $(open old A) $(open old B)"

# ---- k beyond the members is cut to their number, as a correction.
variant k5 kofn.sym 's/addCAMdata "CAM1" "1" "0"/addCAMdata "CAM1" "5" "0"/'
solve k5
grep -q 'Value of k changed from 5 to 2.' k5.log || fail "k line: $(grep 'Value of k' k5.log)"
grep -q 'Field Target of set CAM1 had value changed from 5' k5.log || fail "k correction: $(grep CAM1 k5.log)"
grep -q 'Some invalid data values were corrected' k5.out k5.log || fail "no corrections report"

# ---- More facilities required than can be open: B may never open, yet two must be open at the end.
variant need2 kofn.sym 's/addCAMdata "CAM1" "1" "0" \("P[12]"\) "1"/addCAMdata "CAM1" "2" "2" \1 "0"/'
solve need2
grep -q 'LP solve failed to find a feasible solution.  No changes have been made to the model.' need2.log ||
    fail "required k: $(cat need2.out)"
grep -q 'Total cost' need2.out && fail "required k stored a plan"

# ---- A demand of 150 that only both facilities (100 each) can meet while k = 1: the infeasible
# subset holds the k row of the second period (c13) and the two rows that tie each facility's supply
# to its y column (c20, c22). No bucket holds those rows, yet they are the cause: they are listed by
# number beside the named entries of the nodes.
variant both kofn.sym 's/<min> 50 <max> 50 <undercost> 1000/<min> 150 <max> 150 <undercost> +infinity/'
solve both
grep -q 'model is infeasible (see -Infeasible set).' both.out || fail "both: $(cat both.out)"
grep -q 'Constraint c13 on x19(+ y0,0,1)' both.log || fail "k row of P2: $(grep 'Constraint c' both.log)"
listed=$(sed -n '/Contents of Infeasible set by Variable and Constraint:/,$p' both.log | grep -o 'Constraint: c[0-9]*$' |
    cut -d' ' -f2 | paste -sd' ')
[ "$listed" = 'c13 c20 c22' ] || fail "K-of-N rows of the subset: '$listed' in $(grep -A20 'Contents of Infeasible' both.log)"
grep -q 'Constraint: Node:D:P2:Flow:' both.log || fail "named entries: $(grep -A20 'Contents of Infeasible' both.log)"

# ---- Failing base LPs: the demand cannot be met, or a supply makes money without end.
variant inf kofn.sym 's/<undercost> 1000 /<undercost> +infinity /; s/<min> 50 <max> 50/<min> 500 <max> 500/'
solve inf
grep -q 'LP solve failed to find a feasible solution.' inf.log || fail "infeasible base: $(cat inf.out)"
grep -q 'Total cost' inf.out && fail "infeasible base stored a plan"
variant unb kofn.sym 's/<name> "SA" <max> 100 <cost> 1/<name> "SA" <max> +infinity <cost> -1/; s/<min> 50 <max> 50/<min> 50 <max> +infinity/'
solve unb
grep -q 'Total cost' unb.out && fail "unbounded base stored a plan: $(cat unb.out)"
grep -q 'The solution to the LP in phase LP solve is Unbounded.' unb.log || fail "unbounded base: $(tail unb.log)"

# ---- The default CAM set: rationalized blocks without CAM data; saved and reloaded unchanged.
sed 's/<SSCAMset> "CAM1" //' kofn.sym | grep -v CAM1 | sed 's/^addroot /addroot <target> 1 /' >def.sym
printf 'symloadfile def.sym\nsymsave def1.sym\n' | "$UI" -log "$work/def1.log" >/dev/null 2>&1
[ "$(grep -c '^addnodetoset "Default" "[AB]" "undefined"' def1.sym)" = 2 ] || fail "default members: $(grep Default def1.sym)"
[ "$(grep '^addCAMdata' def1.sym | paste -sd' ')" = 'addCAMdata "Default" "1" "0" "P1" "0" "0" addCAMdata "Default" "1" "0" "P2" "0" "0"' ] ||
    fail "default CAM data: $(grep addCAMdata def1.sym)"
[ "$(grep -c '<SSCAMset> "Default"' def1.sym)" = 2 ] || fail "CAM set names"
printf 'symloadfile def1.sym\nsymsave def2.sym\n' | "$UI" -log "$work/def2.log" >/dev/null 2>&1
printf 'symloadfile def2.sym\nsymsave def3.sym\n' | "$UI" -log "$work/def3.log" >/dev/null 2>&1
diff <(grep -e '^addCAMdata' -e Default def1.sym) <(grep -e '^addCAMdata' -e Default def2.sym) >&2 || fail "CAM lines changed"
diff <(stable_here def2.sym) <(stable_here def3.sym) >&2 || fail "reload differs"
# No rationalized block: no default set.
sed 's/<capMan> True/<capMan> False/' def.sym >plain.sym
printf 'symloadfile plain.sym\nsymsave plain1.sym\n' | "$UI" -log "$work/plain.log" >/dev/null 2>&1
grep -q '"Default" "A"\|addCAMdata' plain1.sym && fail "default set without rationalized blocks"
# ---- Each period's limits are its own record's, whatever the order of the records: nothing may open
# or close in P1 and one each in P2, so A carries P1 (100 + 50) and B takes over in P2 (30 + 5 + 50).
head -n -2 kofn.sym >late.sym
printf 'addCAMdata "CAM1" "1" "0" "P2" "1" "1"\naddCAMdata "CAM1" "1" "0" "P1" "0" "0"\n' >>late.sym
head -n -2 kofn.sym >inturn.sym
printf 'addCAMdata "CAM1" "1" "0" "P1" "0" "0"\naddCAMdata "CAM1" "1" "0" "P2" "1" "1"\n' >>inturn.sym
for m in inturn late; do
    solve $m
    [ "$(mipcost $m)" = 235.00 ] || fail "$m: MIP cost $(mipcost $m)"
    [ "$(open $m A) $(open $m B)" = "True False False True" ] || fail "$m open: $(open $m A) $(open $m B)"
done

# ---- A period inserted into a model with CAM data gets its record, in period order, with the limits
# of the period it was copied from (the last one when appended); the solve and a reload keep them.
cp inturn.sym ins.sym
printf 'addperiod <name> "P1b" <before> "P2"\naddperiod <name> "P3"\n' >ins_ops.sym
printf 'symloadfile ins.sym\nimport ins_ops.sym\nsymsave ins1.sym\nsolve\nsymsave ins2.sym\n' |
    "$UI" -log "$work/ins.log" >ins.out 2>&1
[ "$(grep '^addCAMdata' ins1.sym | paste -sd' ')" = 'addCAMdata "CAM1" "1" "0" "P1" "0" "0" addCAMdata "CAM1" "1" "0" "P1b" "1" "1" addCAMdata "CAM1" "1" "0" "P2" "1" "1" addCAMdata "CAM1" "1" "0" "P3" "1" "1"' ] ||
    fail "inserted periods' CAM data: $(grep addCAMdata ins1.sym)"
[ "$(grep -c 'GenerateLPKofNVarsCons-openLimit: .* < 1$' ins.log)" = 3 ] &&
    [ "$(grep -c 'GenerateLPKofNVarsCons-openLimit: .* < 0$' ins.log)" = 1 ] || fail "limit rows: $(grep Limit: ins.log)"
printf 'symloadfile ins2.sym\nsymsave ins3.sym\n' | "$UI" -log "$work/ins3.log" >/dev/null 2>&1
diff <(grep '^addCAMdata' ins2.sym) <(grep '^addCAMdata' ins3.sym) >&2 || fail "CAM data changed on reload"
# ---- A structural set that no rationalized block names keeps its CAM data through a solve: it adds
# nothing to the problem, so there is nothing to correct (C is in CAM2 but not rationalized).
cp kofn.sym unused.sym
cat >>unused.sym <<'EOF'
addnode <type> "Supply" <name> "SC" <max> 100 <cost> 1 <undercost> +infinity <overcost> +infinity
addattach <node> "SC" <commodity> "Steel" <in> False
addarc <commodity> "Steel" <from> "SC" <to> "D" <cost> 5
addnodetoset "C" "SC" "undefined"
blockset "C"
addnode <type> "Block" <name> "C" <SSCAMset> "CAM2" <capMan> False <openAtStart> True
addnodetoset "CAM2" "C" "undefined"
addCAMdata "CAM2" "1" "1" "P1" "1" "1"
addCAMdata "CAM2" "1" "1" "P2" "1" "1"
EOF
solve unused
[ "$(mipcost unused)" = 165.00 ] || fail "unused set: MIP cost $(mipcost unused)"
grep -q 'changed from' unused.log && fail "unused set corrected: $(grep 'changed from' unused.log)"
[ "$(grep '^addCAMdata "CAM2"' unused_out.sym | paste -sd' ')" = 'addCAMdata "CAM2" "1" "1" "P1" "1" "1" addCAMdata "CAM2" "1" "1" "P2" "1" "1"' ] ||
    fail "unused set's CAM data: $(grep addCAMdata unused_out.sym)"
# ---- A save, a solve or a generation between "unblocksets A" and "reblocksets" leaves the pair's
# view to "reblocksets": A is closed again, and the next solve rationalizes it.
printf 'blockset "A"\n' >closeA.imp
for between in "symsave $work/between.sym" solve generate; do
    printf 'symloadfile kofn.sym\nunblocksets A\n%s\nreblocksets\nsolve\nimport closeA.imp\n' "$between" |
        "$UI" -log "$work/between.log" >between.out 2>&1
    [ "$(mipcost between)" = 165.00 ] || fail "after $between: MIP cost $(mipcost between)"
    grep -q 'warning: Set A is already blocked' between.log || fail "after $between: A open after reblocksets"
    rm -f between.log
done
# ---- An opened block is a view: the solve gives the result of the model with its blocks closed, the
# facilities' "Open:" reach the saved file, and the blocks opened before the solve are open after it
# ("blockset" warns only for the block that stayed closed). A model saved with A open and reloaded,
# and the "Use Old" replay with A open, too. With A inside block O, A is no facility whether O is
# closed or opened (opening O opens A with it).
printf 'blockset "A"\nblockset "B"\nblockset "O"\n' >close.imp
variant nest kofn.sym '$a addnodetoset "O" "A" "undefined"\nblockset "O"'
printf 'symloadfile kofn.sym\nunblocksets A\nsymsave %s/opened.sym\n' "$work" | "$UI" -log "$work/opened.log" >/dev/null 2>&1
grep -q '_viewLast_' opened.sym || fail "A not saved open"
while IFS='|' read -r name file ops cost total closer stillOpen; do
    printf 'symloadfile %s\n%s\nsolve\nsymsave %s_out.sym\nimport close.imp\n' "$file" "$ops" "$name" |
        "$UI" -log "$work/$name.log" >"$name.out" 2>&1
    [ "$(mipcost $name)" = "$cost" ] || fail "$name: MIP cost $(mipcost $name), not $cost"
    grep -q "Total cost   = $total" $name.out || fail "$name: $(grep 'Total cost' $name.out), not $total"
    if [ "$closer" = yes ]; then
        grep -q 'GenerateLPKofNVarsCons: Closer: A' $name.log || fail "$name: A is no facility"
        [ "$(open $name A) $(open $name B)" = "False False True True" ] || fail "$name open: $(open $name A) $(open $name B)"
        [ "$(supplied $name SA) $(supplied $name SB)" = "0 0 50 50" ] || fail "$name flows: $(supplied $name SA) $(supplied $name SB)"
    else
        grep -q 'GenerateLPKofNVarsCons: Closer: A' $name.log && fail "$name: the nested A is a facility"
    fi
    # Each block of the model warns that it is closed already unless the solve left it open.
    for b in A B O; do
        grep -q "^addnodetoset \"$b\"" "$file" || continue
        warned=$(grep -c "warning: Set $b is already blocked" $name.log || true)
        case " $stillOpen " in
        *" $b "*) [ "$warned" = 0 ] || fail "$name: $b closed after the solve" ;;
        *) [ "$warned" != 0 ] || fail "$name: $b open after the solve" ;;
        esac
    done
done <<'CASES'
open|kofn.sym|unblocksets A|165.00|158.000000|yes|A
reloaded|opened.sym||165.00|158.000000|yes|A
useold|old.sym|unblocksets A|165.00|158.000000|yes|A
nestclosed|nest.sym||100.00|300.000000|no|
nestopen|nest.sym|unblocksets O|100.00|300.000000|no|A O
CASES
grep -q 'GenerateLPKofNVarsCons at x19(0,0,0): ObjFuncVal: 100.00, LB: 0.0, UB: 0.0' useold.log || fail "use old with A open: y(A,P1)"
# ---- "generate" (or a dump that generates) with A opened builds the problem the solve builds: the
# same K-of-N columns and rows and matrix as the solve's generation in the same session, a dumped MIP
# with the solve's optimum, and the model left as it was (A open, a save after it the same file).
gentrace() { awk -v n="$2" '/> Start generating matrix/ { k++ } k == n' "$1" | sed 's/^[0-9/]* [0-9:]*> //' |
    grep -e GenerateLPKofNVarsCons -e ConstrainFlowBasedBucketVars -e '^Matrix has'; }
for gen in 'generate\ncplexdump opengen mps' 'cplexdump opengen mps'; do
    rm -f opengen.log opengen.mps
    printf "symloadfile kofn.sym\nunblocksets A\nsymsave $work/og0.sym\n$gen\nsymsave $work/og1.sym\nsolve\nimport close.imp\n" |
        "$UI" -log "$work/opengen.log" >opengen.out 2>&1
    grep -q 'Wrote file .*opengen.mps" (rows=24 columns=22)' opengen.out || fail "[$gen] dump: $(grep Wrote opengen.out)"
    gentrace opengen.log 1 | grep -q 'Closer: A' || fail "[$gen] A is no facility of the generated problem"
    diff <(gentrace opengen.log 1) <(gentrace opengen.log 2) >&2 || fail "[$gen] the generated problem is not the solve's"
    [ "$(mipcost opengen)" = 165.00 ] || fail "[$gen] solve after it: MIP cost $(mipcost opengen)"
    if command -v glpsol >/dev/null; then
        glpsol --freemps opengen.mps -o opengen.txt >/dev/null || fail "glpsol failed on the dump"
        [ "$(grep '^Objective:' opengen.txt | awk '{ print $4 }')" = 165 ] || fail "[$gen] dumped MIP: $(grep '^Objective:' opengen.txt)"
    fi
    diff <(stable_here og0.sym) <(stable_here og1.sym) >&2 || fail "[$gen] the model changed"
    [ "$(grep -c 'warning: Set A is already blocked' opengen.log || true)" = 0 ] || fail "[$gen] A closed"
done
# ---- A scenario run decides on the facilities in every solve: the unplanned event's solve comes
# after the first solve's copy-back opened every block for the run, and a run may start with A open.
# A run started with A open ends with A open.
cp kofn.sym scen.sym
cat >>scen.sym <<'EOF2'
addevent <eventName> "Dear" <eventType> "Unplanned" <description> "dearer supply"
addeventmatch <eventName> "Dear" <matchChangeName> "d" <type> "Supply" <name> "SB"
addeventchange <eventName> "Dear" <matchChangeName> "d" <type> "Supply" <cost> "2"
addscenario <scenarioName> "U"
addeventtoscenario <eventName> "Dear" <scenarioName> "U"
addeventperiodrangetoscenario <eventName> "Dear" <scenarioName> "U" <startPeriod> "P2" <endPeriod> "P2"
EOF2
for ops in '' 'unblocksets A'; do
    rm -f scen.log
    printf 'symloadfile scen.sym\n%s\nrunscenario U y\nimport close.imp\n' "$ops" | "$UI" -log "$work/scen.log" >scen.out 2>&1
    grep -q 'Failed to run scenario' scen.out scen.log && fail "[$ops] run failed: $(cat scen.out)"
    [ "$(grep -c 'GenerateLPKofNVarsCons: Closer: A' scen.log)" = 2 ] || fail "[$ops] A a facility in $(grep -c 'Closer: A' scen.log) solves"
    [ "$(grep -o 'Solve MIP : solver returned optimized cost is [-0-9.]*' scen.log | awk '{ print $NF }' | uniq | paste -sd' ')" = '165.00 215.00' ] ||
        fail "[$ops] MIP costs: $(grep 'Solve MIP' scen.log)"
    warned=$(grep -c 'warning: Set A is already blocked' scen.log || true)
    [ -z "$ops" ] && [ "$warned" = 0 ] && fail "the run opened A"
    [ -n "$ops" ] && [ "$warned" != 0 ] && fail "A closed after the run"
done
# ---- The solve's CAM checks judge the blocks the solve decides on, with the opened ones closed: with
# A inside O, opening O (alone, or with A) hides no nesting. The run is refused before anything is
# solved, and the blocks are as they were.
printf 'unblockset "O"\n' >openO.imp
while IFS='|' read -r ops stillOpen; do
    rm -f nestscen.log
    { cat nest.sym; sed -n '/^addevent/,$p' scen.sym; } >nestscen.sym
    printf 'symloadfile nestscen.sym\n%s\nrunscenario U y\nimport close.imp\n' "$ops" |
        "$UI" -log "$work/nestscen.log" >nestscen.out 2>&1
    grep -q 'The nested block is: "O".' nestscen.log || fail "[$ops] nested A not refused: $(grep -i nested nestscen.log)"
    grep -q 'Solve MIP' nestscen.log && fail "[$ops] solved with A nested"
    for b in A O; do
        warned=$(grep -c "warning: Set $b is already blocked" nestscen.log || true)
        case " $stillOpen " in
        *" $b "*) [ "$warned" = 0 ] || fail "[$ops] $b closed after the refusal" ;;
        *) [ "$warned" != 0 ] || fail "[$ops] $b open after the refusal" ;;
        esac
    done
done <<'CASES'
|
import openO.imp|O
unblocksets O|A O
CASES
exit 0
