#!/usr/bin/env bash
# tav_ui's command files and console output: "<" nesting up to 10 deep, "quit" leaving one level,
# exit from inside a file, ">"/">>" redirection and a replayable "record" file.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
cd "$work"

# f1 .. f11, each echoing its depth and stacking the next: the 11th is refused.
for i in $(seq 1 11); do
  printf 'echo depth %d\n<f%d\necho end %d\n' "$i" "$((i + 1))" "$i" >"f$i"
done
printf '<f1\necho back\n' | ui 2>err
clean err >c
for i in $(seq 1 10); do
  grep -qx "depth $i" c || fail "depth $i missing"
  grep -qx "end $i" c || fail "end $i missing"
done
grep -q 'depth 11' err && fail "an 11th level ran"
[ "$(grep -c '^FStack: too many stack levels$' c)" -eq 1 ] || fail "no stack-full message: $(cat err)"
# f10 goes on after the refused "<": "end 10" comes right after the message.
[ "$(grep -A1 '^FStack' c | tail -n1)" = "end 10" ] || fail "the tenth file was not read on"
grep -qx '\[TAV 12\.2\] back' err || fail "standard input not resumed"
# The prompt is only written at depth 0: before "<f1", before "echo back" and at the end.
[ "$(grep -o '\[TAV 12\.2\] ' err | wc -l)" -eq 3 ] || fail "prompts: $(cat err)"

# A missing file.
printf '<nosuchfile\n' | ui 2>err
grep -q 'FStack: could not open file "nosuchfile"' err || fail "missing file message"

# "quit" inside a file leaves that file only.
printf 'echo before\nquit\necho after\n' >q
printf '<q\necho next\n' | ui 2>err
clean err >c
grep -qx before c || fail "quit file: before"
grep -qx 'TAV 12\.2: stream terminated with quit' c || fail "quit message: $(cat err)"
grep -q after err && fail "quit did not leave the file"
grep -q 'next$' err || fail "standard input not resumed after quit"

# "exit 3" inside a nested file ends the process with 3.
printf 'echo inner\nexit 3\necho not-reached\n' >e2
printf '<e2\necho not-reached\n' >e1
ui_status '<e1\necho not-reached\n' 2>err
[ "$rc" -eq 3 ] || fail "exit 3 in a file gave $rc"
grep -q not-reached err && fail "commands after exit ran"

# ">" truncates, ">>" appends, "> stderr" closes the file; each command is shown before its output.
echo old >out.txt
printf '>out.txt\necho one\n>>out.txt\necho two\n>stderr\necho three\n' | ui 2>err
printf '[TAV 12.2] echo one\none\n[TAV 12.2] >> out.txt\n[TAV 12.2] echo two\ntwo\n[TAV 12.2] > stderr\n' >expected
cmp -s out.txt expected || { diff expected out.txt >&2 || true; fail "redirection file differs"; }
clean err | grep -qx 'three' || fail "output did not return to standard error"
printf '> /nonexistent/dir/x\necho still\n' | ui 2>err
grep -q 'redirectout(>): could not open "/nonexistent/dir/x"' err || fail "redirect failure message: $(cat err)"
grep -q 'still$' err || fail "console output lost after a failed redirect"

# "record" writes a file that replays the same commands (a stacked file's commands, not the file).
printf 'echo inner\n# a note\n' >sub
printf 'record rec.txt\necho "x y",z\n<sub\nrecord other.txt\nrecord\n' | ui 2>err
clean err | grep -qx 'Record file already open' || fail "second record not refused"
printf '"echo" "x y" "z"\n#"<" "sub"\n\t"echo" "inner"\n#\t a note\n"record" "other.txt"\n"record"\n' >expected
cmp -s rec.txt expected || { diff expected rec.txt >&2 || true; fail "record file differs"; }
ui <rec.txt 2>err
[ "$(grep -c 'x y z$' err)" -eq 1 ] || fail "replay: x y z"
[ "$(grep -c 'inner$' err)" -eq 1 ] || fail "replay: inner ran $(grep -c 'inner$' err) times"
[ -f other.txt ] || fail "replay did not run the recorded record command"
echo "command_files: ok"
