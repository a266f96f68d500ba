#!/usr/bin/env bash
# The page-setup dialog on a real X server, driven with real key events: Esc cancels, Enter confirms
# and saves, F1 opens help. Starts its own Xvfb on a free display and stops it at the end.
# usage: xdialog.sh ORDWEN-SCRIPT SCRIPT.js
set -uo pipefail
script_tool=$1
js=$2
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed"

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

display=
for n in $(seq 91 160); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
        display=":$n"
        break
    fi
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
done
[ -n "$display" ] || skip "no X server could be started"
export DISPLAY=$display QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

title='凭证页面设置'
# Starts the script, waits for the dialog, runs the given keys on it; leaves the output in $work/$1.out.
drive() {
    local name=$1
    shift
    "$script_tool" --console-host --lang CHS --store "$work/profile.db" "$js" >"$work/$name.out" 2>"$work/$name.err" &
    local pid=$!
    local win
    win=$(timeout 30 xdotool search --sync --onlyvisible --name "$title" | head -n1)
    [ -n "$win" ] || { kill "$pid"; fail "$name: the dialog did not appear"; }
    sleep 0.5
    "$@" "$win"
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        fail "$name: the dialog did not close"
    fi
    wait "$pid" || fail "$name: the script failed: $(cat "$work/$name.err")"
}
keys() {
    local win=${*: -1}
    xdotool windowfocus --sync "$win" 2>/dev/null
    for k in "${@:1:$#-1}"; do xdotool key --clearmodifiers "$k"; done
}
escape() { keys Escape "$1"; }
enter() { keys Return "$1"; }
help_then_escape() {
    local win=$1
    keys F1 "$win"
    local count=0
    for _ in $(seq 50); do
        count=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | wc -l)
        [ "$count" -ge 2 ] && break
        sleep 0.1
    done
    [ "$count" -ge 2 ] || fail "F1: no help window opened"
    keys Escape "$win"
}

drive esc escape
grep -qx 'result false schemes ' "$work/esc.out" || fail "Esc: expected a cancelled dialog, got [$(cat "$work/esc.out")]"
drive enter enter
grep -qx 'result true schemes 缺省设置' "$work/enter.out" || fail "Enter: expected a confirmed and saved dialog, got [$(cat "$work/enter.out")]"
drive help help_then_escape
grep -q '^result false' "$work/help.out" || fail "F1 then Esc: expected a cancelled dialog, got [$(cat "$work/help.out")]"
echo "PASS"
