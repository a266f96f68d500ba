#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/ and runs the whole
# suite there. Leak checking is off by default because the system's font library keeps a few bytes
# for the life of the process; ASAN_OPTIONS=detect_leaks=1 turns it on.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORDWEN_SANITIZE_BUILD_DIR:-$here/build-sanitize}
"$here/scripts/install-deps.sh"
werror=${ORDWEN_WERROR:-${CI:+ON}}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORDWEN_SANITIZE=ON \
  -DCMAKE_COMPILE_WARNING_AS_ERROR="${werror:-OFF}" >/dev/null
cmake --build "$build" -j "${ORDWEN_JOBS:-$(nproc)}"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
ctest --output-on-failure -j "${ORDWEN_JOBS:-$(nproc)}"
