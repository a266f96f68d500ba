#!/usr/bin/env bash
# The command line of ordwen-script: exit statuses, what goes to standard output and standard error,
# and the options that set up the session.
# usage: cli.sh ORDWEN-SCRIPT
set -u
host=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# run NAME EXPECTED-STATUS ARGS... : runs the host, keeping stdout and stderr in $dir/NAME.{out,err}.
run() {
    local name=$1 expected=$2; shift 2
    "$host" "$@" >"$dir/$name.out" 2>"$dir/$name.err"
    local status=$?
    [ "$status" -eq "$expected" ] || fail "$name: exit status $status, expected $expected ($(head -c 300 "$dir/$name.err"))"
}
# expect NAME STREAM TEXT : the stream (out or err) is exactly TEXT.
expect() {
    local actual; actual=$(cat "$dir/$1.$2")
    [ "$actual" = "$3" ] || fail "$1: standard $2 is [$actual], expected [$3]"
}
# expect_match NAME STREAM PATTERN : the stream matches the extended regular expression.
expect_match() { grep -Eq -- "$3" "$dir/$1.$2" || fail "$1: standard $2 [$(cat "$dir/$1.$2")] does not match [$3]"; }

script() { printf '%s\n' "$2" >"$dir/$1.js"; echo "$dir/$1.js"; }

usage='usage: ordwen-script \[--store FILE\] \[--lang CODE\] \[--props TEXT\] \[--user ID\] \[--console-host\] SCRIPT.js'
ok=$(script ok 'print("ok");')

# Bad usage and unreadable scripts: status 2 and the usage line.
run no-args 2
run unknown-option 2 --frobnicate "$ok"
run user-not-a-number 2 --user seven "$ok"
run store-without-value 2 "$ok" --store
run two-scripts 2 "$ok" "$ok"
run missing-script 2 "$dir/no-such-script.js"
mkdir "$dir/a-folder.js"
run folder-as-script 2 "$dir/a-folder.js"
for name in no-args unknown-option user-not-a-number store-without-value two-scripts missing-script folder-as-script; do
    expect_match "$name" err "$usage"
    [ -s "$dir/$name.out" ] && fail "$name: wrote to standard output"
done
expect_match missing-script err 'no-such-script\.js'
run help 0 --help
expect_match help out "$usage"
# The help explains every option on a line of its own.
for option in '--store <FILE> +the profile store' '--lang <CODE> +the session language' '--props <TEXT> +the whole session' \
    '--user <ID> +the current user id' '--console-host +the host utility' '-h, --help +prints this help'; do
    expect_match help out "^  $option"
done
run help-value 2 --console-host=yes "$ok"
expect_match help-value err '--console-host takes no value'
run props-without-value 2 "$ok" --props
expect_match props-without-value err '--props needs a value'

# print joins its values with one space; a script that ends normally exits 0.
run print 0 "$(script print 'print("a", 1, 2.5, -0.125, true, null, undefined, Nothing, "记账"); print(); print(CreateObject("StdFont").get("Size"));')"
expect print out $'a 1 2.5 -0.125 true null undefined Nothing 记账\n\n9'
expect print err ''
run empty 0 "$(script empty '')"
expect empty out ''

# An uncaught automation error: status 1 and "error <number>: <description>", after what ran before.
run automation-error 1 "$(script automation-error 'print("before"); CreateObject("Ordwen.VoucherPage").get("txtTitle", 0); print("after");')"
expect automation-error out 'before'
expect automation-error err 'error 9: Subscript out of range'
run no-object 1 "$(script no-object 'CreateObject("Ordwen.NoSuchClass");')"
expect_match no-object err '^error 429: '
run rethrown 1 "$(script rethrown 'try { CreateObject("StdFont").put("Size", -1); } catch (e) { print(e.number); throw e; }')"
expect rethrown out '380'
expect_match rethrown err '^error 380: '

# A plain script error: status 1 and its message.
run js-error 1 "$(script js-error 'throw new Error("the ledger is closed");')"
expect_match js-error err 'the ledger is closed'
run js-value 1 "$(script js-value 'throw "just a text";')"
expect_match js-value err 'just a text'
run syntax-error 1 "$(script syntax-error 'var = ;')"
expect_match syntax-error err 'SyntaxError'

# A caught failure is reported through the console's HostUtility as one line on standard error, and
# the command answers False. A store file that is not a store is left as it was.
printf 'not a profile store\n' >"$dir/not-a-store.db"
run report 0 --store "$dir/not-a-store.db" "$(script report 'print(CreateObject("Ordwen.VoucherPage").call("SaveSetting", "月末"));')"
expect report out 'false'
expect_match report err '^ReportError: [0-9]+ .+ \(.+\)$'
[ "$(wc -l <"$dir/report.err")" -eq 1 ] || fail "report: expected one line on standard error, got [$(cat "$dir/report.err")]"
[ "$(cat "$dir/not-a-store.db")" = 'not a profile store' ] || fail "report: the foreign file was changed"

# --console-host keeps the console's answers: a question is cancelled, a message is printed.
run console-host 0 --console-host "$(script console-host 'print("host", 1);')"
expect console-host out 'host 1'

# --store and --user: schemes are kept per user in the store file given.
save=$(script save 'print(CreateObject("Ordwen.VoucherPage").call("SaveSetting", "用户方案"));')
list=$(script list 'var l = CreateObject("Ordwen.VoucherPage").call("LoadSettings"); var n = [];
for (var i = 1; l !== Nothing && i <= l.get("Count"); i++) n.push(l.get("Item", i)); print(n.join(","));')
run save-user-7 0 --store "$dir/users.db" --user 7 "$save"
expect save-user-7 out 'true'
run list-user-8 0 --store "$dir/users.db" --user 8 "$list"
expect list-user-8 out ''
run list-user-7 0 --store="$dir/users.db" --user=7 "$list"
expect list-user-7 out '用户方案'
[ -f "$dir/users.db" ] || fail "--store: no store file at the path given"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "cli ok"
