#!/usr/bin/env bash
# tav_ui's console from a shell: the first line "ui", the prompt, echo, an unknown command, the
# log's start line, "!" through /bin/sh, help and the exit status of exit and quit.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
cd "$work"

# Prompt, echo with quotes and commas, two commands on one line, unknown command.
printf 'echo "a b",c;nosuch\n' | ui 2>err >out || fail "tav_ui exited with $?"
printf '%s\n[TAV 12.2] a b c\nTAV 12.2: command "nosuch" not found\n[TAV 12.2] ' "$UI_LINE" >expected
cmp -s err expected || { diff expected err >&2 || true; fail "standard error differs"; }
[ ! -s out ] || fail "nothing is expected on standard output"
head -n1 t.log | grep -Eq '^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}> -------- Start --------$' ||
  fail "log does not begin with the start line: $(head -n1 t.log)"

# A second run appends to the same log.
printf '' | ui 2>/dev/null
[ "$(grep -c -- '-------- Start --------' t.log)" -eq 2 ] || fail "log not appended"

# Without -log, QORBLOGDIR chooses the folder of "tav.log".
mkdir logs
printf '' | QORBLOGDIR="$work/logs" "$UI" 2>/dev/null
grep -q -- '-------- Start --------' logs/tav.log || fail "QORBLOGDIR/tav.log not written"

# Options and their values never reach the console as commands.
printf '' | ui -xrnflow -display :9 -home "$work" 2>err
! grep -q 'not found' err || fail "an option reached the console: $(cat err)"

# Argument words run as command lines after "ui", before standard input.
printf 'echo from-stdin\n' | ui 'echo arg1;echo arg2' 2>err
[ "$(grep -v '^ui: ' err | tr -d '\n')" = "arg1arg2[TAV 12.2] from-stdin[TAV 12.2] " ] ||
  fail "argument words: $(cat err)"

# "!" runs the user's own command line through /bin/sh; the shorthand "!cmd" too.
printf '! echo hi-from-sh >shell.txt\n!echo x $((6*7)) >>shell.txt\n' | ui 2>/dev/null
[ "$(cat shell.txt)" = "$(printf 'hi-from-sh\nx 42')" ] || fail "! output: $(cat shell.txt)"

# help with a pattern (listing through the pager to standard output).
printf '?echo\nhelp nothing*here\n' | ui >out 2>/dev/null
grep -q '^\*\*\* General \*\*\*$' out || fail "help: set name missing"
grep -q '^TAV 12\.2$' out && fail "help: the product's set listed without a matching row"
grep -Eq '^   echo +  0, 20,	\[args\]$' out || fail "help: echo row missing: $(cat out)"
grep -q '^"nothing\*here", No match\.$' out || fail "help: no-match line missing"

# Too many and too few arguments: the count message, no "not found".
printf 'quit now\n< \nverbose\n' | ui 2>err
clean err | grep -q '^TAV 12\.2: "quit" called with too many args (max 0) - "quit no_args"$'  || fail "too many: $(cat err)"
grep -q '"verbose" called with too few args (min 1) - "verbose y/n/-progress/+progress"' err || fail "too few"

# An unmatched quote: the message, and the rest of the line still runs.
printf 'echo "open;echo after\n' | ui 2>err
grep -q 'Missing Match " in "open' err || fail "quote message: $(cat err)"
clean err | grep -q 'Missing Match " in "openafter$' || fail "the part after the bad quote did not run"

# exit with a status; exit with a non-number gives 0; quit at depth 0 ends with 0.
ui_status 'exit 3\necho not-reached\n' 2>err
[ "$rc" -eq 3 ] || fail "exit 3 gave $rc"
grep -q not-reached err && fail "commands after exit ran"
printf 'exit x\n' | ui 2>/dev/null || fail "exit x did not give 0"
printf 'quit\necho not-reached\n' | ui 2>err || fail "quit did not give 0"
grep -q not-reached err && fail "commands after quit ran"
# A line longer than 4095 characters is refused whole, also when a zero byte early in it would hide
# its length: its tail never runs as a command. A line of exactly 4095 characters runs, also when
# it ends in "\r\n".
{ printf 'echo a\0'; head -c 4088 /dev/zero | tr '\0' B; printf 'echo tail-ran\n'; } >long.txt
{ printf 'echo exact'; printf '%4085s\r\n' ''; } >>long.txt
printf '< long.txt\n' | ui 2>err >/dev/null
grep -q 'Line longer than 4095 characters ignored' err || fail "a long line was not refused: $(head -c 300 err)"
grep -q 'tail-ran' err && fail "the tail of a long line ran as a command"
grep -q 'exact' err || fail "a line of 4095 characters did not run: $(head -c 300 err)"
echo "console_basics: ok"
