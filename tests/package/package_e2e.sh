#!/usr/bin/env bash
# The installed package: `cmake --install` into a temporary prefix, a host outside the tree built
# against it with find_package(Ordwen) and with pkg-config, the installed programs run from there,
# and `cpack -G DEB` with its declared dependencies.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/ordwen-host bin/ordwen-script bin/ordwen-regsvr lib/libordwen.so lib/cmake/Ordwen/OrdwenConfig.cmake \
         lib/pkgconfig/ordwen.pc include/ordwen/settings/voucherpage.h include/ordwen/render/voucherrenderer.h \
         share/ordwen/Ordwen.idl share/ordwen/translations/oru_ENG.qm share/ordwen/help/CHS/120062.html; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
if find "$prefix/include" -name '*_p.h' | grep -q .; then
  echo "private headers were installed" >&2
  exit 1
fi

# A sanitizer build's libraries need the same instrumentation in the programs that load them.
flags=
if grep -q '^ORDWEN_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  flags="-fsanitize=address,undefined"
fi

# find_package(Ordwen), from a copy of the host's sources so that nothing of the tree is reachable.
cp -r "$source/tests/package" "$work/host"
cmake -S "$work/host" -B "$work/host-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$work/host-build" >/dev/null
out=$("$work/host-build/tinyhost" "$work/tiny.png")
echo "$out"
echo "$out" | grep -q '^NoteWidth 23.00 cm, image ' || { echo "unexpected output of the CMake-built host: $out" >&2; exit 1; }
[ -s "$work/tiny.png" ]

# pkg-config, with the compiler alone.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
g++ -std=c++20 -fPIC $flags "$work/host/tinyhost.cpp" -o "$work/tinyhost-pc" $(pkg-config --cflags --libs ordwen)
"$work/tinyhost-pc" "$work/tiny2.png" | grep -q '^NoteWidth 23.00 cm'

# The installed programs find their libraries, catalogs and help pages from the prefix.
"$prefix/bin/ordwen-host" --store "$work/p.db" --lang ENG --render "$work/installed.png" >/dev/null 2>&1
[ -s "$work/installed.png" ]
# In English the default scheme carries its English name, which comes from the installed catalog.
cat >"$work/s.js" <<'JS'
var p = CreateObject("Ordwen.VoucherPage");
if (p.call("SaveSetting", "") !== true) throw new Error("save");
print(p.call("LoadSettings").get("Item", 1));
JS
name=$("$prefix/bin/ordwen-script" --store "$work/en.db" --lang ENG "$work/s.js")
[ -n "$name" ] && [ "$name" != "缺省设置" ] || { echo "the installed catalogs are not found: \"$name\"" >&2; exit 1; }

# The Debian package, built from the same tree into a folder of its own.
if command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
  (cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null)
  deb=$(ls "$work"/deb/*.deb)
  info=$(dpkg-deb -I "$deb")
  echo "$info" | grep -E '^ (Package|Version|Depends):'
  echo "$info" | grep -q '^ Depends:.*libqt6widgets6' || { echo "the package does not declare its Qt dependency" >&2; exit 1; }
  contents=$(dpkg-deb -c "$deb")
  echo "$contents" | grep -q './usr/bin/ordwen-host$' || { echo "ordwen-host missing from the package" >&2; exit 1; }
  echo "$contents" | grep -q './usr/lib/cmake/Ordwen/OrdwenConfig.cmake$' || { echo "CMake package missing" >&2; exit 1; }
fi
echo "package: all checks passed"
