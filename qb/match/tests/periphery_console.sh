#!/usr/bin/env bash
# Through tav_ui: "addcommodity ... <similarto>" replicates the old commodity's network for the new one;
# a model loaded, solved and saved with the object pool saves the same file as without it.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1

printf 'symsave %s\n' "$work/similar.sym" | ui -model "$TAV_TESTDATA_DIR/match/similarmodel.sym" >out 2>err
p1() { grep "$1" similar.sym | grep -v '<period> "P2"' || true; }
for node in Plant_Copper D_Copper MillCopper_A; do
    [ -n "$(p1 "^addnode .*<name> \"$node\" ")" ] || fail "no copy $node: $(grep '^addnode' similar.sym | cut -c1-80)"
done
[ "$(p1 '^addnode .*<name> "Proc" ' | wc -l)" = 1 ] || fail "the process was copied"
[ -n "$(p1 '^addarc <commodity> "Copper" .*<from> "Plant_Copper" <to> "D_Copper"')" ] || fail "no Copper arc"
[ -n "$(p1 '^addarc <commodity> "Copper" .*<from> "MillCopper_A" <to> "Proc"')" ] || fail "no arc into the process"
[ "$(p1 '^addarc <commodity> "Bolt"' | wc -l)" = 1 ] || fail "the Bolt arc was copied"
grep -q '^addattach <node> "Proc" .*<commodity> "Copper" .*<in> True <quantity> 2 <period> "P1"' similar.sym ||
    fail "process link: $(grep '^addattach <node> "Proc"' similar.sym)"

mkdir plain pooled
printf 'solve\nsymsave %s\n' "$work/plain/out.sym" | ui -model "$TAV_TESTDATA_DIR/example.sym" >out 2>err
printf 'solve\nsymsave %s\n' "$work/pooled/out.sym" |
    QorbEnableMemoryManager=1 ui -model "$TAV_TESTDATA_DIR/example.sym" >out 2>err
grep -q '^addnode' pooled/out.sym || fail "nothing saved with the pool"
# A solve stamps its time in "Last Solved" and its whole seconds in "<solutiontime>"; the two runs may
# fall in different seconds.
solved() {
    grep -v '^##CreationDate:' "$1/out.sym" |
        sed -e "s|$work/$1|X|" -e 's|<lastSolved> "[^"]*"|<lastSolved> T|' -e 's|<solutiontime> [0-9.]*|<solutiontime> S|'
}
diff <(solved plain) <(solved pooled) || fail "the pool changed the saved model"
echo "periphery_console: ok"
