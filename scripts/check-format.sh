#!/usr/bin/env bash
# Fails when a tracked C++ source differs from the repository's clang-format style.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
if ! command -v clang-format >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -q clang-format
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
[ ${#files[@]} -eq 0 ] && exit 0
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/ordwen-format.$$; then
  grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error)' /tmp/ordwen-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
  rm -f /tmp/ordwen-format.$$
  echo "run: clang-format -i on the files above" >&2
  exit 1
fi
rm -f /tmp/ordwen-format.$$
echo "formatting: ${#files[@]} files follow .clang-format"
