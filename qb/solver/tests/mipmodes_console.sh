#!/usr/bin/env bash
# The MIP forms of the rounding heuristics from the console: the minimum-run-length MIP solves to
# the optimum of its own problem file (read back by cbc, which knows semi-continuous bounds), and the
# batch MIP leaves a Batch node without a batch size free instead of forcing its flow to 0.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
FIX="$TAV_TESTDATA_DIR/heuristics"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1
total() { grep -o 'Total cost   = [-0-9.]*' "$1" | head -1 | awk '{ print $NF }'; }
flows() { grep '^addnode <type> "Batch"' "$1" | grep -o '<flow> [^ ]*' | cut -d' ' -f2 | paste -sd' '; }

# ---- Minimum run length as a MIP (Min Run 7, Batch Size 3: runs of 0 or at least 9) ----
sed 's/^addroot /addroot <minRunLenMode> 1 <MRLLP> mipSolve /' "$FIX/minrun.sym" >mrl.sym
printf '%s\n' 'symloadfile mrl.sym' 'solve' 'problemstats' 'cplexdump mrl.mps' 'cplexdump mrl.lp' 'symsave mrl_out.sym' \
    | ui >mrl.out 2>&1
grep -q 'error code' t.log && fail "the MIP failed: $(grep 'error code' t.log)"
# 10 becomes 12 (4 batches), P2's 4 costs less as a run of 9 than as 400 short, P3 stays off.
[ "$(total mrl.out)" = 66.000000 ] || fail "run-length MIP total: $(total mrl.out)"
[ "$(flows mrl_out.sym)" = "12 9 0 12" ] || fail "run-length MIP flows: $(flows mrl_out.sym)"
# The problem file keeps the runs semi-continuous with a finite upper bound (the demand's 20).
[ "$(grep -c '^ SC BOUND x[0-9]* 20$' mrl.mps)" = 4 ] || fail "semi-continuous bounds: $(grep BOUND mrl.mps)"
grep -q '^Semi-Continuous$' mrl.lp || fail "no semi-continuous section in the LP file"
# cbc (scripts/setup.sh installs it) reads the semi-continuous bounds, glpsol does not; cbc 2.10
# stops in its preprocessing on them, so that is left off.
if command -v cbc >/dev/null; then
    best=$(cbc mrl.mps preprocess off solve 2>&1 | grep 'Objective value:' | awk '{ print $NF }')
    awk -v b="$best" 'BEGIN { exit !(b + 0 == 66) }' || fail "cbc optimum of the written problem: $best"
fi
# A Batch node without any bound on its flow still solves: the run is bounded by the model's
# "mip_infinity" when it is finite.
sed -e 's/^addroot /addroot <minRunLenMode> 1 <MRLLP> mipSolve <mipInfinity> 500 /' \
    -e 's/^\(addnode <type> "Demand" <name> "D" <min> 10\) <max> 20/\1 <max> +infinity/' \
    -e 's/^\(addnode <type> "Supply" <name> "S"\) <max> 100/\1 <max> +infinity/' "$FIX/minrun.sym" >open.sym
printf '%s\n' 'symloadfile open.sym' 'solve' 'problemstats' 'cplexdump open.mps' | ui -log "$work/open.log" >open.out 2>&1
grep -q 'error code' open.log && fail "the unbounded MIP failed: $(grep 'error code' open.log)"
[ "$(total open.out)" = 66.000000 ] || fail "unbounded run-length MIP total: $(total open.out)"
[ "$(grep -c '^ SC BOUND x[0-9]* 500$' open.mps)" = 4 ] || fail "mip_infinity bound: $(grep BOUND open.mps)"
# With "mip_infinity" at its default the bound is the magnitude unbounded values are cut to, and the
# log names the node.
sed 's/ <mipInfinity> 500//' open.sym >open2.sym
printf '%s\n' 'symloadfile open2.sym' 'solve' | ui -log "$work/open2.log" >open2.out 2>&1
[ "$(total open2.out)" = 66.000000 ] || fail "run-length MIP without any bound: $(total open2.out)"
grep -q 'Batch "B": no bound on its flow; the minimum run length column is bounded by 1e+07.' open2.log ||
    fail "no log line for the cut bound: $(grep -i batch open2.log | head -3)"
# Where a unit earns more than it costs and nothing bounds the flow, the run reaches that stand-in
# bound: the model is unbounded, as a plain LP of it says, not an optimum at the bound.
sed 's/^\(addnode <type> "Demand" <name> "D" <min> 10 <max> +infinity\)/\1 <cost> -5/' open2.sym >open3.sym
grep -q '<cost> -5' open3.sym || fail "open3.sym was not made"
printf '%s\n' 'symloadfile open3.sym' 'solve' | ui -log "$work/open3.log" >open3.out 2>&1
grep -q 'Total cost' open3.out && fail "an unbounded run-length MIP stored a plan: $(total open3.out)"
grep -q 'This solve failed' open3.out || fail "unbounded run-length MIP: $(cat open3.out)"
grep -q 'reaches 1e+07, the bound that stands for none: the model is unbounded.' open3.log ||
    fail "no unbounded line: $(grep -i 'unbounded' open3.log | head -3)"

# ---- Over columns and stock at the ends let the run pass the ends' Max (the supply's 10 here): a
# demand of 20 beyond it is met at the supply's over cost, as the LP without the MIP meets it.
cat >over.sym <<'EOF2'
addroot <solveWithRiskCost> False <minRunLenMode> 1 <MRLLP> mipSolve <minRunLenPeriods> 1
addperiod <name> "P1"
addcommodity <name> "G"
addnode <type> "Supply" <name> "S" <min> 0 <max> 10 <cost> 1 <undercost> +infinity <overcost> 5
addnode <type> "Batch" <name> "B" <minrunlength> 3 <batchsize> 1
addnode <type> "Demand" <name> "D" <min> 20 <max> 20 <undercost> +infinity <overcost> +infinity
addattach <node> "S" <commodity> "G" <in> False
addattach <node> "B" <commodity> "G" <in> True
addattach <node> "B" <commodity> "G" <in> False
addattach <node> "D" <commodity> "G" <in> True
addarc <commodity> "G" <from> "S" <to> "B" <cost> 0
addarc <commodity> "G" <from> "B" <to> "D" <cost> 0
EOF2
printf '%s\n' 'symloadfile over.sym' 'solve' | ui -log "$work/over.log" >over.out 2>&1
[ "$(total over.out)" = 60.000000 ] || fail "run past the supply's Max: $(cat over.out)"

# ---- Batch MIP with and without a batch size (one period, flow 29.97 to a demand of 29.97 to 40) ----
sed 's/<batchSizeMode> 1 <batchStrategy> RDMB/<batchSizeMode> 1 <BatLP> mipSolve/' "$FIX/batch.sym" >bmip.sym
printf 'symloadfile bmip.sym\nsolve\nsymsave bmip_out.sym\n' | ui -log "$work/bmip.log" >bmip.out 2>&1
[ "$(flows bmip_out.sym)" = 30 ] || fail "batch MIP flow: $(flows bmip_out.sym)"
[ "$(total bmip.out)" = 60.000000 ] || fail "batch MIP total: $(total bmip.out)"
sed 's/<batchsize> 10 //' bmip.sym >nosize.sym
printf 'symloadfile nosize.sym\nsolve\nsymsave nosize_out.sym\n' | ui -log "$work/nosize.log" >nosize.out 2>&1
# No whole batches to count: the flow follows the demand (29.97 at cost 2), not 0 with 2997 short.
[ "$(total nosize.out)" = 59.940000 ] || fail "batch MIP without a batch size: $(total nosize.out)"
[ "$(flows nosize_out.sym)" = 29.97 ] || fail "flow without a batch size: $(flows nosize_out.sym)"
echo "mipmodes_console: ok"
