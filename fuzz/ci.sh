#!/usr/bin/env bash
# CI's fuzzing step: builds the fuzz targets with clang (ASan, UBSan, in build-fuzz/) and runs every
# target for a short time on its seed corpus, replayed first, plus the new inputs it makes; fails when a
# target finds something. The time per target is $ORDWEN_FUZZ_CI_SECONDS (default 45); targets run as
# many at once as there are cores (at most $ORDWEN_FUZZ_PARALLEL), so that on two cores the build and
# the seven targets take about 6.5 minutes (fuzz/README.md has the figures).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cores=$(nproc)
export ORDWEN_FUZZ_PARALLEL=${ORDWEN_FUZZ_PARALLEL:-$cores}
exec "$here/fuzz/run.sh" "${ORDWEN_FUZZ_CI_SECONDS:-45}"
