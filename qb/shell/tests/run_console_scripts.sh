#!/usr/bin/env bash
# Runs every console behaviour script of testdata/console through tav_ui and compares what the
# console writes (prompts taken out) with the script's expected output.
set -euo pipefail
source "$TAV_SOURCE_DIR/cmake/script_test_lib.sh"
src="$TAV_TESTDATA_DIR/console"
failed=0
count=0
for cmd in "$src"/*.cmd; do
  name=$(basename "$cmd" .cmd)
  dir="$work/$name"
  mkdir -p "$dir"
  cp "$src"/* "$dir"/
  (cd "$dir" && "$UI" -log "$dir/tav.log" <"$name.cmd" 2>"$name.err" >/dev/null) || {
    echo "FAIL: $name: tav_ui exited with $?" >&2; failed=1; continue; }
  clean "$dir/$name.err" >"$dir/$name.got"
  # The expected files hold the line of a build without the GUI; this build's own line stands in.
  sed "s/^$UI_NO_GUI_LINE\$/$UI_LINE/" "$src/$name.out" >"$dir/$name.want"
  if ! cmp -s "$dir/$name.got" "$dir/$name.want"; then
    echo "FAIL: $name" >&2
    diff "$dir/$name.want" "$dir/$name.got" >&2 || true
    failed=1
  fi
  count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no scripts in $src"
[ "$failed" -eq 0 ] || exit 1
echo "console scripts: $count ok"
