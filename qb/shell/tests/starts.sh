#!/usr/bin/env bash
# tav_ui starts and exits cleanly with no display.
set -euo pipefail
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$TAV_BUILD_DIR/bin/tav_ui" </dev/null
