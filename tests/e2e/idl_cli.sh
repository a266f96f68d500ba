#!/usr/bin/env bash
# The command line of ordwen-idl: the description goes to standard output or to the one file named;
# --help gives the usage, and an unknown option or a second file is bad usage (exit 2) that writes
# nothing.
# usage: idl_cli.sh ORDWEN-IDL
set -u
idl=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$idl" >stdout.idl 2>err || fail "no arguments: exit $?: $(cat err)"
grep -q 'interface _VoucherPage' stdout.idl || fail "no arguments: no interface description on standard output"
"$idl" out.idl || fail "one file: exit $?"
cmp -s out.idl stdout.idl || fail "the file differs from standard output"

"$idl" --help >help 2>err || fail "--help: exit $?"
grep -q '^usage: ordwen-idl \[FILE\]' help || fail "--help: no usage line: $(cat help)"
grep -Eq '^  FILE +the file to write' help || fail "--help does not explain FILE: $(cat help)"
for args in "--help=x" "--frobnicate" "-x" "a.idl b.idl"; do
  # shellcheck disable=SC2086
  "$idl" $args >out 2>err
  status=$?
  [ "$status" = 2 ] || fail "[$args]: exit status $status, expected 2"
  grep -q '^usage: ordwen-idl' err || fail "[$args]: no usage line on standard error: $(cat err)"
  [ ! -s out ] || fail "[$args]: wrote to standard output"
done
leftover=$(ls | grep -v -x -e stdout.idl -e out.idl -e help -e out -e err)
[ -z "$leftover" ] || fail "bad usage left files behind: $leftover"

[ "$failures" = 0 ] || exit 1
echo "ordwen-idl command line: all checks passed"
