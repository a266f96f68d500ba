#!/usr/bin/env bash
# planted_library.sh BUILD CXX: libraries planted in the folder a program starts in (a libsqlite3.so.0
# and a libpq.so.5 whose constructors leave a mark) are never loaded, neither at start nor when the
# server backend is loaded on first use.
set -euo pipefail
build=$(cd "$1" && pwd)
cxx=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mark=$work/planted-ran
for soname in libsqlite3.so.0 libpq.so.5; do
  printf '#include <cstdio>\n__attribute__((constructor)) static void planted() { if (FILE *f = std::fopen("%s", "a")) { std::fputs("%s\\n", f); std::fclose(f); } }\n' \
    "$mark" "$soname" >"$work/planted.cpp"
  "$cxx" -shared -fPIC -Wl,-soname,$soname -o "$work/$soname" "$work/planted.cpp"
done
cd "$work"
export QT_QPA_PLATFORM=offscreen
for p in ordwen-host ordwen-script ordwen-regsvr ordwen-idl ordwen-store; do
  if ! "$build/bin/$p" --help >"$work/out.txt" 2>&1; then
    echo "$p --help failed beside the planted libraries:" >&2
    cat "$work/out.txt" >&2
    exit 1
  fi
done
if [ -e "$mark" ]; then
  echo "a planted library was loaded: $(tr '\n' ' ' <"$mark")" >&2
  exit 1
fi
# The server backend and libpq load on first use, from the module loader.
"$build/bin/ordwen-store" check "host=$work/no-server dbname=ledger connect_timeout=1" >"$work/out.txt" 2>&1 || true
if grep -q "cannot be loaded" "$work/out.txt"; then
  echo "the server backend did not load:" >&2
  cat "$work/out.txt" >&2
  exit 1
fi
if [ -e "$mark" ]; then
  echo "a planted library was loaded: $(tr '\n' ' ' <"$mark")" >&2
  exit 1
fi
echo "planted libraries: none loaded"
