#!/usr/bin/env bash
# Views, blocks, sets, CAM data, connections and groups through tav_ui: a model with every record
# family saves, reloads and saves to the same file; the block records and the console's
# "unblocksets"/"reblocksets" open and close blocks; damaged records are reported and skipped; a
# model whose blocks are closed two deep solves to its flat copy's cost and keeps them closed.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
FIX="$TAV_TESTDATA_DIR/symfile/views"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1

# ---- Every record family: load, save, reload, save byte-identically.
printf 'symsave %s\n' "$work/r1.sym" | ui -model "$FIX/records.sym" >/dev/null 2>err
[ -s r1.sym ] || fail "not saved: $(cat err)"
! grep -q 'warning\|error' t.log || fail "the fixture loads with messages: $(grep 'warning\|error' t.log)"
printf 'symsave %s\n' "$work/r2.sym" | ui -model "$work/r1.sym" >/dev/null 2>err
diff <(stable_here r1.sym) <(stable_here r2.sym) >&2 || fail "reload differs"
for line in 'addnodetoset "A" "N1" "undefined"' 'addnodetoset "A" "S1" "S-1"' \
    'addarctoset "A" "S1" "D1" "Steel" "S-1" "undefined" "undefined"' \
    'addnodetouserset "U" "S2" "P2" "undefined"' 'addnodetouserset "-Over" "D2" "P3" "undefined"' \
    'addarctouserset "U" "P1" "S2" "D2" "Steel" "undefined" "undefined" "undefined"' \
    'addCAMdata "A" "5" "5" "P1" "2" "1"' 'addCAMdata "A" "5" "5" "P3" "0" "4"' \
    'setinfotitle "U" "Buyers"' 'setinfotext "U" "second line"' \
    'addhideshownodetoview <viewName> "V1" <type> "Supply" <max> True <cost> True' \
    'addhideshowarctoview <viewName> "V1" <max> True' \
    'addhideshowperiodtoview <viewName> "V1" <period> "P2" <ignore> True' \
    'addhideshowperiodtoview <viewName> "V2" <period> "P3" <ignore> True' \
    'addmaplegendkey <symbol> 2 <mapnodecolor> "red" <description> "Plants"' \
    'addcommoditygroup "P" "UndefinedParent" "Commodity Groups"' 'addcommoditygroup "G" "Metals" "P"' \
    'addcommoditytogroup "Steel" "G" "ST"' 'addcommoditytogroup "Iron" "Raw" "undefined"' \
    'addperiodgrouplevel "Seasons"' 'addperiodgroup "Spring" "Seasons"' 'addperiodtogroup "P2" "Spring"' \
    'addperiodgroup "Q1" "Quarterly"'; do
    grep -qF "$line" r1.sym || fail "missing: $line"
done
grep -q '^addview <name> "V1" .*<x> 40 <y> 50 <scale> 0.5 .*<FatNodes> True .*<LayoutType> mixed$' r1.sym ||
    fail "view V1: $(grep 'addview <name> "V1"' r1.sym)"
# The option that is only read is not written.
! grep -q 'ShowMapLegend' r1.sym || fail "<ShowMapLegend> written"
# A text of more than 80 characters goes in pieces continued by \c.
[ "$(grep -c '^setinfotext "U" ' r1.sym)" -eq 3 ] && grep -q '^setinfotext "U" ".\{80\}\\c"$' r1.sym ||
    fail "info text: $(grep setinfotext r1.sym)"
# "connectnodes" joined S2 and D2 on the commodity they share.
[ "$(grep -c '^addarc <commodity> "Steel" <commodityId> "undefined" <from> "S2" <to> "D2" <uom>' r1.sym)" -eq 1 ] ||
    fail "connectnodes: $(grep 'addarc.*"S2" <to> "D2"' r1.sym)"
# Period groups come right after the periods, commodity groups right after the commodities.
grep -A1 '^addperiod <name> "P3"' r1.sym | tail -1 | grep -q '^addperiodgroup' || fail "period groups not after periods"
grep -A1 '^addcommodity <name> "Steel"' r1.sym | tail -1 | grep -q '^addcommoditygroup' ||
    fail "commodity groups not after commodities"
# The CAM correction is logged once per line that needs it.
[ "$(grep -c 'minimum target allowed to open in last period is reset to maximum target allowed to open' t.log)" -eq 1 ] ||
    fail "CAM log: $(grep -c 'minimum target' t.log)"

# A view that shows a period the model ignores keeps showing it through a save and a reload (a view
# read from the file starts with the model's ignored periods hidden).
printf '%s\n' 'addperiod <name> P1' 'addperiod <name> P2 <ignore> True' 'addview <name> V' \
    'addhideshowperiodtoview <viewName> V <period> P2 <ignore> False' >ign.sym
printf 'symsave %s\n' "$work/ign1.sym" | ui -model "$work/ign.sym" >/dev/null 2>err
printf 'symsave %s\n' "$work/ign2.sym" | ui -model "$work/ign1.sym" >/dev/null 2>err
diff <(stable_here ign1.sym) <(stable_here ign2.sym) >&2 || fail "view showing an ignored period: reload differs"
grep -qF 'addhideshowperiodtoview <viewName> "V" <period> "P2" <ignore> False' ign2.sym ||
    fail "view showing an ignored period: $(grep 'hideshowperiod' ign2.sym)"

# A structural set whose members were all deleted is not written with its capital asset data: the
# reload has nothing to warn about and saves the same file again.
printf '%s\n' 'addperiod <name> "P0"' 'addcommodity <name> "X"' 'addnode <type> "Supply" <name> "N0"' \
    'addnode <type> "Demand" <name> "N1"' 'addnodetoset "S" "N0"' 'addnodetoset "T" "N1"' \
    'addcamdata "S" 4 2 "P0" 3 1' 'addcamdata "T" 4 2 "P0" 3 1' 'deletenode "N0"' >emptied.sym
printf 'symsave %s\n' "$work/emptied1.sym" | ui -model "$work/emptied.sym" >/dev/null 2>err
: >t.log
printf 'symsave %s\n' "$work/emptied2.sym" | ui -model "$work/emptied1.sym" >/dev/null 2>err
! grep -q 'warning\|error' t.log || fail "emptied set: reload messages $(grep 'warning\|error' t.log)"
diff <(stable_here emptied1.sym) <(stable_here emptied2.sym) >&2 || fail "emptied set: reload differs"
! grep -q '"S"' emptied1.sym || fail "emptied set written: $(grep '"S"' emptied1.sym)"
grep -qi '^addCAMdata "T"' emptied1.sym || fail "set with members lost its data: $(grep -i camdata emptied1.sym)"

# ---- Damaged records: each is reported with its line and skipped; the load goes on.
cat >damaged.imp <<'EOF'
addarctouserset "" "P1" "S2" "D2" "Iron"
addnodetouserset "U" "S2" ""
addnodetoset "U" "S2"
addarctoset "A" "S2" "D2" "Gold"
addnodetouserset "A" "S2" "P1"
addcamdata U 1 1 P1 1 1
addcamdata A 1 1 P9 1 1
addcamdata Nothing 1 1 P1 1 1
addtoview V1 U
addtoview Nowhere A
addview <scale> 1
addview <name> V3 <scale> 0
addview <name> V4 <scale> 1.5 <LayoutType> sideways
connectnodes S2 D2
blockset U
blockset Nothing
unblockset Nothing
addnodetouserset "U" "S2" "P1" "extra" "words"
addcommoditygroup "" "no name"
addperiodgroup "Weekly" "All"
echo after
EOF
cat >stop_node.imp <<'EOF'
addnodetoset "A" "Ghost"
echo never
EOF
cat >stop_view.imp <<'EOF'
addhideshownodetoview <viewName> Nowhere <type> Supply
echo never
EOF
printf 'import %s\nimport %s\nimport %s\nsymsave %s\n' "$work/damaged.imp" "$work/stop_node.imp" \
    "$work/stop_view.imp" "$work/d.sym" | ui -model "$work/r1.sym" >out 2>err
for message in 'line 1 - warning: Cannot add arc to user set becuase set is missing.' \
    'line 2 - warning: Cannot add node to user set because period is missing.' \
    'line 3 - warning: Cannot add to set U: already exists as a User Sets set.' \
    'line 4 - warning: Cannot find Commodity, Gold.' \
    'line 5 - warning: Cannot add to set A: already exists as a Structural Sets set.' \
    'line 6 - warning: Cannot add data to set U because the set is not a Structural or Block set.' \
    'line 7 - warning: Cannot add data to set becuase the period is invalid.' \
    'line 8 - warning: Cannot add data to set Nothing because the set does not exist' \
    'line 9 - warning: View block U is not a structural set.' \
    'line 10 - warning: Cannot find View, Nowhere.' \
    'line 11 - warning: <name> must be specified.' \
    'line 12 - warning: <scale> data must be > 0.0.' \
    'line 13 - warning: <scale> data must be <= 1.0.' \
    'line 13 - warning: Unrecognized <LayoutType> view option.' \
    'line 14 - warning: Could not connect nodes.' \
    'line 15 - warning: Cannot create block: structural set U not found.' \
    'line 16 - warning: Cannot create block: structural set Nothing not found.' \
    'line 17 - warning: Cannot unblock: block Nothing not found.' \
    'line 18 - warning: Wrong number of arguments for addnodetouserset. They will be ignored.' \
    'line 19 - warning: Group must be specified.' \
    'line 1 - warning: Cannot find Node, Ghost.' \
    'line 1 - warning: Cannot find View, Nowhere.'; do
    grep -qF "$message" t.log || fail "no message: $message"
done
clean out err | grep -q '^after' || fail "the damaged file stopped: $(cat out)"
! clean out err | grep -q '^never' || fail "a stopping record did not stop the reading"
grep -q 'Period Group and Period Group Level Name must be unique' t.log || fail "period group uniqueness"
grep -q '^addview <name> "V3" .*<scale> 1 ' d.sym && grep -q '^addview <name> "V4" .*<scale> 1 .*<LayoutType> multiTier$' d.sym ||
    fail "scales: $(grep 'addview <name> "V[34]"' d.sym)"

# ---- Blocks: the block records, and the console's pair around work on open blocks.
cat >blockops.imp <<'EOF'
blockset B1
unblockset B1
unblockset B1
unblockset B2
blockset B2
blockset B1
EOF
rm -f t.log
printf 'import %s\nunblocksets B2\nimport %s\nreblocksets\nimport %s\nsymsave %s\n' "$work/blockops.imp" \
    "$FIX/probe_open.imp" "$FIX/probe_closed.imp" "$work/b.sym" | ui -model "$FIX/blocks.sym" >out 2>err
grep -q 'line 1 - warning: Set B1 is already blocked.' t.log || fail "second blockset: $(cat t.log)"
grep -q 'line 3 - warning: Set B1 is already unblocked.' t.log || fail "second unblockset"
[ "$(grep -c 'Unblock B2$' t.log)" -eq 1 ] || fail "Unblock logged: $(grep -c 'Unblock B2' t.log)"
# After "unblocksets B2" both blocks of the tree are open; after "reblocksets" both are closed.
[ "$(grep -c '^line [0-9] - warning: Set B[12] is already unblocked.' t.log)" -eq 3 ] || fail "unblocksets did not open the tree"
[ "$(grep -c '^line [0-9] - warning: Set B[12] is already blocked.' t.log)" -eq 3 ] || fail "reblocksets did not close the tree"
grep -q '^blockset "B2"' b.sym && grep -q '^blockset "B1"' b.sym || fail "blocks not saved"
# Nested blocks are written inner first and load back to the same file.
[ "$(grep -n '^blockset' b.sym | cut -d: -f2 | tr '\n' ' ')" = 'blockset "B2" blockset "B1" ' ] ||
    fail "block order: $(grep '^blockset' b.sym)"
printf 'symsave %s\n' "$work/b2.sym" | ui -model "$work/b.sym" >/dev/null 2>&1
diff <(stable_here b.sym) <(stable_here b2.sym) >&2 || fail "blocks reload differs"

# "addnodetoset" on a block closed inside another opens both to add the node and closes both again,
# in the session and in the saved model, where the block holds its new node.
cat >add_inner.imp <<'EOF'
addnode <type> Supply <name> S3 <max> 5 <cost> 2 <x> 20 <y> 40
addnodetoset "B2" "S3" "undefined"
EOF
rm -f t.log
printf 'import %s\nimport %s\nsymsave %s\n' "$work/add_inner.imp" "$FIX/probe_closed.imp" "$work/inner.sym" |
    ui -model "$FIX/blocks.sym" >out 2>err
[ "$(grep -c '^line [12] - warning: Set B[12] is already blocked.' t.log)" -eq 2 ] ||
    fail "addnodetoset on an inner block left a block open: $(grep '^line' t.log)"
grep -qF 'addnodetoset "B2" "S3" "undefined"' inner.sym || fail "addnodetoset on an inner block: node not in B2"
rm -f t.log
printf 'import %s\n' "$FIX/probe_closed.imp" | ui -model "$work/inner.sym" >out 2>err
[ "$(grep -c '^line [12] - warning: Set B[12] is already blocked.' t.log)" -eq 2 ] ||
    fail "addnodetoset on an inner block: the saved model opens a block: $(grep '^line' t.log)"

# A block made inside an opened block (here of S1, inside B1) is nested in it: "reblocksets" closes
# it with B1, and the saved model keeps it inside B1, closed.
printf '%s\n' 'addnodetoset "B3" "S1"' 'blockset "B3"' >make_inner.imp
printf '%s\n' 'blockset B3' 'blockset B2' 'blockset B1' >probe_three.imp
rm -f t.log
printf 'unblocksets B1\nimport %s\nreblocksets\nimport %s\nsymsave %s\n' "$work/make_inner.imp" "$work/probe_three.imp" \
    "$work/made.sym" | ui -model "$FIX/blocks.sym" >out 2>err
[ "$(grep -c '^line [123] - warning: Set B[123] is already blocked.' t.log)" -eq 3 ] ||
    fail "block made inside an opened block: a block is left open: $(grep '^line' t.log)"
for line in 'addnodetoset "B3" "S1" "undefined"' 'addnodetoset "B1" "B3" "undefined"' 'blockset "B3"'; do
    grep -qxF "$line" made.sym || fail "block made inside an opened block: missing $line"
done
! grep -qF 'addnodetoset "B1" "S1"' made.sym || fail "block made inside an opened block: B1 holds its node"
rm -f t.log
printf 'import %s\n' "$work/probe_three.imp" | ui -model "$work/made.sym" >out 2>err
[ "$(grep -c '^line [123] - warning: Set B[123] is already blocked.' t.log)" -eq 3 ] ||
    fail "block made inside an opened block: the saved model opens a block: $(grep '^line' t.log)"

# "blockset" on a block whose inner block is open closes the inner block first and then itself
# around it; the saved model loads whole with both closed, the inner one inside the outer.
printf '%s\n' 'unblockset B2' 'blockset B1' >close_outer.imp
rm -f t.log
printf 'import %s\nimport %s\nsymsave %s\n' "$work/close_outer.imp" "$FIX/probe_closed.imp" "$work/outer.sym" |
    ui -model "$FIX/blocks.sym" >out 2>err
[ "$(grep -c '^line [12] - warning: Set B[12] is already blocked.' t.log)" -eq 2 ] ||
    fail "blockset around an open block: a block is left open: $(grep '^line' t.log)"
for line in 'addnodetoset "B2" "P2" "undefined"' 'blockset "B2"' 'addnodetoset "B1" "B2" "undefined"' 'blockset "B1"'; do
    grep -qxF "$line" outer.sym || fail "blockset around an open block: missing $line"
done
rm -f t.log
printf 'import %s\n' "$FIX/probe_closed.imp" | ui -model "$work/outer.sym" >out 2>err
! clean out err | grep -q 'not read to its end' || fail "blockset around an open block: the saved model does not load"
[ "$(grep -c '^line [12] - warning: Set B[12] is already blocked.' t.log)" -eq 2 ] ||
    fail "blockset around an open block: the saved model opens a block: $(grep '^line' t.log)"

# ---- What runs between "unblocksets" and "reblocksets" (saves, a solve, an import that makes an
# arc) uses the same saved view for its own opening of the blocks; the pair's view is still there
# for "reblocksets", which closes both blocks again.
cat >arc.imp <<'EOF'
addarc <commodity> Steel <from> S1 <to> D1 <cost> 9
EOF
while IFS='|' read -r name between; do
    rm -f t.log
    printf 'unblocksets B2\n%b\nreblocksets\nimport %s\n' "$between" "$FIX/probe_closed.imp" |
        ui -xrnflow -model "$FIX/blocks.sym" >out 2>err || fail "$name: the batch failed: $(clean out err | tail -3)"
    [ "$(grep -c '^line [12] - warning: Set B[12] is already blocked.' t.log)" -eq 2 ] ||
        fail "$name: reblocksets left the blocks open"
done <<EOF
save|symsave $work/between.sym
two saves|symsave $work/between.sym\nsymsave $work/between2.sym
solve|solve
import|import $work/arc.imp
EOF
# A scenario run on the model as it is (no reload) also leaves the pair's view to "reblocksets".
printf 'blockset Mine\n' >mine.imp
rm -f t.log
printf 'unblocksets Mine\nrunscenario Relining y\nreblocksets\nimport %s\n' "$work/mine.imp" |
    ui -xrnflow -model "$TAV_TESTDATA_DIR/example-tree.sym" >out 2>err || fail "scenario run: the batch failed: $(clean out err | tail -3)"
grep -q '^line 1 - warning: Set Mine is already blocked.' t.log || fail "scenario run: reblocksets left Mine open"
# A save after the pair writes what a save of the model alone writes.
printf 'symsave %s\n' "$work/alone.sym" | ui -model "$FIX/blocks.sym" >/dev/null 2>&1
printf 'unblocksets B2\nsymsave %s\nreblocksets\nsymsave %s\n' "$work/between.sym" "$work/after.sym" |
    ui -model "$FIX/blocks.sym" >/dev/null 2>&1
diff <(stable_here alone.sym) <(stable_here after.sym) >&2 || fail "the save after the pair differs"
# "reblocksets" with nothing saved by "unblocksets" (none before it, or its view taken by an earlier
# "reblocksets") closes nothing and says so; the command fails, which ends a -xrnflow batch.
for input in 'reblocksets\necho reached\n' 'unblocksets B2\nreblocksets\nreblocksets\necho reached\n'; do
    ui_status "$input" -xrnflow -model "$FIX/blocks.sym" >o 2>e
    [ "$rc" -ne 0 ] && ! grep -q reached o e || fail "reblocksets without a saved view succeeded: $input"
    clean o e | grep -qF 'reblocksets: no blocks were opened by "unblocksets"; no block is closed.' ||
        fail "no message: $(clean o e)"
done

# ---- A model with blocks closed two deep solves to its flat copy's cost and keeps its blocks.
grep -v -e '^addnodetoset' -e '^blockset' "$FIX/blocks.sym" >flat.sym
printf 'solve\n' | ui -model "$work/flat.sym" >flat.out 2>&1
rm -f t.log
printf 'solve\nimport %s\n' "$FIX/probe_closed.imp" | ui -model "$FIX/blocks.sym" >blocks.out 2>&1
flat=$(grep 'Total cost' flat.out) && blocked=$(grep 'Total cost' blocks.out) || fail "no cost: $(cat blocks.out)"
[ "$flat" = "$blocked" ] || fail "costs differ: $flat / $blocked"
grep -q 'Total cost   = 68.000000$' flat.out || fail "flat cost: $flat"
[ "$(grep -c '^line [12] - warning: Set B[12] is already blocked.' t.log)" -eq 2 ] || fail "the solve left blocks open"
# ---- The connector's block file loads after a file that creates its sets: inner blocks first.
rm -f t.log
cat "$FIX/blockfile_sets.sym" "$TAV_TESTDATA_DIR/connector/writer/blockfile_one_branch.imp" >branch.sym
printf 'symsave %s\n' "$work/branch_out.sym" | ui -model "$work/branch.sym" >/dev/null 2>&1
! grep -q '^line' t.log || fail "block file: $(grep '^line' t.log)"
for block in LaneSet SupplierSet OrderSet StorageSet 'BL^DC^Boston' 'BL^Boston'; do
    grep -qF "blockset \"$block\"" branch_out.sym || fail "block $block not saved"
done
grep -qF 'addnodetoset "BL^Boston" "BL^DC^Boston" "undefined"' branch_out.sym || fail "nesting lost"
# ---- A closed block's capital-asset data follows a renamed period and leaves with a deleted one.
cat >cam.sym <<'M'
addperiod <name> P1
addperiod <name> P2
addcommodity <name> C
addnode <type> Supply <name> S <x> 1 <y> 2
addnode <type> Demand <name> D <x> 7 <y> 8
addattach <node> S <commodity> C <in> False
addattach <node> D <commodity> C <in> True
addarc <commodity> C <from> S <to> D
addnodetoset B "D"
addnodetoset A "S"
addcamdata B 2 1 P1 1 1
addcamdata B 2 1 P2 1 1
addcamdata A 2 1 P1 1 1
blockset B
renameperiod P1 Jan
deleteperiod P2
M
rm -f t.log
printf 'symsave %s\n' "$work/cam_out.sym" | ui -model "$work/cam.sym" >/dev/null 2>&1
for line in 'addCAMdata "A" "2" "1" "Jan" "1" "1"' 'addCAMdata "B" "2" "1" "Jan" "1" "1"'; do
    grep -qF "$line" cam_out.sym || fail "missing: $line ($(grep CAM cam_out.sym))"
done
! grep -q 'addCAMdata .*"P[12]"' cam_out.sym || fail "CAM data of a gone period: $(grep CAM cam_out.sym)"
# ---- A block's parent line before the lines that make its set: the block cannot be made, its
# parent line stops the reading, and the load says so; the lines after it (the machines) are not in
# the model. The same lines with the set's members first load, save and reload whole.
cat >parent_first.sym <<'M'
addperiod <name> P1
addnode <type> Supply <name> "ST^North"
blockset "BL^MF^"
addnode <type> Block <name> "BL^MF^"
addnodetoset "BL^North" "BL^MF^"
addnode <type> Machine <name> "MA^Mill"
addnodetoset "BL^MF^^Machines" "MA^Mill"
blockset "BL^MF^^Machines"
addnodetoset "BL^MF^" "BL^MF^^Machines"
M
rm -f t.log
printf 'symsave %s\n' "$work/parent_first_out.sym" | ui -model "$work/parent_first.sym" >out 2>&1
for message in 'line 3 - warning: Cannot create block: structural set BL^MF^ not found.' \
    'line 5 - warning: Cannot find Node, BL^MF^.' 'line 5 - error: Reading stopped at command addnodetoset.'; do
    grep -qF "$message" t.log || fail "parent first: no message: $message ($(grep '^line' t.log))"
done
clean out | grep -qF "The model \"$work/parent_first.sym\" was not read to its end; the load messages name the line that stopped it." ||
    fail "parent first: the console was not told: $(clean out)"
grep -qF '"ST^North"' parent_first_out.sym || fail "parent first: the lines before the stop are gone"
! grep -qF 'MA^Mill' parent_first_out.sym || fail "parent first: lines after the stop read"
# Members first: nothing to say, and the machine is saved inside its blocks and read back.
{ sed -n '1,2p;6,9p' parent_first.sym; sed -n '3,5p' parent_first.sym; } >members_first.sym
rm -f t.log
printf 'symsave %s\n' "$work/members_first_out.sym" | ui -model "$work/members_first.sym" >out 2>&1
! grep -q '^line' t.log || fail "members first: $(grep '^line' t.log)"
! clean out | grep -q 'not read to its end' || fail "members first: $(clean out)"
printf 'symsave %s\n' "$work/members_first_2.sym" | ui -model "$work/members_first_out.sym" >/dev/null 2>&1
for saved in members_first_out.sym members_first_2.sym; do
    grep -qF 'addnodetoset "BL^MF^^Machines" "MA^Mill" "undefined"' "$saved" && grep -qF 'blockset "BL^MF^"' "$saved" &&
        grep -qF 'addnodetoset "BL^North" "BL^MF^" "undefined"' "$saved" || fail "members first: $saved lost the machine"
done
diff <(stable_here members_first_out.sym) <(stable_here members_first_2.sym) >&2 || fail "members first: reload differs"
# A stop after more warnings than the load's message list shows still names the line that stopped.
{ for i in $(seq 1 30); do echo "bad$i"; done; cat parent_first.sym; } >many_first.sym
rm -f t.log
printf 'symsave %s\n' "$work/many_out.sym" | ui -model "$work/many_first.sym" >/dev/null 2>&1
grep -A1 -F '*** Too Many Messages ***' t.log | grep -qF 'line 35 - error: Reading stopped at command addnodetoset.' ||
    fail "many warnings: the stop is not shown: $(grep -A2 -F 'Too Many' t.log)"
# ---- "renamenode" of a block to a name another set holds (a user set, a structural set, another
# block's, a class set) is refused: the saved block lines would fill that set on reload.
for taken in U S B Supply; do
  cat >rename_$taken.sym <<M
addperiod <name> P1
addnode <type> Machine <name> M1
addnode <type> Machine <name> M2
addnode <type> Machine <name> M3
addnode <type> Machine <name> M4
addnodetoset A M1
blockset A
addnodetouserset U M2 P1
addnodetoset S M3
addnodetoset B M4
blockset B
renamenode A "$taken"
M
  rm -f t.log
  printf 'symsave %s\n' "$work/rename_${taken}_1.sym" | ui -model "$work/rename_$taken.sym" >/dev/null 2>&1
  grep -qF "line 12 - warning: Cannot rename node because new name $taken already exists." t.log ||
      fail "rename to $taken: $(grep '^line' t.log)"
  [ "$(grep -c '^line' t.log)" -eq 1 ] || fail "rename to $taken: $(grep '^line' t.log)"
  rm -f t.log
  printf 'symsave %s\n' "$work/rename_${taken}_2.sym" | ui -model "$work/rename_${taken}_1.sym" >/dev/null 2>&1
  ! grep -q '^line' t.log || fail "rename to $taken: reload: $(grep '^line' t.log)"
  for line in 'addnodetoset "A" "M1" "undefined"' 'blockset "A"' 'addnodetouserset "U" "M2" "P1" "undefined"' \
      'addnodetoset "S" "M3" "undefined"' 'addnodetoset "B" "M4" "undefined"' 'blockset "B"'; do
    grep -qxF "$line" "rename_${taken}_2.sym" || fail "rename to $taken: reload lost: $line"
  done
done
# "renamenode" of a node to the name of an opened block is refused too: the block takes the name
# back when it closes, and the saved model's lines by that name (a user set's) would find the block.
printf '%s\n' 'unblockset B2' 'renamenode D1 B2' 'addnodetouserset U D1 P1' >rename_open.imp
rm -f t.log
printf 'import %s\nsymsave %s\n' "$work/rename_open.imp" "$work/rename_open_1.sym" | ui -model "$FIX/blocks.sym" >/dev/null 2>&1
grep -qF 'line 2 - warning: Cannot rename node because new name B2 already exists.' t.log ||
    fail "rename to an opened block's name: $(grep '^line' t.log)"
printf 'symsave %s\n' "$work/rename_open_2.sym" | ui -model "$work/rename_open_1.sym" >/dev/null 2>&1
grep -qxF 'addnodetouserset "U" "D1" "P1" "undefined"' rename_open_2.sym ||
    fail "rename to an opened block's name: the user set lost its node: $(grep '"U"' rename_open_2.sym)"

# ---- An import into the loaded model keeps the fields the user shows and hides (here the saved
# display's: the integration fields shown, two Supply fields and an arc field hidden); only the
# file's own view records change them. The next save writes the display as the user saw it.
last_view() { grep -F '<viewName> "_viewLast_"' "$1" || true; }
printf 'symsave %s\n' "$work/shown.sym" | ui -model "$FIX/shown_ids.sym" >/dev/null 2>&1
[ "$(last_view shown.sym)" = 'addhideshownodetoview <viewName> "_viewLast_" <type> "Supply" <max> True <cost> True
addhideshowarctoview <viewName> "_viewLast_" <max> True' ] || fail "shown fields: the fixture saves $(last_view shown.sym)"
while IFS='|' read -r name lines hidden; do
    printf '%b' "$lines" >shown.imp
    rm -f t.log
    printf 'import %s\nsymsave %s\n' "$work/shown.imp" "$work/shown_after.sym" | ui -model "$FIX/shown_ids.sym" >out 2>err
    ! grep -q '^line' t.log || fail "shown fields, $name: $(grep '^line' t.log)"
    if [ "$hidden" = kept ]; then
        diff <(last_view shown.sym) <(last_view shown_after.sym) >&2 || fail "shown fields, $name: the import changed them"
    else
        # A view of the file without hide and show records hides the integration fields again.
        last_view shown_after.sym | grep -q '<type> "Supply" <integrationId> True .*<max> True <cost> True$' &&
            last_view shown_after.sym | grep -q '^addhideshowarctoview .*<fromId> True .*<max> True$' ||
            fail "shown fields, $name: $(last_view shown_after.sym | head -2)"
    fi
done <<'EOF'
a node line|addnode <type> Supply <name> S1 <integrationId> S-1 <max> 12\n|kept
a new arc|addnode <type> Demand <name> D2 <x> 200 <y> 90\naddattach <node> D2 <commodity> Steel <in> True\naddarc <commodity> Steel <from> S1 <fromId> S-1 <to> D2\n|kept
a view with its records|addview <name> V2\naddhideshownodetoview <viewName> V2 <type> Demand <max> True\n|kept
a view alone|addview <name> V2\n|hidden
EOF

echo "views_sets_console: ok"
