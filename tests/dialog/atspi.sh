#!/usr/bin/env bash
# The open page-setup dialog read through AT-SPI on a private D-Bus session and a private Xvfb: every
# control with its role and its accessible name in the session language; then two options chosen
# through their AT-SPI actions must be in the dialog's working copy.
# usage: atspi.sh DIALOG_SNAPSHOT LANG TITLE
set -uo pipefail
snapshot=$1
lang=$2
title=$3
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $*"; exit 77; }
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
for n in $(seq 161 230); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; kill -0 "$xvfb_pid" 2>/dev/null || break; sleep 0.1; done
    if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then export DISPLAY=":$n"; break; fi
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
done
[ -n "${DISPLAY:-}" ] || skip "no X server could be started"

export SNAPSHOT=$snapshot LANGCODE=$lang TITLE=$title WORK=$work HERE=$here
dbus-run-session -- bash -c '
    set -u
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    launcher=$!
    sleep 1
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
        "$SNAPSHOT" --lang "$LANGCODE" --inventory "$WORK/inventory.txt" >"$WORK/dialog.log" 2>&1 &
    dialog=$!
    for _ in $(seq 100); do [ -s "$WORK/inventory.txt" ] && break; sleep 0.1; done
    /usr/bin/python3 "$HERE/atspi_check.py" "$WORK/inventory.txt" "$TITLE" "$LANGCODE"
    status=$?
    touch "$WORK/inventory.txt.done"
    wait "$dialog"
    kill "$launcher" 2>/dev/null
    exit $status
'
status=$?
[ $status -eq 0 ] || exit $status
# "Do not print" foreign currencies is PrintCy 1; centimetres are scale mode 7, the sample's 15 mm top
# margin then reads 1.5.
for expected in PrintCy=1 ScaleMode=7 TopMargin=1.5; do
    grep -qx "$expected" "$work/inventory.txt.values" 2>/dev/null || {
        echo "FAIL: the options chosen through AT-SPI are not in the working copy: $expected expected, got:"
        cat "$work/inventory.txt.values" 2>/dev/null
        exit 1
    }
done
echo "PASS: the options chosen through AT-SPI are written ($(tr '\n' ' ' <"$work/inventory.txt.values"))"
