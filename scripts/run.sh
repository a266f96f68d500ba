#!/usr/bin/env bash
# The main job: builds, then starts the sample voucher host ordwen-host on the default profile store
# (seeded with the sample scheme on the first run). With a display it opens the print-preview window;
# without one it renders the voucher and the page-setup dialog to files and prints their paths.
# Arguments go to ordwen-host (for instance --lang ENG, --voucher FILE.json, --render OUT.pdf).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORDWEN_BUILD_DIR:-$here/build}
"$here/scripts/build.sh"
exec "$build/bin/ordwen-host" "$@"
