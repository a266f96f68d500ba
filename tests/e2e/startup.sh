#!/usr/bin/env bash
# What ordwen-script loads: a script that shows nothing and keeps its schemes in a file loads neither Qt
# Gui, Qt Widgets, the display libraries nor libpq; a script that measures with the screen gets them
# then and goes on; a server location loads libpq.
# usage: startup.sh ORDWEN-SCRIPT
set -u
host=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# run NAME SCRIPT-TEXT [OPTIONS...]: runs the script with the loader's record of every library it loads
# in $dir/NAME.libs; its own output in $dir/NAME.out and $dir/NAME.err.
run() {
    local name=$1 text=$2; shift 2
    printf '%s\n' "$text" >"$dir/$name.js"
    LD_DEBUG=files LD_DEBUG_OUTPUT="$dir/$name.ld" "$host" --store "$dir/$name.db" "$@" "$dir/$name.js" \
        >"$dir/$name.out" 2>"$dir/$name.err"
    local status=$?
    cat "$dir/$name.ld".* 2>/dev/null | grep -o 'file=[^ ]*' | sort -u >"$dir/$name.libs"
    [ "$status" -eq 0 ] || fail "$name: exit status $status ($(head -c 300 "$dir/$name.err"))"
}
loaded() { grep -Eq "file=[^ ]*($2)" "$dir/$1.libs"; }
display_libs='libQt6Gui|libQt6Widgets|libX11|libxcb|libGL|libEGL|libfontconfig|libfreetype'

run empty ''
run page 'var p = CreateObject("Ordwen.VoucherPage");'
run schemes 'var p = CreateObject("Ordwen.VoucherPage");
if (p.call("SaveSetting", "甲") !== true) throw new Error("SaveSetting");
if (p.call("GetSetting", "甲") !== true) throw new Error("GetSetting");
if (p.call("LoadSettings").get("Count") !== 1) throw new Error("LoadSettings");'
for name in empty page schemes; do
    [ -s "$dir/$name.libs" ] || fail "$name: the loader recorded nothing"
    loaded $name 'libQt6Qml' || fail "$name: Qt Qml is not loaded, so the record is not what it seems"
    if loaded $name "$display_libs|libpq|libordwen_dialog|libordwen_hostenv_widgets|libordwen_hostenv_pg"; then
        fail "$name loaded: $(grep -E "$display_libs|libpq|libordwen_dialog|libordwen_hostenv" "$dir/$name.libs" | tr '\n' ' ')"
    fi
done

# Centimetres go through the screen: the GUI application comes then, and the script goes on in it.
run measure 'var p = CreateObject("Ordwen.VoucherPage");
p.put("ScaleMode", 7); p.put("TopMargin", 2); p.put("ScaleMode", 8);
if (p.get("TopMargin") !== 2000) throw new Error("TopMargin " + p.get("TopMargin"));
p.put("ScaleMode", 3); p.put("LeftMargin", 96);
if (p.call("SaveSetting", "乙") !== true) throw new Error("SaveSetting after the measurement");
print("ok");'
[ "$(cat "$dir/measure.out")" = ok ] || fail "measure: printed [$(cat "$dir/measure.out")]"
loaded measure 'libQt6Widgets' || fail "measure: Qt Widgets was not loaded"
loaded measure 'libordwen_dialog' || fail "measure: the dialog library was not loaded"
loaded measure 'libpq' && fail "measure: libpq was loaded for a file store"

# A server location loads the server backend; a server that is not there is the store's error.
printf 'var p = CreateObject("Ordwen.VoucherPage");\nprint(p.call("SaveSetting", "丙"));\n' >"$dir/server.js"
LD_DEBUG=files LD_DEBUG_OUTPUT="$dir/server.ld" "$host" --store "host=$dir/no-server dbname=ledger connect_timeout=2" \
    "$dir/server.js" >"$dir/server.out" 2>"$dir/server.err"
cat "$dir/server.ld".* 2>/dev/null | grep -o 'file=[^ ]*' | sort -u >"$dir/server.libs"
[ "$(cat "$dir/server.out")" = false ] || fail "server: SaveSetting printed [$(cat "$dir/server.out")]"
grep -q '^ReportError: ' "$dir/server.err" || fail "server: no report [$(cat "$dir/server.err")]"
grep -q 'cannot be loaded' "$dir/server.err" && fail "server: the backend did not load [$(cat "$dir/server.err")]"
loaded server 'libpq' || fail "server: libpq was not loaded"
loaded server "$display_libs" && fail "server: display libraries were loaded"

[ "$failures" -eq 0 ] && echo "startup: all checks passed"
exit $((failures > 0))
