#!/usr/bin/env bash
# check-runpath.sh [--none] DIR...: every ELF program and library under DIR (symbolic links skipped)
# has a RUNPATH and RPATH of absolute or $ORIGIN-based elements only: an empty element or a relative
# one is the folder a program starts in, where anyone may plant a libsqlite3.so.0 or libpq.so.5.
# With --none, no file may have a RUNPATH or RPATH at all (a package for the system's folders).
set -euo pipefail
none=0
if [ "${1:-}" = --none ]; then
  none=1
  shift
fi
bad=0
checked=0
while IFS= read -r -d '' f; do
  [ "$(head -c 4 "$f" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ] || continue
  dyn=$(LC_ALL=C readelf -d "$f" 2>/dev/null) || continue
  checked=$((checked + 1))
  while IFS= read -r path; do
    if [ $none = 1 ]; then
      echo "$f: has a search path [$path]" >&2
      bad=1
      continue
    fi
    # An empty path, a leading or trailing colon, or an empty element in between.
    if [ -z "$path" ] || [[ "$path" == :* || "$path" == *: || "$path" == *::* ]]; then
      echo "$f: empty element in [$path]" >&2
      bad=1
    fi
    IFS=: read -r -a elements <<<"$path"
    for e in "${elements[@]}"; do
      [ -z "$e" ] && continue
      case "$e" in
        /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
        *) echo "$f: relative element \"$e\" in [$path]" >&2; bad=1 ;;
      esac
    done
  done < <(echo "$dyn" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*path: \[\(.*\)\]$/\2/p')
done < <(find "$@" -type f \( -perm -u+x -o -name '*.so' -o -name '*.so.*' \) -print0)
if [ $checked = 0 ]; then
  echo "no ELF file found under $*" >&2
  exit 1
fi
[ $bad = 0 ] || exit 1
echo "search paths: $checked ELF files checked"
