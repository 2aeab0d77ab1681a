#!/usr/bin/env bash
# Periods end to end through tav_ui: a model whose periods are added out of order, inserted, deleted
# and renamed loads with every node, link and arc bucket in its period, saves its periods in list
# order with their fields, and loads back to the same file; "addcommodity" works from the console;
# a new model takes its first period over (on load and on import) and keeps its last one.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
FIX="$TAV_TESTDATA_DIR/symfile/periods"
cd "$work"
private_home
export TAV_NO_PANIC_SAVE=1
# The values of a tag on the lines of one record and name, in file order.
values() { grep "^$1 .*\"$2\"" out.sym | grep -o "<$3> [^ ]*" | cut -d' ' -f2 | tr '\n' ' '; }

cat "$FIX/base.sym" "$FIX/edit.sym" >model.sym
printf 'addcommodity <name> Tin <description> "from the console"\nsymsave %s\n' "$work/out.sym" |
    ui -model "$work/model.sym" >out 2>err
[ -s out.sym ] || fail "not saved: $(cat err)"
periods=$(grep '^addperiod' out.sym | grep -o '<name> "[^"]*"' | cut -d'"' -f2 | tr '\n' ' ')
[ "$periods" = "Dec Jan February Apr May " ] || fail "periods: $periods"
grep -q '^addperiod <name> "Jan" .*<julianStartDate> 100' out.sym || fail "Jan lost its fields: $(grep addperiod out.sym)"
grep -q '^addperiod <name> "February" .*<targetOpen> 2' out.sym || fail "Feb lost its fields: $(grep addperiod out.sym)"
# The first period copies the old first, the appended one the old last; Mar's data is gone.
[ "$(values addnode S max)" = "1 1 2 4 4 " ] || fail "supply buckets: $(values addnode S max)"
[ "$(values addattach P quantity)" = "1 1 2 4 4 " ] || fail "link buckets: $(values addattach P quantity)"
[ "$(values addarc Steel max)" = "1 1 2 4 4 " ] || fail "arc buckets: $(values addarc Steel max)"
[ "$(grep -c '^addnode <type> "Demand" <name> "D"' out.sym)" -eq 5 ] || fail "the node made after the edits"
grep -q '^addcommodity <name> "Tin" <description> "from the console"' out.sym || fail "addcommodity: $(cat err)"

# The saved model loads back to the same file.
printf 'symsave %s\n' "$work/again.sym" | ui -model "$work/out.sym" >/dev/null 2>err
diff <(stable_here out.sym) <(stable_here again.sym) >&2 || fail "reload differs"

# A save that could not be written leaves the model's own name: a plain "symsave" after it writes
# the model's file, not the unwritten one.
cp "$work/out.sym" "$work/named.sym"
printf 'addcommodity <name> Zinc\nsymsave %s\nsymsave\n' "$work/no/such/dir/x.sym" | ui -model "$work/named.sym" >o 2>e
grep -q '^addcommodity <name> "Zinc"' "$work/named.sym" || fail "a failed save under a new name renamed the model: $(cat o e)"
[ ! -e "$work/no/such/dir/x.sym" ] || fail "the unwritable target exists"

# A new model: the first "addperiod" renames Period_1; the last period cannot be deleted.
printf 'addperiod <name> Jan\ndeleteperiod Jan\n' >one.sym
printf 'symsave %s\n' "$work/one_out.sym" | ui -model "$work/one.sym" >/dev/null 2>err
[ "$(grep -c '^addperiod' one_out.sym)" -eq 1 ] && grep -q '^addperiod <name> "Jan"' one_out.sym ||
    fail "first period: $(grep addperiod one_out.sym)"
grep -q 'line 2 - warning: Cannot delete last period\.' t.log || fail "last period: $(cat t.log)"

# An import takes the default first period over as a load does, and leaves real periods alone: into
# the start-up model it gives Jan, Feb; into a model whose first period is Dec it appends them.
printf 'addperiod <name> Jan\naddperiod <name> Feb\n' >two.imp
printf 'import %s\nsymsave %s\n' "$work/two.imp" "$work/two_new.sym" | ui >/dev/null 2>err
[ "$(grep '^addperiod' two_new.sym | cut -d'"' -f2 | tr '\n' ' ')" = "Jan Feb " ] ||
    fail "import into a new model: $(grep addperiod two_new.sym)"
printf 'addperiod <name> Dec\n' >dec.sym
printf 'import %s\nsymsave %s\n' "$work/two.imp" "$work/two_dec.sym" | ui -model "$work/dec.sym" >/dev/null 2>err
[ "$(grep '^addperiod' two_dec.sym | cut -d'"' -f2 | tr '\n' ' ')" = "Dec Jan Feb " ] ||
    fail "import into a loaded model: $(grep addperiod two_dec.sym)"

# The program's own log loaded or imported is read as it was when it was opened, though the read
# writes a warning into it for each of its lines (which a log of this length used to read on and on,
# to tens of megabytes).
for command in symloadfile import; do
    rm -f t.log
    seq 1 20000 | sed 's/^/x line /' >t.log
    printf '%s %s\n' "$command" "$work/t.log" | timeout 60 "$UI" -log "$work/t.log" >/dev/null 2>err ||
        fail "$command of the log did not end: $(tail -c 300 err)"
    [ "$(stat -c %s t.log)" -lt 4000000 ] || fail "$command of the log: $(stat -c %s t.log) bytes of log"
    grep -q 'line 20000 - warning: Unknown command x\.' t.log || fail "$command of the log did not read it whole: $(tail -c 300 t.log)"
done
# A compressed model under a plain name (or none) loads as what it holds, from the command line and
# by "symloadfile"; a plain "symsave" afterwards writes the model's own name as a plain file.
gzip -c "$work/out.sym" >packed.sym
gzip -c "$work/out.sym" >packed
ui_status 'symsave\n' -xrnflow -model "$work/packed.sym" >o 2>e
[ "$rc" = 0 ] || fail "compressed .sym did not load: $(cat o e)"
diff <(stable_here out.sym) <(stable_here packed.sym) >&2 || fail "compressed .sym saved back differs"
ui_status "symloadfile $work/packed\nsymsave $work/unpacked.sym\n" -xrnflow >o 2>e
[ "$rc" = 0 ] || fail "compressed file without extension did not load: $(cat o e)"
diff <(stable_here out.sym) <(stable_here unpacked.sym) >&2 || fail "compressed file without extension differs"
# A model read from a pipe loses none of its first bytes to the look at what it holds.
printf 'symsave %s\n' "$work/piped.sym" >cmds
mkfifo pipe.sym
cat out.sym >pipe.sym &
timeout 60 "$UI" -log "$work/t.log" -xrnflow -model "$work/pipe.sym" <cmds >o 2>e || fail "model from a pipe: $(cat o e)"
wait
diff <(stable_here out.sym) <(stable_here piped.sym) >&2 || fail "model from a pipe differs"
# Periods named with a double quote ("addperiod" keeps it as a single quote) and with a single quote:
# every record that names a period finds it by the name the file gave it (a group's entries, their
# removal, a rename, a view's hidden period, a node's bucket), and the saved model saves again the same.
cat >quoted.sym <<'M'
addperiod <name> 'Week "1"'
addperiod <name> "Week '2'"
addperiod <name> 'Week "3"'
addperiod <name> 'Week "4"'
addnode <type> Supply <name> S <period> 'Week "4"' <max> 7
addperiodgrouplevel "Halves"
addperiodgroup "First" "Halves"
addperiodgroup 'Second "half"' "Halves"
addperiodtogroup 'Week "1"' "First"
addperiodtogroup "Week '2'" "First"
addperiodtogroup 'Week "3"' 'Second "half"'
addperiodtogroup 'Week "4"' 'Second "half"'
removeperiodfromgroup 'Week "3"' 'Second "half"'
renameperiod 'Week "4"' 'Week "four"'
addview <name> V
addhideshowperiodtoview <viewName> V <period> 'Week "1"' <ignore> True
M
rm -f t.log
printf 'symsave %s\n' "$work/quoted1.sym" | ui -model "$work/quoted.sym" >/dev/null 2>&1
! grep -q '^line' t.log || fail "quoted periods: $(grep '^line' t.log)"
[ "$(grep '^addperiod' quoted1.sym | grep -o '<name> "[^"]*"' | tr '\n' '|')" = \
    "<name> \"Week '1'\"|<name> \"Week '2'\"|<name> \"Week '3'\"|<name> \"Week 'four'\"|" ] ||
    fail "quoted periods: $(grep '^addperiod' quoted1.sym)"
[ "$(grep '^addperiodtogroup' quoted1.sym | tr '\n' '|')" = \
    "addperiodtogroup \"Week '1'\" \"First\"|addperiodtogroup \"Week '2'\" \"First\"|addperiodtogroup \"Week 'four'\" \"Second 'half'\"|" ] ||
    fail "quoted periods, groups: $(grep '^addperiodtogroup' quoted1.sym)"
grep -qxF "addhideshowperiodtoview <viewName> \"V\" <period> \"Week '1'\" <ignore> True" quoted1.sym ||
    fail "quoted periods, view: $(grep hideshowperiod quoted1.sym)"
grep -q "^addnode <type> \"Supply\" <name> \"S\" .*<period> \"Week 'four'\" .*<max> 7 " quoted1.sym ||
    fail "quoted periods, bucket: $(grep '^addnode' quoted1.sym)"
printf 'symsave %s\n' "$work/quoted2.sym" | ui -model "$work/quoted1.sym" >/dev/null 2>&1
diff <(stable_here quoted1.sym) <(stable_here quoted2.sym) >&2 || fail "quoted periods: the saved model saves again otherwise"
echo "periods_load_save: ok"
