#!/usr/bin/env bash
# The product's script command set from a shell: its name in the prompt, the help listing with its
# sections, a section title typed as a command, and "ui" with no display.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
cd "$work"

# help lists the product's set first, under "TAV 12.2", with its sections.
printf 'help\n' | ui >out 2>err
head -n2 out | tail -n1 | grep -qx 'TAV 12\.2' || fail "help: product set not first: $(head -n3 out)"
grep -qx '\*\*\* User Interface Commands \*\*\*' out || fail "help: section missing: $(cat out)"
grep -qx '\*\*\* Model Commands \*\*\*' out || fail "help: section missing"
grep -Eq '^   ui +  0,512,	cmd_line_args_to_widgets$' out || fail "help: ui row: $(cat out)"
[ "$(grep -n -x 'TAV 12\.2' out | cut -d: -f1)" -lt "$(grep -n -x '\*\*\* General \*\*\*' out | cut -d: -f1)" ] ||
  fail "help: general set listed before the product set"

# A pattern lists only matching rows, with the set name.
printf 'help set*\n' | ui >out 2>/dev/null
grep -Eq '^   setstringlength +  1,  1,	stringlength$' out || fail "help set*: $(cat out)"
grep -q 'copyright' out && fail "help set*: a row that does not match"

# A section title typed as one quoted word is no command; the console goes on.
printf '"User Interface Commands"\necho after\n' | ui >/dev/null 2>err
grep -q '^\[TAV 12\.2\] fExecute: command "User Interface Commands" unavailable$' err || fail "title: $(cat err)"
grep -q 'after' err || fail "the console stopped after the title"

# "ui" runs first and, with no GUI to show, says so once and lets the console go on.
printf 'echo next\n' | env -u DISPLAY -u WAYLAND_DISPLAY "$UI" -log t.log >/dev/null 2>err
[ "$(head -n1 err)" = "$UI_LINE" ] ||
  fail "first line: $(head -n1 err)"
grep -q '^\[TAV 12\.2\] next$' err || fail "console did not go on: $(cat err)"
echo "script_commands: ok"
