#!/usr/bin/env bash
# The rounding heuristics from the console on the small models of testdata/heuristics, each one
# whose LP answer breaks a rule that the heuristic's answer keeps: minimum run lengths, whole
# batches (with the tune and the sequence scripts), a limiter's maximum outputs and smoothed
# machine loads, with the decisions saved in the model and replayed by "Use Old".
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
FIX="$TAV_TESTDATA_DIR/heuristics"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1
cp "$FIX"/*.sym .
# variant NAME FILE SED: FILE with the sed expression applied, as NAME.sym.
variant() { sed "$3" "$2" >"$1.sym"; }
# solve NAME: loads NAME.sym, solves, saves NAME_out.sym; console output NAME.out, log NAME.log.
solve() {
    printf 'symloadfile %s.sym\nsolve\nsymsave %s_out.sym\n' "$1" "$1" | "$UI" -log "$work/$1.log" >"$1.out" 2>&1
}
total() { grep -o 'Total cost   = [-0-9.]*' "$1.out" | head -1 | awk '{ print $NF }'; }
# values NAME LINE-PATTERN TAG: the tag's values on the saved lines, one per period, space separated.
values() { grep -E "$2" "$1_out.sym" | grep -o "<$3> [^ ]*" | cut -d' ' -f2 | paste -sd' '; }
batchflows() { values "$1" '^addnode <type> "Batch"' flow; }
# Every flow is 0 or at least the effective minimum run (7 rounded up to batches of 3: 9).
valid_runs() { for f in $(batchflows "$1"); do awk -v f="$f" 'BEGIN { exit !(f == 0 || f >= 9) }' || return 1; done; }

# ---- Minimum run length (Min Run 7, Batch Size 3, 4 periods) ----
solve minrun
[ "$(batchflows minrun)" = "10 4 0 12" ] || fail "LP flows: $(batchflows minrun)"
variant rdmb minrun.sym 's/^addroot /addroot <minRunLenMode> 1 <minRunLenAlgorithm> 0 /'
solve rdmb
valid_runs rdmb || fail "round down flows: $(batchflows rdmb)"
[ "$(batchflows rdmb)" = "10 0 0 12" ] || fail "round down flows: $(batchflows rdmb)"
[ "$(values rdmb '^addnode <type> "Batch"' lastRun)" = "1 0 0 1" ] || fail "last run: $(values rdmb '"Batch"' lastRun)"
grep -q 'Solving MinRunLenRDMB at top level' rdmb.log || fail "phase line: $(cat rdmb.log)"
grep -q 'SetLowerBoundOnValidRuns: called' rdmb.log || fail "valid runs line"
# "Use Old" replays the saved decisions to the same plan.
variant old rdmb_out.sym 's/<minRunLenMode> 1/<minRunLenMode> 2/'
solve old
[ "$(batchflows old)" = "10 0 0 12" ] || fail "use old flows: $(batchflows old)"
[ "$(total old)" = "$(total rdmb)" ] || fail "use old total $(total old) vs $(total rdmb)"
# The tune after the round-down switches P2 back on at 9: the 400 short become 18 of supply.
variant mtune minrun.sym 's/^addroot /addroot <minRunLenMode> 1 <minRunLenTune> True /'
solve mtune
[ "$(batchflows mtune)" = "10 9 0 12" ] || fail "tuned flows: $(batchflows mtune)"
[ "$(total mtune)" = 62.000000 ] || fail "tuned total: $(total mtune)"
[ "$(values mtune '^addnode <type> "Batch"' lastRun)" = "1 1 0 1" ] || fail "tuned last run"
for a in "1 MinRunLenDD at top level" "2 Minimum Run Length, RUMF: called:"; do
    set -- $a
    variant alg$1 minrun.sym "s/^addroot /addroot <minRunLenMode> 1 <minRunLenAlgorithm> $1 /"
    solve alg$1
    shift
    grep -q "$*" alg${a%% *}.log || fail "algorithm ${a%% *}: no \"$*\" in the log"
    valid_runs alg${a%% *} || fail "algorithm ${a%% *} flows: $(batchflows alg${a%% *})"
done
[ "$(batchflows alg2)" = "10 9 0 12" ] || fail "round up flows: $(batchflows alg2)"

# ---- Run-length MIP: whole batches of 3 and runs of 0 or at least 9. A P2 held at its Flow of 4,
# or relaxed, is bound by neither: it keeps 4 instead of making the problem infeasible or rising to 9.
variant mip minrun.sym 's/^addroot /addroot <minRunLenMode> 1 <MRLLP> mipSolve <mipTolerance> 0 /'
solve mip
[ "$(batchflows mip)" = "12 9 0 12" ] || fail "MIP flows: $(batchflows mip)"
for c in "held <flow> 4 <fixed> True" "relaxed <relaxedconstraint> True"; do
    set -- $c
    name=mip_$1
    shift
    { cat mip.sym; echo "addnode <type> \"Batch\" <name> \"B\" <period> \"P2\" $*"; } >$name.sym
    solve $name
    [ "$(batchflows $name)" = "12 4 0 12" ] || fail "$name flows: $(batchflows $name) $(cat $name.out)"
    [ "$(total $name)" = 56.000000 ] || fail "$name total: $(total $name)"
done

# ---- Batch (flow 29.97, Batch Size 10, demand 29.97 to 40 with Under Cost 100) ----
echo 'setlanguage English' >seq0.scr
printf 'symloadfile batch.sym\nsolve\nsolve\nsymsave batch_out.sym\n' | "$UI" -log "$work/batch.log" >batch.out 2>&1
grep -q 'BatchSolve RDMB: rounding "B:P1:Seq_0" to 2 batches to cover leftover of 9.97000 on flow 29.97000.' batch.log \
    || fail "round down line: $(grep -i batch batch.log)"
[ "$(batchflows batch)" = 20 ] || fail "round down flow: $(batchflows batch)"
[ "$(values batch '^addnode <type> "Batch"' lastBatches)" = 2 ] || fail "last batches"
# The script of (P1, sequence 0) is attempted once, also across the two solves.
[ "$(grep -c 'BatchSolve: Loading batch sequence script P1:Seq_0, "seq0.scr".' batch.log)" = 1 ] \
    || fail "script attempts: $(grep 'sequence script' batch.log)"
grep -q 'BatchSolve: Load batch sequence script P1:Seq_0 finished.' batch.log || fail "script end line"
# "Use Old" fixes the recorded 2 batches again (the rounding leaves the bucket alone).
variant bold batch_out.sym 's/<batchSizeMode> 1/<batchSizeMode> 2/'
solve bold
[ "$(batchflows bold)" = 20 ] || fail "use old batches: $(batchflows bold)"
grep -q 'BatchSolve RDMB: rounding' bold.log && fail "use old rounded a recorded bucket"
# A recorded bucket the batch rule no longer binds (relaxed, or its batch size set to 0) keeps the
# LP flow under "Use Old" instead of being fixed to the recorded batches (20, or 2 x 0).
variant brelax batch_out.sym 's/<batchSizeMode> 1/<batchSizeMode> 2/; /"Batch"/ s/<relaxedconstraint> False/<relaxedconstraint> True/'
variant bzero batch_out.sym 's/<batchSizeMode> 1/<batchSizeMode> 2/; s/<batchsize> 10/<batchsize> 0/'
for v in brelax bzero; do
    grep -q '<lastBatches> 2' $v.sym || fail "$v: no recorded batches in the fixture"
    solve $v
    [ "$(batchflows $v)" = 29.97 ] || fail "$v: use old flow $(batchflows $v)"
done
# A script that cannot be run is only logged; a sequence without a script is skipped.
variant noscript batch.sym 's/seq0.scr/missing.scr/'
solve noscript
grep -q 'BatchSolve: Unable to load batch sequence script P1:Seq_0.' noscript.log || fail "missing script line"
[ "$(batchflows noscript)" = 20 ] || fail "missing script flow: $(batchflows noscript)"
variant skip batch.sym 's/<sequence> 0 <script>/<sequence> 5 <script>/'
solve skip
grep -q 'BatchSolve: Skipping batch sequence script P1:Seq_0.' skip.log || fail "skipped script line"
# A batch sequence script may change the model, but not solve it again, generate its problem anew or
# replace it under the running solve: such a line is refused, the script counts as not run and the
# rounding goes on with the model it has.
cp batch.sym nested.sym
for line in solve generate cvreport "symloadfile minrun.sym"; do
    echo "$line" >seq0.scr
    rm -f nested.log
    solve nested
    grep -q "\"${line%% *}\" is not run while a solve is running." nested.log || fail "$line in a script: $(grep -i script nested.log)"
    grep -q 'BatchSolve: Unable to load batch sequence script P1:Seq_0.' nested.log || fail "$line in a script: no failure line"
    [ "$(batchflows nested)" = 20 ] || fail "$line in a script: flow $(batchflows nested)"
done
# A script that renames the period being rounded: the lines after it still name the period as it
# was when the script was attempted.
printf 'renameperiod "P1" "First period"\n' >rename.imp
echo "import $work/rename.imp" >seq0.scr
rm -f nested.log
solve nested
grep -aq 'BatchSolve: Load batch sequence script P1:Seq_0 finished.' nested.log || fail "renamed period: $(grep -a 'sequence script' nested.log)"
grep -q '^addperiod <name> "First period"' nested_out.sym || fail "the script's rename is lost"
[ "$(batchflows nested)" = 20 ] || fail "renamed period: flow $(batchflows nested)"
# A script that deletes the Batch nodes after the first re-solve: the rounding goes on without them
# (a node once deleted is not read again).
variant del batch.sym 's/^addroot /addroot <batchSizeResolveFrequency> 1 /'
cat >>del.sym <<'EOF'
addnode <type> "Batch" <name> "C" <batchsize> 10 <sequence> 0
addnode <type> "Demand" <name> "E" <min> 29.97 <max> 40 <undercost> 100 <overcost> +infinity
addattach <node> "C" <commodity> "Steel" <in> True
addattach <node> "C" <commodity> "Steel" <in> False
addattach <node> "E" <commodity> "Steel" <in> True
addarc <commodity> "Steel" <from> "S" <to> "C" <cost> 0
addarc <commodity> "Steel" <from> "C" <to> "E" <cost> 0
EOF
printf 'deletenode "B"\ndeletenode "C"\n' >delete.imp
echo "import $work/delete.imp" >seq0.scr
solve del
grep -aq 'BatchSolve: Load batch sequence script P1:Seq_0 finished.' del.log || fail "deleting script: $(grep -a 'sequence script' del.log)"
grep -q 'Total cost' del.out || fail "deleting script: $(cat del.out)"
grep -q '^addnode <type> "Batch"' del_out.sym && fail "deleted Batch nodes saved"
echo 'setlanguage English' >seq0.scr
variant tune batch.sym 's/^addroot /addroot <batchSizeTune> True /'
solve tune
[ "$(batchflows tune)" = 30 ] || fail "tune flow: $(batchflows tune)"
awk -v t="$(total tune)" -v d="$(total batch)" 'BEGIN { exit !(t < d) }' || fail "tune total $(total tune) not below $(total batch)"
variant tune0 batch.sym 's/^addroot /addroot <batchSizeTune> True <batchTuneTries> 0 /'
solve tune0
[ "$(batchflows tune0)" = 20 ] || fail "no tries flow: $(batchflows tune0)"
variant up batch.sym 's/RDMB/RUMF/'
solve up
grep -q 'BatchSolve RUMF: rounding "B:P1:Seq_0" to 3 batches to cover leftover of 9.97000 on flow 29.97000.' up.log \
    || fail "round up line: $(grep -i batch up.log)"
[ "$(batchflows up)" = 30 ] || fail "round up flow: $(batchflows up)"
# Batches solved as a MIP: no batch phase, the decisions of the MIP are recorded all the same.
variant mip batch.sym 's/^addroot /addroot <BatLP> mipSolve /'
solve mip
grep -q 'Solving Batch' mip.log && fail "batch phase in a MIP solve"
[ "$(values mip '^addnode <type> "Batch"' lastRun)" = 1 ] || fail "MIP last run: $(grep '"Batch"' mip_out.sym)"

# ---- Limiter (outputs A, B, C; Max Outputs 2; the LP uses 30/10/20) ----
limflows() { grep -E '^addarc .*<from> "L"' "$1_out.sym" | grep -o '<flow> [^ ]*' | cut -d' ' -f2 | paste -sd' '; }
variant lp limiter.sym 's/<limiterMode> 1/<limiterMode> 0/'
solve lp
[ "$(limflows lp)" = "30 10 20" ] || fail "LP limiter flows: $(limflows lp)"
solve limiter
[ "$(limflows limiter)" = "30 0 20" ] || fail "limiter flows: $(limflows limiter)"
[ "$(values limiter '^addnode <type> "Limiter"' lastCommodities)" = '":A:C"' ] || fail "used outputs"
# "Use Old" with Max Outputs 1: the saved text names too many outputs and is dropped.
variant lold limiter_out.sym 's/<limiterMode> 1/<limiterMode> 2/; s/<maxoutputs> 2/<maxoutputs> 1/'
solve lold
[ "$(values lold '^addnode <type> "Limiter"' lastCommodities)" = '":A"' ] || fail "use old text"
[ "$(limflows lold)" = "30 0 0" ] || fail "use old flows: $(limflows lold)"
variant ldd limiter.sym 's/<limiterAlgorithm> 0/<limiterAlgorithm> 1/'
solve ldd
grep -q 'Solving LimiterDD at top level' ldd.log || fail "dual descent line"
[ "$(limflows ldd | tr ' ' '\n' | grep -vcx 0)" -le 2 ] || fail "dual descent outputs: $(limflows ldd)"
# Max Outputs 0: no output may be reopened, and the free ones are closed as the round-down does.
variant ldd0 limiter.sym 's/<limiterAlgorithm> 0/<limiterAlgorithm> 1/; s/<maxoutputs> 2/<maxoutputs> 0/'
solve ldd0
[ "$(limflows ldd0)" = "0 0 0" ] || fail "dual descent with no outputs allowed: $(limflows ldd0)"
[ "$(values ldd0 '^addnode <type> "Limiter"' lastCommodities)" = '""' ] || fail "dual descent with no outputs: text"
# A period where the limiter uses no output (P2 asks for nothing) saves its empty decision, and
# "Use Old" keeps every output of P2 closed though P2 then asks for 5 of each.
variant lim2 limiter.sym 's/<limiterAlgorithm> 0/& <limiterPeriods> 2/; /^addperiod <name> "P1"/a addperiod <name> "P2"'
for c in A B C; do echo "addnode <type> \"Demand\" <name> \"D$c\" <period> \"P2\" <min> 0" >>lim2.sym; done
solve lim2
[ "$(values lim2 '^addnode <type> "Limiter"' lastCommodities)" = '":A:C" ""' ] \
    || fail "two-period used outputs: $(values lim2 '^addnode <type> "Limiter"' lastCommodities)"
variant lold2 lim2_out.sym 's/<limiterMode> 1/<limiterMode> 2/; /^addnode <type> "Demand" .*<period> "P2"/ s/<min> 0/<min> 5/'
solve lold2
[ "$(values lold2 '^addarc .*<from> "L" .*<period> "P2"' flow)" = "0 0 0" ] \
    || fail "use old P2 flows: $(values lold2 '^addarc .*<from> "L" .*<period> "P2"' flow)"

# ---- Load smoothing (Change Threshold 10, Change Cost 50; loads 20 then 24) ----
mdvalues() { values "$1" '^addnode <type> "MachineDelta"' "$2"; }
variant raw smooth.sym 's/<loadSmoothMode> 1/<loadSmoothMode> 0/'
solve raw
[ "$(mdvalues raw amount)" = "20 24" ] || fail "unsmoothed loads: $(mdvalues raw amount)"
solve smooth
[ "$(mdvalues smooth amount)" = "24 24" ] || fail "smoothed loads: $(mdvalues smooth amount)"
# 48 for the hours and the change cost of P1 only (P2's 50 is no longer charged).
[ "$(total smooth)" = 98.000000 ] || fail "smoothed total: $(total smooth)"
[ "$(mdvalues smooth lastThresh)" = "-1 1" ] || fail "last threshold: $(mdvalues smooth lastThresh)"
[ "$(mdvalues smooth maxupchange)" = "+infinity +infinity" ] || fail "change limit left capped"
variant sold smooth_out.sym 's/<loadSmoothMode> 1/<loadSmoothMode> 2/'
solve sold
[ "$(mdvalues sold amount)" = "24 24" ] || fail "use old loads: $(mdvalues sold amount)"
echo "heuristics_console: ok"
