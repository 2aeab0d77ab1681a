#!/usr/bin/env bash
# A saved model is a fixed point of load and save: every model under testdata/ saved, loaded and
# saved again gives the same file. Block members keep their open positions however often the model
# is loaded and saved, also inside nested blocks, and opening a loaded block puts them back there.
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
echo "load_save_fixed_point: ok"
