#!/usr/bin/env bash
# The main job: builds, then runs the sample script through ordwen-script.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORDWEN_BUILD_DIR:-$here/build}
"$here/scripts/build.sh"
exec "$build/bin/ordwen-script" "$@" "$here/docs/sample.js"
