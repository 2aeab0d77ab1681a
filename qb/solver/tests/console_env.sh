# Set-up shared by the solver's console scripts (sourced): tav_ui's path, a temporary working
# folder removed on exit, a private HOME there without crash saves, and fail().
UI="$TAV_BUILD_DIR/bin/tav_ui"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
fail() { echo "FAIL: $*" >&2; exit 1; }
export HOME="$tmp/home"
mkdir -p "$HOME"
export TAV_NO_PANIC_SAVE=1
