#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite ($ORDWEN_JOBS at once, default: all cores).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORDWEN_BUILD_DIR:-$here/build}
"$here/scripts/build.sh"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
cd "$build"
ctest --output-on-failure -j "${ORDWEN_JOBS:-$(nproc)}"
