#!/usr/bin/env bash
# A store on a server when the server module cannot be loaded: ordwen-script and ordwen-host end with
# an error that names the module and the loader's reason, and status 1, never with an abort.
# usage: server_module.sh ORDWEN-SCRIPT ORDWEN-HOST LIBDIR
set -u
script=$1 host=$2 libdir=$(cd "$3" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The programs take our libraries from a folder of links to the build's, where the module is broken:
# the loader looks for a module beside the platform library first.
mkdir "$dir/lib"
for f in "$libdir"/*.so*; do
  case $(basename "$f") in libordwen_hostenv_pg.so*) ;; *) ln -s "$f" "$dir/lib/" ;; esac
done
printf 'print("ran");\n' >"$dir/ok.js"
printf 'print(CreateObject("Ordwen.VoucherPage").call("GetSetting", "s1"));\n' >"$dir/load.js"

# module: how the module is broken | the loader's reason as it is reported
modules=(
  "empty|file too short"
  "lacks-entry|ordwen_hostenv_server_backend is missing"
)
for m in "${modules[@]}"; do
  kind=${m%%|*} reason=${m#*|}
  rm -f "$dir/lib/libordwen_hostenv_pg.so"
  case $kind in
    empty) : >"$dir/lib/libordwen_hostenv_pg.so" ;;
    lacks-entry) ln -s "$libdir/libordwen_platform.so" "$dir/lib/libordwen_hostenv_pg.so" ;;
  esac
  # case: name | expected status | expected line on standard error | program and arguments
  cases=(
    "script-keywords|1|^ordwen-script: error 440: .*libordwen_hostenv_pg\.so.*$reason|$script --lang ENG --store dbname=ledger $dir/ok.js"
    "host-keywords|1|^ordwen-host: error 440: .*libordwen_hostenv_pg\.so.*$reason|$host --lang ENG --store dbname=ledger --render $dir/out.png"
    "host-uri|1|^ReportError: 440 .*libordwen_hostenv_pg\.so.*$reason|$host --lang ENG --store postgresql:///ledger --render $dir/out.png"
    "script-uri|0|^ReportError: 440 .*libordwen_hostenv_pg\.so.*$reason|$script --lang ENG --store postgresql:///ledger $dir/load.js"
  )
  for c in "${cases[@]}"; do
    IFS='|' read -r name expected pattern command <<<"$c"
    name="$kind/$name"
    read -r -a argv <<<"$command"
    LD_LIBRARY_PATH="$dir/lib" "${argv[@]}" >"$dir/out" 2>"$dir/err"
    status=$?
    [ "$status" -eq "$expected" ] || fail "$name: exit status $status, expected $expected ($(head -c 400 "$dir/err"))"
    grep -Eq -- "$pattern" "$dir/err" || fail "$name: standard error [$(cat "$dir/err")] does not match [$pattern]"
    grep -q 'terminate called' "$dir/err" && fail "$name: an uncaught error"
  done
done
[ "$failures" -eq 0 ] || exit 1
echo "all server-module cases passed"
