#!/usr/bin/env bash
# Configures and builds into build/ (or $ORDWEN_BUILD_DIR), with $ORDWEN_JOBS parallel jobs (default: all cores).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORDWEN_BUILD_DIR:-$here/build}
type=${ORDWEN_BUILD_TYPE:-RelWithDebInfo}
"$here/scripts/install-deps.sh"
# Warnings are errors in CI ($CI set) or with ORDWEN_WERROR=ON.
werror=${ORDWEN_WERROR:-${CI:+ON}}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DCMAKE_COMPILE_WARNING_AS_ERROR="${werror:-OFF}" >/dev/null
cmake --build "$build" -j "${ORDWEN_JOBS:-$(nproc)}"
