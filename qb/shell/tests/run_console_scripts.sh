#!/usr/bin/env bash
# Runs every console behaviour script of testdata/console through tav_ui and compares what the
# console writes (prompts taken out) with the script's expected output.
set -euo pipefail
UI="$TAV_BUILD_DIR/bin/tav_ui"
src="$TAV_TESTDATA_DIR/console"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
count=0
for cmd in "$src"/*.cmd; do
  name=$(basename "$cmd" .cmd)
  work="$tmp/$name"
  mkdir -p "$work"
  cp "$src"/* "$work"/
  (cd "$work" && "$UI" -log "$work/tav.log" <"$name.cmd" 2>"$name.err" >/dev/null) || {
    echo "FAIL: $name: tav_ui exited with $?" >&2; failed=1; continue; }
  sed 's/\[TAV 12\.2\] //g' "$work/$name.err" >"$work/$name.got"
  if ! cmp -s "$work/$name.got" "$src/$name.out"; then
    echo "FAIL: $name" >&2
    diff "$src/$name.out" "$work/$name.got" >&2 || true
    failed=1
  fi
  count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "FAIL: no scripts in $src" >&2; exit 1; }
[ "$failed" -eq 0 ] || exit 1
echo "console scripts: $count ok"
