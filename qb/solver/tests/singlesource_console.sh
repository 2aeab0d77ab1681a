#!/usr/bin/env bash
# Single sourcing from the console on testdata/singlesource/single.sym: Block K (demand 100, Under
# Cost 10) fed by S1 (Cost 1, Max 60) and S2 (Cost 2). The LP splits 60/40 (140); S2 alone costs 200,
# S1 alone 60 + 400 short (460). Each method, the "Use Old" replay, a bound no single source meets,
# and base LPs that are infeasible, unbounded or infeasible once single-sourced.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
FIX="$TAV_TESTDATA_DIR/singlesource"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1
cp "$FIX"/single.sym .
variant() { sed "$3" "$2" >"$1.sym"; }
solve() {
    printf 'symloadfile %s.sym\nsolve\nsymsave %s_out.sym\n' "$1" "$1" | "$UI" -log "$work/$1.log" >"$1.out" 2>&1
}
total() { grep -o 'Total cost   = [-0-9.]*' "$1.out" | head -1 | awk '{ print $NF }'; }
flow() { grep -E "^addarc .*<from> \"$2\" <to> \"D\" .*<period> \"P1\"" "$1_out.sym" | grep -o '<flow> [^ ]*' | cut -d' ' -f2; }
source_of() { grep -E '^addnode <type> "Block" <name> "K" .*<period> "P1"' "$1_out.sym" | grep -o '<node> "[^"]*"' | cut -d' ' -f2; }
failed() { grep -q "$2 failed to find a feasible solution.  No changes have been made to the model." "$1.log"; }

# ---- Off: the LP split.
variant lp single.sym 's/<singleSourceMode> 1/<singleSourceMode> 0/'
solve lp
[ "$(total lp)" = 140.000000 ] || fail "LP total: $(total lp)"
[ "$(flow lp S1) $(flow lp S2)" = "60 40" ] || fail "LP flows: $(flow lp S1) $(flow lp S2)"

# ---- Branch and bound: S2 carries all; the choice is saved; the blocks stay closed.
solve single
[ "$(total single)" = 200.000000 ] || fail "B&B total: $(total single)"
[ "$(flow single S1) $(flow single S2)" = "0 100" ] || fail "B&B flows: $(flow single S1) $(flow single S2)"
[ "$(source_of single)" = '"S2"' ] || fail "last source: $(source_of single)"
[ "$(grep -E 'SingleB|BranchAndBound' single.log | tail -1 | sed 's/^.*> //')" = "SingleBAndB: done" ] ||
    fail "B&B log end: $(grep SingleB single.log | tail -3)"
for line in 'Solving SingleBAndB at top level' 'CreateSSInfo: 1 SS Node Ranges.' \
    'CreateSources: "K,P1" has 2 possible sources' 'Shut off all the LOWEST volume sources.' \
    'Shut off all the HIGHEST volume sources.' 'BranchAndBound: new best feasible solution: cost=460.00' \
    'BranchAndBound: new best feasible solution: cost=200.00'; do
    grep -qF "$line" single.log || fail "B&B log lacks: $line"
done
grep -q '^blockset "K"' single_out.sym || fail "block K not saved closed"

# ---- By volume: S1 carries the larger LP volume and is kept.
variant vol single.sym 's/branchAndBound/roundByVolume/'
solve vol
[ "$(total vol)" = 460.000000 ] || fail "volume total: $(total vol)"
grep -q 'Solving SingleVolume at top level' vol.log || fail "volume phase line"
[ "$(source_of vol)" = '"S1"' ] || fail "volume source: $(source_of vol)"
[ "$(flow vol S2)" = 0 ] || fail "volume S2 flow: $(flow vol S2)"

# The default frequency (100) leaves the one decision to the final solve; frequency 1 re-solves at once.
! grep -q 'qbSingleVolume: resolving at frequency.' vol.log || fail "resolved below the frequency"
variant vol1 vol.sym 's/^addroot /addroot <singleSourceRVFreq> 1 /'
solve vol1
grep -q 'qbSingleVolume: resolving at frequency.' vol1.log || fail "no resolve at frequency 1"
[ "$(total vol1)" = 460.000000 ] || fail "frequency 1 total: $(total vol1)"

# ---- By cost: one source carries all the flow; the best of the rounds is S2.
variant cost single.sym 's/branchAndBound/roundByCost/'
solve cost
grep -q 'Solving SingleCost at top level' cost.log || fail "cost phase line"
grep -q 'SingleSCost: bestCost = ' cost.log || fail "cost best line"
[ "$(total cost)" = 200.000000 ] || fail "cost total: $(total cost)"
[ "$(flow cost S1) $(flow cost S2)" = "0 100" ] || fail "cost flows: $(flow cost S1) $(flow cost S2)"

# A source that cannot supply one of the block's commodities is charged 10000 for it: K also holds E
# (Iron, 10) fed only by S3, so each of S1, S2 and S3 lacks one commodity.
{
    sed -e '/^addnodetoset "K"/,$d' -e 's/branchAndBound/roundByCost/' \
        -e 's/^addcommodity <name> "Steel"$/&\naddcommodity <name> "Iron"/' single.sym
    cat <<'EOF'
addnode <type> "Supply" <name> "S3" <max> 1000 <cost> 1
addnode <type> "Demand" <name> "E" <min> 10 <max> 10 <undercost> 10 <overcost> +infinity
addattach <node> "S3" <commodity> "Iron" <in> False
addattach <node> "E" <commodity> "Iron" <in> True
addarc <commodity> "Iron" <from> "S3" <to> "E" <cost> 0
addnodetoset "K" "E" "undefined"
EOF
    sed -n '/^addnodetoset "K"/,$p' single.sym
} >iron.sym
solve iron
grep -q 'CreateSources: "K,P1" has 3 possible sources' iron.log || fail "iron sources"
for s in S1 S2 S3; do
    grep -q "Cost Estimate K:P1 from $s = 10000.000000" iron.log || fail "estimate of $s: $(grep 'Cost Estimate' iron.log)"
done

# ---- "Use Old": the saved S2 holds S1's arc at 0; the phase finds nothing left to decide.
variant old single_out.sym 's/<singleSourceMode> 1/<singleSourceMode> 2/'
solve old
[ "$(total old)" = 200.000000 ] || fail "use old total: $(total old)"
[ "$(flow old S1)" = 0 ] || fail "use old S1 flow: $(flow old S1)"
grep -q 'SingleBAndB: no single source constraints.' old.log || fail "use old decided again"
[ "$(source_of old)" = '"S2"' ] || fail "use old source: $(source_of old)"
# A flow held from another source (S1's arc fixed at 20) voids the record: S1 becomes the source.
variant oldheld old.sym '/^addarc .*<from> "S1" <to> "D".*<period> "P1"/ { s/<fixed> False/<fixed> True/; s/<flow> 0 /<flow> 20 / }'
grep -q '<from> "S1" <to> "D".*<flow> 20 <fixed> True' oldheld.sym || fail "fixture oldheld"
solve oldheld
[ "$(flow oldheld S1) $(flow oldheld S2)" = "20 0" ] || fail "use old held flows: $(flow oldheld S1) $(flow oldheld S2)"
[ "$(total oldheld)" = 820.000000 ] || fail "use old held total: $(total oldheld)"
[ "$(source_of oldheld)" = '"S1"' ] || fail "use old held source: $(source_of oldheld)"

# ---- A bound below every single-sourced cost: nothing accepted, nothing recorded.
variant bound single.sym 's/^addroot /addroot <singleSourceBBUBound> 150 /'
solve bound
failed bound "Single Sourcing, Branch and Bound" || fail "bound outcome: $(cat bound.out)"
[ "$(source_of bound)" = '"None"' ] || fail "bound recorded: $(source_of bound)"
[ "$(flow bound S1) $(flow bound S2)" = "0 0" ] || fail "bound changed the flows"

# ---- The pruning margins: an incumbent bound of 150 less 10 % (135) or less 100 (50) is below the
# LP's 140, so the root may not branch; without a margin (mode 0) it branches.
for c in "1 <singleSourceBBPerc> 10" "2 <singleSourceBBAbsl> 100"; do
    set -- $c
    variant margin$1 single.sym "s/^addroot /addroot <singleSourceBBUBound> 150 <singleSourceBBMode> $1 $2 $3 /"
    solve margin$1
    grep -q 'proposed branch failed lowerbound criterium' margin$1.log || fail "mode $1 branched: $(grep -c 'SingleBB level 1' margin$1.log)"
    grep -q 'SingleBB level 1' margin$1.log && fail "mode $1 branched"
    failed margin$1 "Single Sourcing, Branch and Bound" || fail "mode $1 outcome: $(cat margin$1.out)"
done
grep -q 'SingleBB level 1' bound.log || fail "mode 0 did not branch under the bound of 150"

# ---- Base LPs that fail stop before the phase, under every method; a plan that only single
# sourcing makes infeasible leaves the model unchanged.
for m in branchAndBound roundByVolume roundByCost; do
    variant inf_$m single.sym "s/branchAndBound/$m/; s/<undercost> 10 /<undercost> +infinity /; s/<max> 1000 /<max> 30 /"
    solve inf_$m
    failed inf_$m "LP solve" || fail "$m infeasible LP: $(cat inf_$m.out)"
    grep -q 'Solving Single' inf_$m.log && fail "$m ran on an infeasible LP"
    variant unb_$m single.sym "s/branchAndBound/$m/; s/<cost> 2 /<cost> -1 /; s/<max> 1000 /<max> +infinity /; s/<max> 100 <undercost>/<max> +infinity <undercost>/"
    solve unb_$m
    grep -q 'The solution to the LP in phase LP solve is Unbounded.' unb_$m.log || fail "$m unbounded: $(cat unb_$m.out)"
    grep -q 'Solving Single' unb_$m.log && fail "$m ran on an unbounded LP"
    variant ss_$m single.sym "s/branchAndBound/$m/; s/<undercost> 10 /<undercost> +infinity /; s/<max> 1000 /<max> 60 /"
    solve ss_$m
    grep -q 'Solving Single' ss_$m.log || fail "$m did not run"
    grep -q 'Total cost' ss_$m.out && fail "$m stored a plan no single source can serve"
    [ "$(source_of ss_$m)" = '"None"' ] || fail "$m recorded a source: $(source_of ss_$m)"
done
grep -q 'Single Sourcing, Branch and Bound failed to find a feasible solution.' ss_branchAndBound.log ||
    fail "B&B without a single-sourced plan: $(tail ss_branchAndBound.log)"

# ---- A fixed arc flow decides its range's source and keeps its flow, under every method, and the
# total is that of the saved flows: S2's arc held at 80 leaves 20 short (80 x 2 + 20 x 10 = 360); S1's
# held at 20 closes S2 (20 + 80 x 10 = 820). Held flows from both sources leave the block undecided.
for m in branchAndBound roundByVolume roundByCost; do
    for c in "S2 80 0 80 360.000000 S2" "S1 20 20 0 820.000000 S1"; do
        set -- $c
        name=fix_$1_$m
        variant $name single.sym "s/branchAndBound/$m/; /<from> \"$1\"/ s/\$/ <flow> $2 <fixed> Yes/"
        grep -q "<from> \"$1\" <to> \"D\" <cost> 0 <flow> $2 <fixed> Yes\$" $name.sym || fail "fixture $name"
        solve $name
        [ "$(flow $name S1) $(flow $name S2)" = "$3 $4" ] || fail "$name flows: $(flow $name S1) $(flow $name S2)"
        [ "$(total $name)" = "$5" ] || fail "$name total: $(total $name)"
        [ "$(source_of $name)" = "\"$6\"" ] || fail "$name source: $(source_of $name)"
    done
    variant fix_both_$m single.sym "s/branchAndBound/$m/; /<from> \"S1\"/ s/\$/ <flow> 20 <fixed> Yes/; /<from> \"S2\"/ s/\$/ <flow> 30 <fixed> Yes/"
    solve fix_both_$m
    grep -q 'CreateSources: "K,P1" holds flows from more than one source - ignoring this block.' fix_both_$m.log ||
        fail "$m: held flows of two sources not told"
    [ "$(flow fix_both_$m S1) $(flow fix_both_$m S2)" = "20 30" ] || fail "$m both held: $(flow fix_both_$m S1) $(flow fix_both_$m S2)"
    [ "$(total fix_both_$m)" = 580.000000 ] || fail "$m both held total: $(total fix_both_$m)"
done
exit 0
