#!/usr/bin/env bash
# Ctrl+C (SIGINT) ends a waiting console with exit status 130.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
pid=""
# A console still running at the end is stopped before its folder goes.
cleanup() { [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; remove_work; }
trap cleanup EXIT
cd "$work"
mkfifo in err
"$UI" -log t.log <in 2>err &
pid=$!
exec 3>in 4<err
# Wait until the console is up and prompting (its handler is installed before the prompt).
seen=""
while IFS= read -r -t 20 -n 1 ch <&4; do
  seen+="$ch"
  [[ "$seen" == *"] " ]] && break
done
[[ "$seen" == *"[TAV 12.2] " ]] || fail "no prompt: $seen"
kill -INT "$pid"
exec 3>&- # without the handler the console would end at the end of input with 0
set +e
wait "$pid"
rc=$?
set -e
pid=""
[ "$rc" -eq 130 ] || fail "status $rc after SIGINT"
# The log's lines are in the file when the interrupted console has ended (its keeper wrote them).
grep -q -- '-------- Start --------' t.log || fail "log lines lost at the interrupt: $(cat t.log)"
echo "interrupt: ok"
