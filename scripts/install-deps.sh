#!/usr/bin/env bash
# Installs the Debian packages that building and testing need (clang and its sanitizer and fuzzer
# runtimes for fuzz/run.sh; help2man for the manual pages, lintian and file for the Debian packages of
# scripts/package-check.sh). Safe to run again.
set -euo pipefail
pkgs=(
  cmake ninja-build g++ pkg-config dpkg-dev
  qt6-base-dev qt6-declarative-dev qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools libgl-dev
  qt6-translations-l10n
  libsqlite3-dev sqlite3
  libpq-dev postgresql
  libgtest-dev libgmock-dev libbenchmark-dev
  wine64-tools libwine-dev
  fonts-wqy-microhei fonts-dejavu-core
  cups printer-driver-cups-pdf ghostscript libcups2-dev poppler-utils python3
  xvfb xdotool at-spi2-core python3-pyatspi dbus
  clang libclang-rt-dev
  lintian help2man file
  libopencv-dev qt6-image-formats-plugins
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -q "${missing[@]}"
