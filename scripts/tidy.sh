#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy on the sources of src/ and tools/ (or, with a git
# revision as the argument, on those changed since it), against the compile commands of build/ (or
# $ORDWEN_BUILD_DIR), which scripts/build.sh writes. Any finding fails the run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORDWEN_BUILD_DIR:-$here/build}
cd "$here"
[ -f "$build/compile_commands.json" ] || { echo "tidy: no $build/compile_commands.json (run scripts/build.sh)" >&2; exit 2; }
if [ $# -gt 0 ]; then
  mapfile -t files < <(git diff --name-only --diff-filter=d "$1" -- 'src/*.cpp' 'tools/*.cpp')
else
  mapfile -t files < <(git ls-files 'src/*.cpp' 'tools/*.cpp')
fi
[ ${#files[@]} -gt 0 ] || { echo "tidy: no sources to check"; exit 0; }
echo "tidy: ${#files[@]} sources"
printf '%s\n' "${files[@]}" | xargs -P "${ORDWEN_JOBS:-$(nproc)}" -n 4 clang-tidy -p "$build" --quiet
