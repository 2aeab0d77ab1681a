#!/usr/bin/env bash
# Ctrl+C (SIGINT) ends a waiting console with exit status 130.
set -euo pipefail
UI="$TAV_BUILD_DIR/bin/tav_ui"
tmp=$(mktemp -d)
pid=""
cleanup() { [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
cd "$tmp"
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
[[ "$seen" == *"[TAV 12.2] " ]] || { echo "FAIL: no prompt: $seen" >&2; exit 1; }
kill -INT "$pid"
exec 3>&- # without the handler the console would end at the end of input with 0
set +e
wait "$pid"
rc=$?
set -e
pid=""
[ "$rc" -eq 130 ] || { echo "FAIL: status $rc after SIGINT" >&2; exit 1; }
echo "interrupt: ok"
