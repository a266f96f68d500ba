#!/usr/bin/env bash
# The command line of ordwen-store (no server needed): each command's --help explains its options and
# arguments, options take the --name=VALUE form too, and an unknown option is bad usage (exit 2) with
# the command's usage on standard error.
# usage: store_cli.sh ORDWEN-STORE
set -u
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for case in "init:--map <ROLE=USERID> +makes ROLE" "copy:--user <USERID> +copies only" "copy:FROM +the store to copy from" \
  "check:URI +the store" "check:-h, --help +prints this help"; do
  command=${case%%:*}
  want=${case#*:}
  out=$("$tool" "$command" --help) || fail "$command --help: exit $?"
  echo "$out" | head -1 | grep -q "^usage: ordwen-store $command" || fail "$command --help: no usage line: $out"
  echo "$out" | grep -Eq -- "^  $want" || fail "$command --help does not explain [${want%% *}]: $out"
done

"$tool" copy --bogus "$dir/a.db" "$dir/b.db" >"$dir/out" 2>"$dir/err"
status=$?
[ "$status" = 2 ] || fail "an unknown option: exit status $status, expected 2"
grep -q 'unknown option --bogus' "$dir/err" || fail "an unknown option: $(cat "$dir/err")"
grep -q '^usage: ordwen-store copy' "$dir/err" || fail "an unknown option: no usage on standard error"
[ ! -e "$dir/b.db" ] || fail "an unknown option still copied"

# --user=ID is --user ID: a missing FROM file is the copy's own error (1), not bad usage.
"$tool" copy "$dir/missing.db" "$dir/b.db" --user=8 >"$dir/out" 2>"$dir/err"
status=$?
[ "$status" = 1 ] || fail "copy with --user=8: exit status $status, expected 1 ($(cat "$dir/err"))"
"$tool" copy "$dir/missing.db" "$dir/b.db" --user=eight >"$dir/out" 2>"$dir/err"
status=$?
[ "$status" = 2 ] && grep -q -- '--user needs an integer user id' "$dir/err" || fail "copy with --user=eight: $status $(cat "$dir/err")"

[ "$failures" = 0 ] || exit 1
echo "ordwen-store command line: all checks passed"
