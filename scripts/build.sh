#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh <build-dir> [cmake options...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$here/build}; shift || true
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/tav-ccache}
# Clones in other folders (CI) share the cache: paths are hashed relative to the source root.
export CCACHE_BASEDIR=$here CCACHE_NOHASHDIR=1
cmake -S "$here" -B "$dir" -G Ninja "$@" >/dev/null
echo "== $(date -u +%H:%M:%S) configured $dir"
cmake --build "$dir" -j"$(nproc)"
