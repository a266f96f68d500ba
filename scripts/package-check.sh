#!/usr/bin/env bash
# Builds the Debian packages from the build in build/ (or $ORDWEN_BUILD_DIR; built first if needed),
# checks them with lintian (no error, and no warning other than those of packaging/lintian-warnings),
# installs them with dpkg, runs the installed programs from /usr/bin in an empty environment, builds
# the host of tests/package/ against the installed libordwen-dev with CMake and with pkg-config, runs
# it, removes the packages and checks that nothing is left behind. Needs root (dpkg -i); the packages
# must not be installed already. $ORDWEN_PACKAGE_DIR keeps the packages (default: a temporary folder).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORDWEN_BUILD_DIR:-$here/build}
[ "$(id -u)" -eq 0 ] || { echo "package-check.sh installs packages: run it as root" >&2; exit 1; }
packages=(libordwen1 libordwen-dev ordwen-tools libordwen1-dbgsym ordwen-tools-dbgsym)
for p in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "installed"; then
    echo "$p is installed already: remove it first (dpkg -P $p)" >&2
    exit 1
  fi
done

"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
work=$(mktemp -d)
installed=0
cleanup() {
  if [ $installed = 1 ]; then
    dpkg_locked -P "${packages[@]}" || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# dpkg, waiting while another dpkg or apt holds the package database's lock (up to 10 minutes).
dpkg_locked() {
  local tries=0
  until dpkg "$@" >"$work/dpkg.log" 2>&1; do
    if grep -q "lock" "$work/dpkg.log" && [ $tries -lt 120 ]; then
      tries=$((tries + 1))
      sleep 5
      continue
    fi
    cat "$work/dpkg.log" >&2
    return 1
  done
}
out=${ORDWEN_PACKAGE_DIR:-$work/packages}
mkdir -p "$out"
rm -f "$out"/*.deb "$out"/*.ddeb

echo "== packages"
(cd "$build" && cpack -G DEB -B "$out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
debs=("$out"/*.deb "$out"/*.ddeb)
ls -l "${debs[@]}"
deb() { ls "$out/$1"_*.*deb; }

echo "== lintian"
lintian --tag-display-limit 0 "${debs[@]}" >"$work/lintian.txt" 2>&1 || true
cat "$work/lintian.txt"
if grep -q '^E: ' "$work/lintian.txt"; then
  echo "lintian reports errors" >&2
  exit 1
fi
allowed=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$here/packaging/lintian-warnings")
unexpected=$(sed -n 's/^W: [^ ]*: \([^ ]*\).*/\1/p' "$work/lintian.txt" | sort -u | grep -vxF "$allowed" || true)
if [ -n "$unexpected" ]; then
  echo "lintian warnings not in packaging/lintian-warnings (mend them, or list them there and in the README): $unexpected" >&2
  exit 1
fi

# Every file name under the folders a package may touch, before and after.
snapshot() { find /usr /etc /opt /var/lib/dpkg/info -xdev 2>/dev/null | LC_ALL=C sort >"$1"; }
snapshot "$work/before.txt"

echo "== the runtime library and the programs, without the development package"
installed=1
dpkg_locked -i "$(deb libordwen1)" "$(deb ordwen-tools)"
env -i /usr/bin/ordwen-host --store "$work/p.db" --render "$work/voucher.png"
[ -s "$work/voucher.png" ]
# Without a display: the voucher and the page-setup dialog (loaded on first use) as pictures, with the
# installed English catalog.
env -i /usr/bin/ordwen-host --store "$work/p.db" --lang ENG --out "$work/pictures" >"$work/host.txt" 2>&1 \
  || { cat "$work/host.txt" >&2; exit 1; }
[ "$(find "$work/pictures" -name '*.png' | wc -l)" -ge 2 ] || { echo "ordwen-host wrote no dialog picture" >&2; exit 1; }
# The server backend (a module of the private folder) loads, then finds no server.
env -i /usr/bin/ordwen-store check "host=$work/no-server dbname=ledger connect_timeout=1" >"$work/pg.txt" 2>&1 || true
if grep -q "cannot be loaded" "$work/pg.txt"; then
  cat "$work/pg.txt" >&2
  exit 1
fi
# The cache is read whole first: grep -q stops reading at its first match, and under pipefail the
# writer's broken pipe would fail the pipe.
grep -q 'libordwen\.so\.1 ' <<<"$(ldconfig -p)" || { echo "libordwen.so.1 is not in the loader's cache" >&2; exit 1; }
# The scan library (loaded on first use): a blank form rendered by the installed host is read back.
env -i /usr/bin/ordwen-host --store "$work/p.db" --form-only --render "$work/form.png" --dpi 300 >/dev/null
env -i /usr/bin/ordwen-host --store "$work/p.db" --layout-from-scan "$work/form.png" --scheme scanned \
  --out "$work/form-overlay.png" >"$work/scan.txt" 2>&1 || { cat "$work/scan.txt" >&2; exit 1; }

echo "== the development package and the debug symbols"
dpkg_locked -i "$(deb libordwen-dev)" "$(deb libordwen1-dbgsym)" "$(deb ordwen-tools-dbgsym)"
dpkg -L "${packages[@]}" | LC_ALL=C sort -u >"$work/owned.txt"
mapfile -t files < <(while read -r f; do [ -f "$f" ] && [ ! -L "$f" ] && echo "$f"; done <"$work/owned.txt")
"$here/tests/package/check-runpath.sh" --none "${files[@]}"
id=$(LC_ALL=C readelf -n /usr/bin/ordwen-host | sed -n 's/.*Build ID: //p')
[ -f "/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] || { echo "no debug symbols for ordwen-host" >&2; exit 1; }
if grep -q '\.debug_info' <<<"$(LC_ALL=C readelf -S /usr/bin/ordwen-host)"; then
  echo "ordwen-host is not stripped" >&2
  exit 1
fi

echo "== a host built against the installed package"
cp -r "$here/tests/package" "$work/host"
cmake -S "$work/host" -B "$work/host-build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/host-build" >/dev/null
env -i "$work/host-build/tinyhost" "$work/tiny.png" | grep '^NoteWidth 23.00 cm, image '
if pkg-config --libs ordwen | grep -q -- '-rpath'; then
  echo "the pkg-config file gives an rpath: $(pkg-config --libs ordwen)" >&2
  exit 1
fi
# shellcheck disable=SC2046
g++ -std=c++20 -fPIC "$work/host/tinyhost.cpp" -o "$work/tinyhost-pc" $(pkg-config --cflags --libs ordwen)
env -i "$work/tinyhost-pc" "$work/tiny2.png" | grep '^NoteWidth 23.00 cm, image '
"$here/tests/package/check-runpath.sh" --none "$work/tinyhost-pc" "$work/host-build/tinyhost"

echo "== removal"
dpkg_locked -P "${packages[@]}"
installed=0
snapshot "$work/after.txt"
# What is there now and was not before, among the packages' files and anything named after Ordwen
# (other programs may install files meanwhile on a shared machine); and nothing of before is gone.
LC_ALL=C comm -13 "$work/before.txt" "$work/after.txt" >"$work/new.txt"
left=$( (LC_ALL=C comm -12 "$work/new.txt" "$work/owned.txt"; grep -i ordwen "$work/new.txt" || true) | sort -u)
if [ -n "$left" ]; then
  echo "the packages left files behind: $left" >&2
  exit 1
fi
gone=$(LC_ALL=C comm -23 "$work/before.txt" "$work/after.txt")
if [ -n "$gone" ]; then
  echo "files of before are gone: $gone" >&2
  exit 1
fi
if grep -q 'libordwen' <<<"$(ldconfig -p)"; then
  echo "the loader's cache still lists the removed libraries" >&2
  exit 1
fi
echo "package check: all passed"
