#!/usr/bin/env bash
# Configures and builds into build/ (or $ORDWEN_BUILD_DIR), with $ORDWEN_JOBS parallel jobs (default: all cores).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORDWEN_BUILD_DIR:-$here/build}
type=${ORDWEN_BUILD_TYPE:-RelWithDebInfo}
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
cmake --build "$build" -j "${ORDWEN_JOBS:-$(nproc)}"
