#!/usr/bin/env bash
# Pictures of the page-setup dialog in Simplified Chinese and in English, taken on a private Xvfb
# server, into docs/: dialog-CHS.png and dialog-ENG.png (the first tab), dialog-<LANG>-<tab>.png for
# the other tabs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORDWEN_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
if [ ! -x "$build/bin/dialog_snapshot" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --target dialog_snapshot -j"${ORDWEN_JOBS:-4}"
fi

xvfb_pid=
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null' EXIT
for n in $(seq 91 160); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    if [ -e "/tmp/.X11-unix/X$n" ]; then export DISPLAY=":$n"; break; fi
    xvfb_pid=
done
[ -n "${DISPLAY:-}" ] || { echo "no X server could be started" >&2; exit 1; }
export QT_QPA_PLATFORM=xcb

for lang in CHS ENG; do
    "$build/bin/dialog_snapshot" --lang "$lang" "$root/docs/dialog-$lang.png"
    for tab in 1 2 3 4 5; do
        "$build/bin/dialog_snapshot" --lang "$lang" --tab "$tab" "$root/docs/dialog-$lang-$tab.png" >/dev/null
    done
done
echo "pictures in $root/docs/"
