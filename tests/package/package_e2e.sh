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

libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/ordwen-host bin/ordwen-script bin/ordwen-regsvr bin/ordwen-idl bin/ordwen-store \
         $libdir/libordwen.so $libdir/libordwen.so.1 $libdir/libordwen_platform.so.1 $libdir/libordwen_dialog.so.1 \
         $libdir/ordwen/libordwen_hostenv_pg.so $libdir/ordwen/libordwen_hostenv_widgets.so \
         $libdir/cmake/Ordwen/OrdwenConfig.cmake $libdir/pkgconfig/ordwen.pc \
         include/ordwen/settings/voucherpage.h include/ordwen/render/voucherrenderer.h \
         share/ordwen/Ordwen.idl share/ordwen/translations/oru_ENG.qm share/ordwen/help/CHS/120062.html \
         share/man/man1/ordwen-host.1.gz share/man/man1/ordwen-store.1.gz share/doc/libordwen1/copyright; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
# The modules loaded on first use stay off the linker's path; nothing is installed outside the three
# components of the packages.
for m in libordwen_hostenv_pg libordwen_hostenv_widgets; do
  if ls "$prefix/$libdir/$m".so* >/dev/null 2>&1; then
    echo "$m is installed on the linker's path" >&2
    exit 1
  fi
done
cmake --install "$build" --prefix "$work/unspecified" --component Unspecified >/dev/null
if [ -d "$work/unspecified" ] && find "$work/unspecified" -type f | grep -q .; then
  echo "files outside the packages' components: $(find "$work/unspecified" -type f)" >&2
  exit 1
fi
# The installed programs and libraries find each other through $ORIGIN only.
"$source/tests/package/check-runpath.sh" "$prefix"
if LC_ALL=C readelf -d "$prefix/bin/ordwen-host" "$prefix/$libdir/libordwen.so.1" | grep -F "$build"; then
  echo "an installed file names the build tree in its search path" >&2
  exit 1
fi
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

# pkg-config, with the compiler alone. The file gives no RUNPATH: the host of a prefix outside the
# loader's folders gives its own.
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
if pkg-config --libs ordwen | grep -q -- '-rpath'; then
  echo "the pkg-config file gives an rpath: $(pkg-config --libs ordwen)" >&2
  exit 1
fi
g++ -std=c++20 -fPIC $flags "$work/host/tinyhost.cpp" -o "$work/tinyhost-pc" $(pkg-config --cflags --libs ordwen) \
  -Wl,-rpath,"$prefix/$libdir"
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

# The modules loaded on first use are found in the private folder of the installed prefix: the server
# backend loads (and then fails to reach a server that is not there).
"$prefix/bin/ordwen-store" check "host=$work/no-server dbname=ledger connect_timeout=1" >"$work/pg.txt" 2>&1 || true
if grep -q "cannot be loaded" "$work/pg.txt"; then
  echo "the installed server backend is not found: $(cat "$work/pg.txt")" >&2
  exit 1
fi

# The Debian packages (built, checked with lintian, installed and removed by scripts/package-check.sh):
# their files and declared dependencies.
if command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
  (cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null)
  ls "$work"/deb/*.deb "$work"/deb/*.ddeb
  deb=$(ls "$work"/deb/libordwen1_*.deb)
  info=$(dpkg-deb -I "$deb")
  echo "$info" | grep -E '^ (Package|Version|Depends):'
  echo "$info" | grep -q '^ Depends:.*libqt6core6' || { echo "the package does not declare its Qt dependency" >&2; exit 1; }
  contents=$(dpkg-deb -c "$deb")
  echo "$contents" | grep -q "./usr/$libdir/libordwen.so.1.2\$" || { echo "libordwen.so.1 missing from the package" >&2; exit 1; }
  echo "$contents" | grep -q "./usr/$libdir/ordwen/libordwen_hostenv_pg.so\$" || { echo "server backend missing" >&2; exit 1; }
  contents=$(dpkg-deb -c "$work"/deb/ordwen-tools_*.deb)
  echo "$contents" | grep -q './usr/bin/ordwen-host$' || { echo "ordwen-host missing from the package" >&2; exit 1; }
  contents=$(dpkg-deb -c "$work"/deb/libordwen-dev_*.deb)
  echo "$contents" | grep -q "./usr/$libdir/cmake/Ordwen/OrdwenConfig.cmake\$" || { echo "CMake package missing" >&2; exit 1; }
  mkdir "$work/unpacked"
  for d in "$work"/deb/*.deb; do dpkg-deb -x "$d" "$work/unpacked"; done
  "$source/tests/package/check-runpath.sh" --none "$work/unpacked"
fi
echo "package: all checks passed"
