#!/usr/bin/env bash
# Leaving the GUI: after "returnfromui y" control comes back to the caller; without it the exit
# closes the solver, logs the end and ends the process with status 0.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
private_home
cd "$work"
shot="$bin/tav_gui_screenshot"

QT_QPA_PLATFORM=offscreen "$shot" "$TAV_TESTDATA_DIR/example.sym" back.png >out 2>err || fail "returning run: status $?"
grep -q '^back from the GUI$' out || fail "the GUI did not hand control back: $(cat out)"
grep -q 'ExitCB: back to console' tav.log || fail "no back-to-console line in the log"
grep -q 'ExitCB: -------- End --------' tav.log && fail "the returning run logged the end"
[ -s back.png ] || fail "no picture"

rm -f tav.log
set +e
QT_QPA_PLATFORM=offscreen "$shot" --exit-process "$TAV_TESTDATA_DIR/example.sym" end.png >out 2>err
rc=$?
set -e
[ "$rc" -eq 0 ] || fail "exit status $rc: $(cat err)"
grep -q 'back from the GUI' out && fail "the process went on after the exit"
grep -q 'ExitCB: close solver' tav.log || fail "no close-solver line"
tail -n1 tav.log | grep -q 'ExitCB: -------- End --------$' || fail "the log does not end with the end line"
grep -q '^lastQorbFile\[1\]=.*example.sym$' "$HOME/.tav.ini" || fail "settings file: $(cat "$HOME/.tav.ini")"
# The user's locale does not reach the numbers the engine prints while the window is up.
if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  LC_ALL=de_DE.UTF-8 QT_QPA_PLATFORM=offscreen "$shot" "$TAV_TESTDATA_DIR/example.sym" de.png >out 2>err ||
    fail "German locale run: status $?"
  grep -qxF 'a number in the session: 0.5' out || fail "a number in a German session: $(grep 'a number' out)"
fi
echo "gui_exit: ok"
