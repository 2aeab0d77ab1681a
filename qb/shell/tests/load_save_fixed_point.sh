#!/usr/bin/env bash
# A saved model is a fixed point of load and save: every model under testdata/ saved, loaded and
# saved again gives the same file. Block members keep their open positions however often the model
# is loaded and saved, also inside nested blocks, and opening a loaded block puts them back there,
# also when a record of the file itself opens or renames a block, or a settings file places them.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1
unset SETTINGSHOME

# save_of MODEL SAVED [COMMANDS]: tav_ui loads MODEL, runs COMMANDS and saves it as SAVED.
save_of() {
  printf '%bsymsave %s\n' "${3:-}" "$2" | ui -model "$1" >/dev/null 2>&1 || fail "tav_ui failed on $1"
  [ -s "$2" ] || fail "no save of $1: $(tail -3 t.log)"
}
# position FILE NODE: "x,y" of the node's first line.
position() {
  grep -m1 "^addnode <type> \"[A-Za-z]*\" <name> \"$2\"" "$1" | sed -E 's/.* <x> ([-0-9]+) <y> ([-0-9]+).*/\1,\2/'
}

models=()
while IFS= read -r -d '' m; do models+=("$m"); done < <(find "$TAV_TESTDATA_DIR" \( -name '*.sym' -o -name '*.sym.gz' -o -name '*.symgz' \) -print0 | sort -z)
[ "${#models[@]}" -ge 40 ] || fail "the model files were not found: ${#models[@]}"
i=0
for m in "${models[@]}"; do
  i=$((i + 1))
  # One program per model: the second load replaces the model as a fresh program's load does.
  printf 'symsave %s\nsymloadfile %s\nsymsave %s\n' "$work/first$i.sym" "$work/first$i.sym" "$work/second$i.sym" |
      ui -model "$m" >/dev/null 2>&1 || fail "tav_ui failed on $m"
  [ -s "first$i.sym" ] && [ -s "second$i.sym" ] || fail "no saves of $m: $(tail -3 t.log)"
  diff <(stable "first$i.sym") <(stable "second$i.sym") >&2 || fail "${m#"$TAV_TESTDATA_DIR"/} is no fixed point of load and save"
done

# Three rounds: the members stay where the file put them, the blocks too.
V="$TAV_TESTDATA_DIR/symfile/views"
# case: model | node | position in every round
while IFS='|' read -r model node want; do
  in="$V/$model"
  for round in 1 2 3; do
    save_of "$in" "$work/round$round.sym"
    [ "$(position "round$round.sym" "$node")" = "$want" ] || fail "$model round $round: $node at $(position "round$round.sym" "$node"), not $want"
    in="$work/round$round.sym"
  done
done <<'EOF'
block_positions.sym|S2|10,60
block_positions.sym|S1|10,10
block_positions.sym|East|300,300
nested_block_positions.sym|S1|10,10
nested_block_positions.sym|P2|100,10
nested_block_positions.sym|D2|200,10
nested_block_positions.sym|B2|150,20
nested_block_positions.sym|B1|50,50
nested_block_positions.sym|S2|10,200
EOF

# Opening the blocks of a loaded model (an import of "unblockset" lines) before the save: inside a
# block the members are kept relative to it, so opening adds the block's position back once.
printf 'unblockset "East"\n' >open_east.imp
printf 'unblockset "B1"\nunblockset "B2"\n' >open_nested.imp
save_of "$V/block_positions.sym" "$work/opened.sym" "import $work/open_east.imp\\n"
[ "$(position opened.sym S2)" = "10,60" ] || fail "opened block: S2 at $(position opened.sym S2)"
save_of "$V/nested_block_positions.sym" "$work/opened.sym" "import $work/open_nested.imp\\n"
[ "$(position opened.sym D2)" = "200,10" ] || fail "opened nested block: D2 at $(position opened.sym D2)"
[ "$(position opened.sym S1)" = "10,10" ] || fail "opened nested block: S1 at $(position opened.sym S1)"

# A record after "blockset" that opens, changes or renames a closed block: the model file gives the
# members of its blocks their open positions until the load makes them relative, so the record must
# find them as in a model whose blocks an earlier load closed (here: the same records imported after
# the load), and the saved file must be a fixed point. positions FILE: "name=x,y" of every node.
positions() {
  grep '^addnode .* <x> ' "$1" | sed -E 's/.* <name> "([^"]*)".* <x> ([-0-9]+) <y> ([-0-9]+).*/\1=\2,\3/' | sort
}
# case: model | records after it (\n between lines)
while IFS='|' read -r model records; do
  printf '%b' "$records" >late.imp
  cat "$V/$model" late.imp >late.sym
  printf 'symsave %s\nsymloadfile %s\nsymsave %s\n' "$work/late1.sym" "$work/late1.sym" "$work/late2.sym" |
    ui -model "$work/late.sym" >/dev/null 2>&1 || fail "tav_ui failed on $model + $records"
  save_of "$V/$model" "$work/imported.sym" "import $work/late.imp\\n"
  diff <(positions imported.sym) <(positions late1.sym) >&2 ||
    fail "$model + $records: positions differ from the import's"
  diff <(stable late1.sym) <(stable late2.sym) >&2 || fail "$model + $records: no fixed point of load and save"
done <<'EOF'
block_positions.sym|unblockset "East"\n
block_positions.sym|renamenode East West\n
nested_block_positions.sym|unblockset "B2"\n
nested_block_positions.sym|deletearc S2 P2 Steel\n
nested_block_positions.sym|addnodetoset "B2" "S2"\n
nested_block_positions.sym|renamenode B1 C1\naddnodetoset "C1" "D1"\n
EOF

# The settings file a load imports gives the positions of the model in memory, inside a block
# relative to it: a member it places where it is stays there, by "-model" and by "symloadfile".
mkdir -p settings/plan-b
echo 'nodePosition <name> "S2" <x> -290 <y> -240' >settings/plan-b/settings.imp
{ echo 'addroot <planId> "plan-b"'; cat "$V/block_positions.sym"; } >planned.sym
printf 'symsave %s\n' "$work/planned1.sym" | SETTINGSHOME="$work/settings" ui -model "$work/planned.sym" >/dev/null 2>&1
printf 'symloadfile %s\nsymsave %s\n' "$work/planned.sym" "$work/planned2.sym" |
  SETTINGSHOME="$work/settings" ui >/dev/null 2>&1
for f in planned1.sym planned2.sym; do
  [ "$(position "$f" S2)" = "10,60" ] || fail "$f: the settings file moved S2 to $(position "$f" S2)"
done
echo "load_save_fixed_point: ok"
