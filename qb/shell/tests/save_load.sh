#!/usr/bin/env bash
# The file commands end to end: "help sym*", "-model" and "symloadfile", "symsave" plain and gzip with
# its refusals, a second save identical to the first, "import", a save that fails part way, and the
# crash save of a loaded model that loads again.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
FIX="$TAV_TESTDATA_DIR/symfile/save"
cd "$work"
private_home
unset SETTINGSHOME TAV_NO_PANIC_SAVE

# The help lists the file commands under the product's set, on standard output.
printf 'help sym*\n' | ui >out 2>err
grep -q 'TAV 12\.2' out || fail "help: no set title: $(cat out)"
grep -q 'symloadfile' out && grep -q 'symsave' out || fail "help sym*: $(cat out)"
printf '"File Commands"\n' | ui >out 2>err
grep -q 'fExecute: command "File Commands" unavailable' err || fail "section title: $(cat err)"

# -model loads; symsave writes plain and gzip files under the names asked for. The fixture holds every
# record the writer covers: periods, units, commodity unit tables, currencies, nodes, links and arcs.
printf 'symsave %s\nsymsave -gzip %s\n' "$work/a.sym" "$work/b" | ui -model "$FIX/network.sym" >out 2>err
[ -s a.sym ] || fail "a.sym not written: $(cat err)"
[ -s b.sym.gz ] || fail "b.sym.gz not written: $(ls)"
gzip -t b.sym.gz || fail "b.sym.gz is not gzip"
for record in 'addUomToCommodity <commodityName> "Chair".*<uom> "Box" <uomFactor> 12' 'addperiod <name> "Mar"' \
  'addcurrency <currencyName> "Dollar" <currencyCode> "USD" <period> "Mar" <conversionRate> 1.25' \
  'addnode <type> "Supply" <name> "Forest" <integrationId> "F-1" <period> "Feb" .*<max> 80 ' \
  'addattach <node> "Mill" .*<commodity> "Chair" .*<quantity> 3 <period> "Mar"' \
  'addarc <commodity> "Chair" .*<from> "Depot" <to> "Shop" <period> "Feb" .*<cost> 3 '; do
  grep -q "^$record" a.sym || fail "missing in a.sym: $record"
done
grep -q 'Saved model in' out || fail "no timing line: $(cat out)"
[ "$(ls -A | grep -c '^a\.sym')" -eq 1 ] || fail "temporary files left: $(ls -A)"

# Loading the saved file and saving again gives the same file.
printf 'symsave %s\n' "$work/c.sym" | ui -model "$work/a.sym" >/dev/null 2>err
diff <(stable_here a.sym) <(stable_here c.sym) >&2 || fail "second save differs"
printf 'symsave %s\n' "$work/d.sym" | ui -model "$work/b.sym.gz" >/dev/null 2>err
diff <(stable_here a.sym) <(stable_here d.sym) >&2 || fail "save of the gzip model differs"

# "symsave" without a name saves to the model path with the extension "sym".
cp b.sym.gz e.sym.gz
printf 'symsave\n' | ui -model "$work/e.sym.gz" >/dev/null 2>err
[ -s e.sym ] && ! gzip -t e.sym 2>/dev/null || fail "symsave without a name: $(ls) $(cat err)"

# A console without a model saves an empty untitled model.
mkdir fresh
(cd fresh && printf 'symsave\n' | ui >/dev/null 2>&1)
[ -s fresh/untitled0.sym ] || fail "symsave without a model: $(ls -A fresh)"

# Refusals: a ".gz" name without -gzip, and a wrong option.
printf 'symsave x.gz\nsymsave -plain y\n' | ui -model "$FIX/model.sym" >out 2>err
# The messages name the argument as typed, not the expanded path.
grep -qxF "Error: -gzip option is required to save x.gz in compressed format." <(clean err) || fail "gz refusal: $(cat err)"
grep -qxF "Usage:   symsave -gzip x.gz" err && grep -q '^The model is not saved\.$' err || fail "gz usage: $(cat err)"
grep -qF 'Error: Could not save model with -plain option.' err || fail "option refusal: $(cat err)"
[ ! -e x.gz ] && [ ! -e x.gz.sym ] && [ ! -e y.sym ] || fail "a refused save wrote a file: $(ls)"

# The per-plan settings file under SETTINGSHOME is imported after the load; a PlanId that is a path
# is refused.
mkdir -p settings/plan-a outside
printf '%s\n' 'addcommodity <name> "FromSettings"' \
  'addmaplegendkey <symbol> 2 <mapnodecolor> "red" <description> "Plants"' >settings/plan-a/settings.imp
echo 'addcommodity <name> "Escaped"' >outside/settings.imp
printf 'symsave %s\n' "$work/s.sym" |
  SETTINGSHOME="$work/settings" "$UI" -log "$work/s.log" -model "$FIX/network.sym" >/dev/null 2>err
grep -q '^addcommodity <name> "FromSettings"' s.sym || fail "settings not imported: $(cat err)"
# The load applies it, once: the start does not apply it again (a record that adds would add twice).
grep -q 'FExecute: local settings file found and imported' s.log || fail "settings import not logged"
[ "$(grep -c 'local settings file found and imported' s.log)" = 1 ] || fail "settings imported twice: $(cat s.log)"
[ "$(grep -c '^addcommodity <name> "FromSettings"' s.sym)" = 1 ] || fail "settings commodity twice: $(cat s.sym)"
[ "$(grep -c '^addmaplegendkey .*"Plants"' s.sym)" = 1 ] ||
  fail "settings legend key not once: $(grep addmaplegendkey s.sym)"
sed 's/<planId> "plan-a"/<planId> "..\/outside"/' "$FIX/network.sym" >escape.sym
printf 'symsave %s\n' "$work/e2.sym" | SETTINGSHOME="$work/settings" ui -model "$work/escape.sym" >/dev/null 2>err
grep -q Escaped e2.sym && fail "a PlanId with a path led the settings import out of SETTINGSHOME"
# The settings import inside a load leaves the load its own: members of the blocks the file closed
# keep their places, and the model's alert configurations stay, load after load.
{ echo 'addroot <planId> "plan-a"'; cat "$TAV_TESTDATA_DIR/symfile/views/block_positions.sym"
  echo 'addalertconfiguration <alertcategoryname> "Demand" <toleranceabsolute> 5 <tolerancepercent> 7 <numberofperiods> 2 <useabsolute> False'
} >blocks0.sym
for i in 1 2; do
  printf 'symsave %s\n' "$work/blocks$i.sym" | SETTINGSHOME="$work/settings" ui -model "$work/blocks$((i - 1)).sym" >/dev/null 2>err
  grep -q '^addnode .*"S2".*<x> 10 <y> 60' "blocks$i.sym" || fail "load $i moved S2: $(grep '"S2"' "blocks$i.sym")"
  grep -q '"Demand" <toleranceabsolute> 5 <tolerancepercent> 7 <numberofperiods> 2 <useabsolute> False' "blocks$i.sym" ||
    fail "load $i lost the alert configuration: $(grep '"Demand"' "blocks$i.sym")"
done

# A model without currencies gets the default one.
printf 'symsave %s\n' "$work/plain.sym" | ui -model "$FIX/model.sym" >/dev/null 2>err
grep -q '^addcurrency <currencyName> "Default Currency" <currencyCode> "Default"' plain.sym ||
  fail "no default currency: $(cat plain.sym)"

# import: a missing file names the expanded path; a file merges into the model.
printf 'import nosuch.imp\nimport %s\nsymsave %s\n' "$FIX/merge.imp" "$work/m.sym" | ui -model "$FIX/model.sym" >out 2>err
grep -q "Couldn't open import file \"$work/nosuch.imp\"" err out || fail "missing import: $(cat err out)"
grep -q '^addcommodity <name> "Glass"' m.sym || fail "import not merged: $(cat m.sym)"
grep -q '^addcommodity <name> "Wood".*"Spruce"' m.sym || fail "import did not update Wood: $(cat m.sym)"
grep -q '^addcommodity <name> "Steel"' m.sym || fail "import replaced the model: $(cat m.sym)"
# Under -xrnflow a failed command ends the console; so does an import whose reading stopped at a
# damaged line or a cut-off end.
ui_status 'import nosuch.imp\necho not-reached\n' -xrnflow -model "$FIX/model.sym" >out 2>err
grep -q not-reached err out && fail "-xrnflow: the console went on after a failed import"
printf 'addcommodity <name> "New1"\naddcommodity <name> "Bad\naddcommodity <name> "New2"\n' >bad.imp
gzip -c "$FIX/network.sym" | head -c 300 >cut.imp.gz
for f in bad.imp cut.imp.gz; do
  ui_status "import $f\necho not-reached\n" -xrnflow -model "$FIX/model.sym" >out 2>err
  [ "$rc" -ne 0 ] || fail "-xrnflow: import of $f ended with status 0"
  grep -q "Problems with import" err out || fail "import of $f not reported: $(cat err out)"
  grep -q not-reached err out && fail "-xrnflow: the console went on after the import of $f"
done
ui_status 'symloadfile nosuch.sym\necho not-reached\n' -xrnflow >out 2>err
grep -q 'Could not open "nosuch.sym"' err out || fail "symloadfile of a missing file: $(cat err out)"
grep -q not-reached err out && fail "-xrnflow: the console went on after a failed symloadfile"
printf 'echo reached\n' | ui -model "$work/nosuch.sym" >out 2>err
grep -q "Could not open \"$work/nosuch.sym\"" err out || fail "missing model: $(cat err out)"
grep -q reached err || fail "the console did not go on after a missing -model file"

# A save that fails part way (the file size limit stands for a full disk) leaves the previous file
# and says so.
{ echo 'addperiod <name> P'; for i in $(seq 1 60); do echo "addcommodity <name> \"Commodity number $i\" <description> \"a description long enough\""; done; } >big.sym
echo 'previous contents' >keep.sym
set +e
(trap '' XFSZ; ulimit -f 2; printf 'symsave %s\necho after\n' "$work/keep.sym" | ui -model "$work/big.sym" >out 2>err)
set -e
[ "$(cat keep.sym)" = 'previous contents' ] || fail "the failed save changed keep.sym"
grep -q 'could not be saved to' err || fail "failed save not reported: $(cat err)"
grep -q after err || fail "the console stopped after a failed save"
[ "$(ls -A | grep -c '^keep')" -eq 1 ] || fail "temporary file left: $(ls -A)"
# A save into a read-only folder fails and leaves the file there as it was (root is not bound by
# permissions: the check then runs as "nobody" when setpriv is there).
ro=$(mktemp -d)
chmod 755 "$ro"
cp "$FIX/model.sym" "$ro/in.sym"
echo 'previous contents' >"$ro/m.sym"
chmod 666 "$ro/m.sym"
mkdir "$ro/home" && chmod 777 "$ro/home"
chmod 555 "$ro"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups) || as_user=(skip)
fi
if [ "${as_user[0]:-}" != skip ]; then
  printf 'symsave %s\necho after\n' "$ro/m.sym" |
    HOME="$ro/home" "${as_user[@]}" "$UI" -log "$ro/home/t.log" -model "$ro/in.sym" >out 2>err
  [ "$(cat "$ro/m.sym")" = 'previous contents' ] || fail "a save into a read-only folder changed the file"
  grep -q "Could not save as \"$ro/m.sym\"" err || fail "read-only folder: no message: $(cat err)"
  grep -q after err || fail "read-only folder: the console stopped"
fi
chmod 755 "$ro"; rm -rf "$ro"
# A target in a folder that cannot be opened; under -xrnflow the failed save ends the console.
printf 'symsave %s\n' "$work/keep.sym/x.sym" | ui -model "$FIX/model.sym" >out 2>err
grep -q "Could not save as \"$work/keep.sym/x.sym\"" err || fail "unopenable target: $(cat err)"
ui_status "symsave $work/keep.sym/x.sym\necho not-reached\n" -xrnflow -model "$FIX/model.sym" >out 2>err
grep -q not-reached err out && fail "-xrnflow: the console went on after a failed save"

# The shipped example model (the README's run command) loads without a line message and saves.
printf 'symsave %s\n' "$work/example.sym" |
  "$UI" -log "$work/example.log" -model "$TAV_SOURCE_DIR/testdata/example.sym" >out 2>err
grep -q 'Loaded the example model' err || fail "example: $(cat err)"
grep -q 'line [0-9]* - ' example.log && fail "example model has line messages: $(grep 'line [0-9]* - ' example.log)"
[ "$(grep -c '^addarc' example.sym)" -eq 12 ] || fail "example: arcs not saved: $(cat example.sym)"

# The crash save of a console holding a model writes TAVSave.sym, which loads again.
mkdir crash && cd crash
ui_status '! kill -SEGV $PPID\n' -model "$FIX/network.sym" >/dev/null 2>err
[ "$rc" -eq 134 ] || fail "crash: status $rc: $(cat err)"
grep -q 'Your model was saved correctly\.' err || fail "crash save not reported: $(cat err)"
grep -q 'You may recover your work by loading "TAVSave.sym"' err || fail "crash save path: $(cat err)"
printf 'symsave %s\n' "$work/crash/again.sym" | ui -model TAVSave.sym >/dev/null 2>err
# (The default reports folder is the working folder, which differs here.)
diff <(stable "$work/a.sym" | grep -v defaultReportsPath) <(stable again.sym | grep -v defaultReportsPath) >&2 ||
  fail "the crash save does not load back to the model"
echo "save_load: ok"
