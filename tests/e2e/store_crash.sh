#!/bin/bash
# Crash test of the profile store: a child saves and deletes schemes and acknowledges each operation
# after it returned; the parent kills it with SIGKILL at a random moment, then checks in a new process
# that the store is whole (SQLite checks every page at its first whole-section load) and holds every
# acknowledged operation and no scheme that mixes two saves. Repeated KILLS times on one store.
#   store_crash.sh ORDWEN_SCRIPT KILLS            every check must pass
#   store_crash.sh ORDWEN_SCRIPT KILLS sabotage   the child's saves are not atomic on purpose; passes
#                                                 only when a check catches that
set -u
script_tool=$1
kills=${2:-20}
mode=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
store=$work/profile.db
fail() { echo "store_crash: $*" >&2; exit 1; }
sabotage=false
[ "$mode" = sabotage ] && sabotage=true

stage() {
    local name=$1 defs=$2 script=$3
    printf '%s\nload("%s/%s");\n' "$defs" "$here" "$script" > "$work/$name.js"
    echo "$work/$name.js"
}

caught=0
for round in $(seq 1 "$kills"); do
    # Each child starts over from operation 0 on a new store.
    rm -f "$store" "$store"-wal "$store"-shm
    "$script_tool" --store "$store" "$(stage child "var SABOTAGE = $sabotage;" store_crash_worker.js)" \
        > "$work/child.out" 2> "$work/child.err" &
    pid=$!
    # Wait for some operations to be acknowledged, then kill at a random moment.
    for _ in $(seq 1 200); do
        [ "$(grep -c '^ack' "$work/child.out" 2>/dev/null)" -ge 3 ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.02
    done
    sleep "0.$(printf '%03d' $((RANDOM % 400)))"
    kill -0 "$pid" 2>/dev/null || { cat "$work/child.err" >&2; fail "round $round: the child ended by itself"; }
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    pid=
    # A line the kill cut short is no acknowledgement.
    [ -n "$(tail -c 1 "$work/child.out")" ] && sed -i '$d' "$work/child.out"
    last=$(grep '^ack' "$work/child.out" | tail -n 1 | cut -d' ' -f2)
    last=${last:--1}
    if ! "$script_tool" --store "$store" "$(stage check "var LAST = $last;" store_crash_check.js)" \
        > "$work/check.out" 2> "$work/check.err"; then
        if $sabotage; then
            caught=$((caught + 1))
            continue
        fi
        cat "$work/check.err" >&2
        fail "round $round: the check after operation $last failed"
    fi
done
if $sabotage; then
    [ "$caught" -gt 0 ] || fail "the non-atomic saves went unnoticed in $kills kills"
    echo "store_crash: the non-atomic save was caught in $caught of $kills kills"
else
    echo "store_crash: $kills kills, every acknowledged operation held, every scheme whole"
fi
