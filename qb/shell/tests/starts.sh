#!/usr/bin/env bash
# tav_ui starts and exits cleanly with no display.
set -euo pipefail
"$TAV_BUILD_DIR/bin/tav_ui" </dev/null
