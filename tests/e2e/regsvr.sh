#!/usr/bin/env bash
# Registration through the exports of the built component library, in a registry file of its own.
# usage: regsvr.sh ORDWEN-REGSVR COMPONENT-LIBRARY OTHER-LIBRARY
# OTHER-LIBRARY is a shared library without the registration exports.
set -u
regsvr=$1 library=$2 other=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export ORDWEN_REGISTRY="$dir/registry.ini"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

clsid_key() { sed -n 's/^Ordwen\.VoucherPage\\CLSID={\(.*\)}$/\1/p' "$ORDWEN_REGISTRY"; }
has() { grep -Fqx -- "$1" "$ORDWEN_REGISTRY" || fail "registry lacks the line [$1]"; }
lacks() { ! grep -Fq -- "$1" "$ORDWEN_REGISTRY" || fail "registry still has [$1]"; }

# Another class registered before: registering and unregistering ours must leave it alone.
cat >"$ORDWEN_REGISTRY" <<'INI'
[CLSID]
%7B11111111-2222-3333-4444-555555555555%7D\Name=Other
%7B11111111-2222-3333-4444-555555555555%7D\ProgID=Other.Thing

[ProgID]
Other.Thing\CLSID={11111111-2222-3333-4444-555555555555}
INI

out=$("$regsvr" "$library" 2>&1); status=$?
[ $status -eq 0 ] || fail "register: exit status $status ($out)"
[[ $out == *succeeded* ]] || fail "register: no success message ($out)"

clsid=$(clsid_key)
[ -n "$clsid" ] || fail "the ProgID Ordwen.VoucherPage is not registered"
iids=(D99E0020-7C9F-4965-BA7C-4E5C63C05045 B5234172-E38E-45B5-9436-94FEE6C5C7E8 8CA80D14-49D0-47A0-82BB-50045CA2E5BA)
has "%7B$clsid%7D\\Name=VoucherPage"
has "%7B$clsid%7D\\ProgID=Ordwen.VoucherPage"
has "%7B$clsid%7D\\InprocServer=$(realpath -s "$library")"
has "%7B$clsid%7D\\Interface={${iids[0]}}"
for iid in "${iids[@]}"; do
    has "%7B$iid%7D\\Name=_VoucherPage"
    has "%7B$iid%7D\\Version=1.2"
done
typelib=$(sed -n "s/^%7B$clsid%7D\\\\TypeLib={\(.*\)}$/\1/p" "$ORDWEN_REGISTRY")
[ -n "$typelib" ] || fail "the class names no type library"
has "%7B$typelib%7D\\Name=Ordwen"
has "%7B$typelib%7D\\Version=1.2"
has "%7B$typelib%7D\\Locale=1033"
has "%7B$typelib%7D\\Path=$(realpath -s "$library")"
has "Other.Thing\\CLSID={11111111-2222-3333-4444-555555555555}"

# Registering again changes nothing.
cp "$ORDWEN_REGISTRY" "$dir/first.ini"
"$regsvr" /s "$library" >"$dir/again.out" 2>&1 || fail "register again: failed"
[ -s "$dir/again.out" ] && fail "silent register wrote [$(cat "$dir/again.out")]"
cmp -s "$ORDWEN_REGISTRY" "$dir/first.ini" || fail "registering twice changed the registry"

# Unregistering removes the class, ProgID, interfaces and type library, and nothing else.
out=$("$regsvr" -u "$library" 2>&1); status=$?
[ $status -eq 0 ] || fail "unregister: exit status $status ($out)"
[[ $out == *succeeded* ]] || fail "unregister: no success message ($out)"
lacks "Ordwen.VoucherPage"
lacks "$clsid"
lacks "$typelib"
for iid in "${iids[@]}"; do lacks "$iid"; done
has "Other.Thing\\CLSID={11111111-2222-3333-4444-555555555555}"
has "%7B11111111-2222-3333-4444-555555555555%7D\\Name=Other"
"$regsvr" --unregister --silent "$library" >"$dir/unreg.out" 2>&1 || fail "unregister of an unregistered library failed"
[ -s "$dir/unreg.out" ] && fail "silent unregister wrote [$(cat "$dir/unreg.out")]"

# Failures: a library without the exports, a file that is no library; bad usage.
"$regsvr" "$other" >"$dir/other.out" 2>&1; status=$?
[ $status -eq 1 ] || fail "library without exports: exit status $status"
grep -q DllRegisterServer "$dir/other.out" || fail "library without exports: message [$(cat "$dir/other.out")]"
printf 'not a library\n' >"$dir/fake.so"
"$regsvr" "$dir/fake.so" >"$dir/fake.out" 2>&1; status=$?
[ $status -eq 1 ] || fail "not a library: exit status $status"
[ -s "$dir/fake.out" ] || fail "not a library: no message"
"$regsvr" /s "$dir/fake.so" >"$dir/fake-silent.out" 2>&1; status=$?
[ $status -eq 1 ] || fail "not a library, silent: exit status $status"
[ -s "$dir/fake-silent.out" ] && fail "not a library, silent: wrote [$(cat "$dir/fake-silent.out")]"
for args in "" "/x $library" "$library $library" "-u"; do
    # shellcheck disable=SC2086
    "$regsvr" $args >/dev/null 2>"$dir/usage.err"; status=$?
    [ $status -eq 2 ] || fail "usage [$args]: exit status $status"
    grep -q '^usage: ordwen-regsvr' "$dir/usage.err" || fail "usage [$args]: no usage line"
done

# A registry that others can change, or that is no registry, is refused and left as it was.
refused() { # description, then the command that spoils the registry
    local what=$1
    shift
    printf '[ProgID]\nOther.Thing\\CLSID={11111111-2222-3333-4444-555555555555}\n' >"$ORDWEN_REGISTRY"
    chmod 600 "$ORDWEN_REGISTRY"
    "$@"
    cp -p "$ORDWEN_REGISTRY" "$dir/before.ini"
    "$regsvr" "$library" >"$dir/refused.out" 2>&1; status=$?
    [ $status -eq 1 ] || fail "$what: exit status $status"
    grep -q "refused" "$dir/refused.out" || fail "$what: message [$(cat "$dir/refused.out")]"
    cmp -s "$ORDWEN_REGISTRY" "$dir/before.ini" || fail "$what: the registry was rewritten"
    [ "$(stat -c %a "$ORDWEN_REGISTRY")" = "$(stat -c %a "$dir/before.ini")" ] || fail "$what: mode changed"
    chmod 700 "$dir"
}
refused "world-writable file" chmod 606 "$ORDWEN_REGISTRY"
refused "group-writable folder" chmod 770 "$dir"
refused "garbage file" sh -c 'head -c 64 /dev/urandom >"$ORDWEN_REGISTRY"; printf "\0" >>"$ORDWEN_REGISTRY"'

# A new registry is private whatever the umask.
rm -f "$ORDWEN_REGISTRY"
(umask 000 && "$regsvr" /s "$library") || fail "register under umask 000 failed"
[ "$(stat -c %a "$ORDWEN_REGISTRY")" = 600 ] || fail "new registry file has mode $(stat -c %a "$ORDWEN_REGISTRY")"
rm -rf "$dir/private"
(export ORDWEN_REGISTRY="$dir/private/registry.ini" && umask 000 && "$regsvr" /s "$library") \
    || fail "register into a new folder failed"
[ "$(stat -c %a "$dir/private")" = 700 ] || fail "new registry folder has mode $(stat -c %a "$dir/private")"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "regsvr ok"
