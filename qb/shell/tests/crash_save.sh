#!/usr/bin/env bash
# A fatal signal to a running console goes through the crash save and ends in abort; with
# TAV_NO_PANIC_SAVE the signal kills the console as usual, and "panicsave n" turns the save off.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
cd "$work"
unset TAV_NO_PANIC_SAVE
private_home

# The console sends itself the signal through "!" (the shell's parent is tav_ui).
# run LINE...: the lines through the console; its status in $rc, its standard error in err.
run() { local IFS=$'\n'; ui_status "$*\n" 2>err >/dev/null; }

# An earlier crash save must survive a save that cannot write the model.
echo 'addroot name earlier' >TAVSave.sym
run '! kill -SEGV $PPID' 'echo not-reached'
[ "$rc" -eq 134 ] || fail "SIGSEGV: status $rc, expected abort (134): $(cat err)"
grep -q 'Unexpected error occurred, saving current model\.\.\.$' err || fail "no crash report: $(cat err)"
grep -q '^    Assert Failure: (Segmentation Violation) Segmentation Violation$' err || fail "signal not named"
grep -q 'Your model could not be saved in "TAVSave.sym"' err || fail "failed save not reported: $(cat err)"
grep -q 'saved correctly' err && fail "success reported for a save that did not happen"
grep -q not-reached err && fail "the console went on after the crash"
[ "$(cat TAVSave.sym)" = 'addroot name earlier' ] || fail "the earlier TAVSave.sym was changed"
[ "$(ls -A | grep -c TAVSave)" -eq 1 ] || fail "a temporary file was left: $(ls -A)"
grep -q 'Assert Failure: (Segmentation Violation)' t.log || fail "report not logged"

for sig in FPE ILL; do
  run "! kill -$sig \$PPID"
  [ "$rc" -eq 134 ] || fail "SIG$sig: status $rc"
done
grep -q 'Floating Point Exception' t.log || fail "SIGFPE not named in the log"
grep -q 'Illegal Instruction Violation' t.log || fail "SIGILL not named in the log"

# An abort (as a library raises it) saves the model once and ends in abort: the handler's own abort
# does not come back to it.
rm -f TAVSave.sym
printf 'addperiod <name> P1\naddnode <type> Supply <name> "Kept"\n' >m.sym
ui_status '! kill -ABRT $PPID\necho not-reached\n' -model "$work/m.sym" 2>err >/dev/null
[ "$rc" -eq 134 ] || fail "SIGABRT: status $rc, expected abort (134): $(cat err)"
[ "$(grep -c 'Unexpected error occurred' err)" -eq 1 ] || fail "SIGABRT: not one crash report: $(cat err)"
grep -q 'Your model was saved correctly' err || fail "SIGABRT: not saved: $(cat err)"
grep -q '"Kept"' TAVSave.sym || fail "SIGABRT: the model is not in TAVSave.sym"
grep -q not-reached err && fail "SIGABRT: the console went on"

# "panicsave n": the handler still aborts, but nothing is reported or saved.
run 'panicsave n' '! kill -SEGV $PPID'
[ "$rc" -eq 134 ] || fail "panicsave n: status $rc"
grep -q 'Unexpected error' err && fail "panicsave n still reported: $(cat err)"

# "coredump" is accepted and changes nothing.
run 'coredump y' '! kill -SEGV $PPID'
[ "$rc" -eq 134 ] && grep -q 'Unexpected error' err || fail "coredump y changed the crash save"

# Without the handlers the signal ends the console as it would any program.
TAV_NO_PANIC_SAVE=1 ui_status '! kill -SEGV $PPID\n' 2>err >/dev/null
# (A sanitizer build reports the signal itself instead.)
[ "$rc" -eq 139 ] || grep -q AddressSanitizer err || fail "TAV_NO_PANIC_SAVE: status $rc, expected SIGSEGV (139)"
grep -q 'Unexpected error' err && fail "TAV_NO_PANIC_SAVE: the handler ran"
echo "crash_save: ok"
