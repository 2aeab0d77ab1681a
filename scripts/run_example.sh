#!/usr/bin/env bash
# Sets up this machine, builds, and runs tav_ui on the example model shipped in testdata/. With a
# display the main window opens on the model; without one tav_ui runs as a console: it loads the
# model, solves it, saves it with the solution, and shows the saved model file.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" "$here/build" -DCMAKE_BUILD_TYPE=Release
cd "$here"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$here/build/bin/tav_ui" -log "$out/tav.log" -model "$here/testdata/example.sym"
fi
printf 'solve\nsymsave %s\n' "$out/example_saved.sym" |
  HOME="$out" "$here/build/bin/tav_ui" -log "$out/tav.log" -model "$here/testdata/example.sym"
echo
echo "Saved model ($out/example_saved.sym):"
cat "$out/example_saved.sym"
