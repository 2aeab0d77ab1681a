#!/usr/bin/env bash
# "updatemodeldata" through tav_ui: an update file with a change log, the command's own words typed at
# the console, a script pushed with "<" and a command file imported over the model; a bad type fails
# the command with the console's syntax-error line.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1

cp "$TAV_TESTDATA_DIR/match/replacemodel.sym" model.sym
printf '# Supplies\n<type> Supply <name> S1 <period> P2 <newvalue> <max> 500\n' >u.txt
printf 'updatemodeldata <type> Supply <name> Plant_A <newvalue> <max> 11\n' >script.txt
printf 'updatemodeldata <type> Supply <name> S2 <newvalue> <max> "=x+7"\n' >upd.imp
printf '%s\n' 'updatemodeldata <inputfile> u.txt <outputfile> log.txt' 'updatemodeldata <type> Foo' \
    'updatemodeldata <type> Demand <name> D1 <newvalue> <max> 41' '< script.txt' 'import upd.imp' \
    'symsave saved.sym' | ui -model "$work/model.sym" >out 2>err

max_of() { grep "^addnode <type> \"$1\" <name> \"$2\" .*<period> \"$3\"" saved.sym | sed 's/.* <max> \([^ ]*\) .*/\1/'; }
[ "$(max_of Supply S1 P2)" = 500 ] || fail "update file: S1 P2 $(max_of Supply S1 P2)"
[ "$(max_of Supply S1 P1)" = 100 ] || fail "update file touched P1: $(max_of Supply S1 P1)"
[ "$(max_of Demand D1 P1)" = 41 ] || fail "console words: $(max_of Demand D1 P1)"
[ "$(max_of Supply Plant_A P2)" = 11 ] || fail "script: $(max_of Supply Plant_A P2)"
[ "$(max_of Supply S2 P1)" = 207 ] || fail "command file: $(max_of Supply S2 P1)"
grep -q $'^Node Name\t\tType\tPeriod\tField\tFrom\tTo $' log.txt || fail "log header: $(cat log.txt)"
grep -q $'^S1\tSupply\tP2\tMax\t100\t500$' log.txt || fail "log row: $(cat log.txt)"
grep -q 'error: Invalid node or arc type\.' t.log || fail "bad type not told"
grep -q 'FExecute: UpdateModelData has syntax error' t.log || fail "no syntax-error line"
[ "$(grep -c 'FExecute: UpdateModelData has syntax error' t.log)" = 1 ] || fail "good commands failed"
# A tag the type has no field for is an error that changes nothing: a mistyped criterion would select
# every Supply node, a mistyped field would change none and succeed. Under -xrnflow the batch ends there.
for words in '<type> Supply <nmae> S1 <newvalue> <max> 77|<nmae>' '<type> Supply <name> S1 <newvalue> <maks> 77|<maks>' \
             '<type> Supply <name> S1 <bogus> <newvalue> <max> 77|<bogus>'; do
  printf 'updatemodeldata %s\nsymsave %s\n' "${words%|*}" "$work/typo.sym" | ui -model "$work/model.sym" >out 2>err
  grep -q "^updatemodeldata: error: Tag ${words#*|} is not recognized\.\$" <(clean err) || fail "${words%|*}: $(cat err)"
  ! grep -q '<max> 77 ' typo.sym || fail "${words%|*} changed the model: $(grep '<max> 77 ' typo.sym)"
  ui_status "updatemodeldata ${words%|*}\necho not-reached\n" -xrnflow -model "$work/model.sym" >out 2>err
  [ "$rc" -eq 1 ] && ! grep -q not-reached err || fail "${words%|*} under -xrnflow: status $rc"
done
printf '<type> Supply <name> S1 <newvalue> <max> 66\n<type> Supply <nmae> S2 <newvalue> <max> 77\n' >typo.txt
printf 'updatemodeldata <inputfile> typo.txt\nsymsave %s\n' "$work/typo.sym" | ui -model "$work/model.sym" >out 2>err
grep -q '^updatemodeldata: error: updatemodeldata failed in line:2$' <(clean err) || fail "typo in a file: $(cat err)"
grep -q '<max> 66 ' typo.sym && ! grep -q '<max> 77 ' typo.sym || fail "typo in a file: lines applied wrongly"

# Messages about an update file's line carry that line's number, not the number of the line that
# called the update (the model file's last line, or the console's).
: >t.log
printf '# c\n<type> Supply <name> S1 <newvalue> <max> 5\n\n<type> Foo <name> S1\n' >bad.txt
printf 'updatemodeldata <inputfile> bad.txt\n' | ui -model "$work/model.sym" >out 2>err
grep -q 'line 4 - error: Invalid node or arc type\.' t.log || fail "line of the bad type: $(grep -i 'error' t.log)"
grep -q 'line 4 - error: updatemodeldata failed in line:4' t.log || fail "failure line: $(grep -i 'error' t.log)"
# A negative value for a field that must be positive is refused (the reader would refuse it at the
# next load and give the field its default), the value stays.
printf 'updatemodeldata <type> Supply <name> S1 <newvalue> <max> -5\nsymsave %s\n' "$work/neg.sym" |
  ui -model "$work/model.sym" >out 2>err
grep -q 'Replace: -5 is negative for the field "Max"; the value is not changed.' t.log ||
  fail "negative Max not refused: $(grep -i replace t.log | tail -3)"
! grep '^addnode .*"S1"' neg.sym | grep -q '<max> -5' || fail "negative Max stored: $(grep '"S1"' neg.sym)"
# An expression whose result is no number (a square root of -1) changes nothing either.
: >t.log
printf 'updatemodeldata <type> Supply <name> S1 <newvalue> <max> "=POWER(-1,0.5)"\nsymsave %s\n' "$work/nan.sym" |
  ui -model "$work/model.sym" >out 2>err
grep -q 'Replace: .* is not a number for the field "Max"; the value is not changed.' t.log ||
  fail "no-number Max not refused: $(grep -i replace t.log | tail -3)"
max_nan() { grep "^addnode <type> \"Supply\" <name> \"S1\" .*<period> \"$1\"" nan.sym | sed 's/.* <max> \([^ ]*\) .*/\1/'; }
[ "$(max_nan P1)" = 100 ] || fail "no-number Max stored: $(grep '"S1"' nan.sym)"
# A model file's own line may name files only within its folder (taken from there, whatever the
# current folder): an absolute name or one that climbs out is refused and nothing is written.
mkdir -p shared/sub elsewhere
cp model.sym shared/m.sym
printf '# u\n<type> Supply <name> S1 <period> P2 <newvalue> <max> 321\n' >shared/sub/u.txt
for name in "$work/elsewhere/abs.txt" "../elsewhere/up.txt"; do
    cp model.sym shared/bad.sym
    printf 'updatemodeldata <outputfile> "%s" <type> Supply <name> S1 <newvalue> <max> 7\n' "$name" >>shared/bad.sym
    : >t.log
    (cd elsewhere && printf 'symsave %s\n' "$work/bad-saved.sym" | ui -model "$work/shared/bad.sym" >out 2>err)
    grep -qF "Invalid output file specified:$name" t.log || fail "$name not refused: $(grep -i 'invalid\|error' t.log)"
    [ -z "$(ls elsewhere | grep -v '^out$\|^err$')" ] || fail "$name written: $(ls elsewhere)"
done
printf 'updatemodeldata <inputfile> "sub/u.txt" <outputfile> "sub/log.txt"\n' >>shared/m.sym
(cd elsewhere && printf 'symsave %s\n' "$work/in-folder.sym" | ui -model "$work/shared/m.sym" >out 2>err)
grep -q $'^S1\tSupply\tP2\tMax\t100\t321$' shared/sub/log.txt || fail "in-folder update: $(cat shared/sub/log.txt 2>&1)"
# Lines of one update file that meet the same records: each line changes what the lines before it
# left (a record changed by one line is not passed over by the next), a find-only line changes
# nothing, and a line that finds nothing leaves the rest going.
cat >many.txt <<'EOF'
# many
<type> Supply <name> S1 <period> P2 <newvalue> <max> 500
<type> Supply <name> "S*" <newvalue> <max> "=x+1"
<type> Supply <name> S1
<type> Supply <name> Nowhere <newvalue> <max> 7
<type> Supply <name> "S*" <period> P2 <newvalue> <max> "=x*2"
<type> Demand <name> D1 <newvalue> <max> 42
EOF
printf 'updatemodeldata <inputfile> many.txt\nsymsave %s\n' "$work/many.sym" | ui -model "$work/model.sym" >out 2>err
many_of() { grep "^addnode <type> \"$1\" <name> \"$2\" .*<period> \"$3\"" many.sym | sed 's/.* <max> \([^ ]*\) .*/\1/'; }
check_many() {
  local label=$1 want
  for want in "Supply S1 P1 101" "Supply S1 P2 1002" "Supply S2 P1 201" "Supply S2 P2 402" "Supply SU P2 6002" \
      "Supply Plant_A P2 10" "Demand D1 P1 42"; do
    set -- $want
    [ "$(many_of "$1" "$2" "$3")" = "$4" ] || fail "$label: $2 $3 is $(many_of "$1" "$2" "$3"), not $4"
  done
}
check_many "update file"
# The same lines as records of a command file, another record and a comment between two of them.
grep -v '^#' many.txt | sed 's/^/updatemodeldata /' | sed '3a addcommodity <name> "Zinc"' | sed '2a # note' >many.imp
printf 'import %s\nsymsave %s\n' "$work/many.imp" "$work/many.sym" | ui -model "$work/model.sym" >out 2>err
check_many "command file"

# An update about every node type keeps to its period as one about a single type does: the find
# lists that period's records only, and "fix -Found" fixes those alone.
printf '%s\n' 'updatemodeldata <outputfile> all.txt <type> Node <name> S1 <period> P2' 'fix -Found' \
    "symsave $work/all.sym" | ui -model "$work/model.sym" >out 2>err
grep -q 'Match results:    1 result found\.' all.txt || fail "every node type, one period: $(cat all.txt)"
grep -q $'^S1\t\tSupply\tP2$' all.txt || fail "every node type, the period listed: $(cat all.txt)"
fixed_of() { grep "^addnode <type> \"Supply\" <name> \"S1\" .*<period> \"$1\"" all.sym | sed 's/.* <fixed> \([^ ]*\) .*/\1/'; }
[ "$(fixed_of P2)" = True ] && [ "$(fixed_of P1)" = False ] ||
  fail "every node type: fixed P1 $(fixed_of P1), P2 $(fixed_of P2)"

# A new value that cannot be computed fails the command on the console and takes back what it had
# changed before the failure (S1 would be 110 before S2 divides by zero); the next command runs.
printf '%s\n' 'updatemodeldata <type> Supply <name> "S?" <newvalue> <max> "=1000/(200-x)+x"' \
    "symsave $work/eval.sym" | ui -model "$work/model.sym" >out 2>err
grep -q 'updatemodeldata: error: Cannot Perform Replace: Evaluation error in expression: 1000/(200-x)+x' err ||
  fail "value that cannot be computed not told: $(cat err)"
eval_of() { grep "^addnode <type> \"Supply\" <name> \"$1\" .*<period> \"P1\"" eval.sym | sed 's/.* <max> \([^ ]*\) .*/\1/'; }
[ "$(eval_of S1)" = 100 ] && [ "$(eval_of S2)" = 200 ] || fail "half an update kept: S1 $(eval_of S1), S2 $(eval_of S2)"

# A block that a file named "-Found" keeps its set through a find: the find makes no "-Found" and
# says why, the update fails and changes nothing, and a save and a reload still have the block with
# its own data.
cp model.sym named.sym
printf '%s\n' 'addnodetoset "-Found" "B1"' 'blockset "-Found"' \
    'addnode <type> "Block" <name> "-Found" <x> 300 <y> 300 <startupCost> 77' >>named.sym
printf '%s\n' 'updatemodeldata <type> Supply <name> S1' 'updatemodeldata <type> Supply <name> S1 <newvalue> <max> 5' \
    "symsave $work/named1.sym" | ui -model "$work/named.sym" >out 2>err
[ "$(grep -c 'updatemodeldata: error: The User set "-Found" cannot be made: a set of another kind has that name.' err)" = 2 ] ||
  fail "find over a block named -Found: $(cat err)"
printf 'symsave %s\n' "$work/named2.sym" | ui -model "$work/named1.sym" >out 2>err
grep -q '^blockset "-Found"$' named2.sym || fail "block -Found opened: $(grep -- '-Found' named2.sym)"
grep -q '^addnode <type> "Block" <name> "-Found" .*<startupCost> 77 ' named2.sym ||
  fail "block -Found lost its data: $(grep -- '-Found' named2.sym)"
grep -q '^addnodetoset "-Found" "B1"' named2.sym || fail "block -Found lost its node: $(grep -- '-Found' named2.sym)"
grep -q '^addnode <type> "Supply" <name> "S1" .*<max> 100 ' named2.sym || fail "S1 changed: $(grep '"S1"' named2.sym)"

echo "update_console: ok"
