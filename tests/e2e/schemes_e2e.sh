#!/bin/bash
# Several ordwen-script processes on one profile store file.
#   schemes_e2e.sh ORDWEN_SCRIPT two|concurrent|create|killed
set -u
script_tool=$1
mode=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
store=$work/profile.db
# Run through tests/pgcluster.sh, the processes share a database of a throwaway server instead.
fresh_store() {
    if [ -n "${ORDWEN_TEST_PG:-}" ]; then
        db=e2e_$$_$((++fresh_count))
        psql -q "$ORDWEN_TEST_PG" -c "CREATE DATABASE $db" >/dev/null || fail "cannot create database $db"
        store="$ORDWEN_TEST_PG dbname=$db"
    else
        rm -f "$store" "$store"-wal "$store"-shm
    fi
}
fresh_count=0

# A stage is a small script in the work folder that defines the stage's variables and loads the stage
# script from here.
stage() {
    local name=$1 defs=$2 script=$3
    printf '%s\nload("%s/%s");\n' "$defs" "$here" "$script" > "$work/$name.js"
    echo "$work/$name.js"
}
run() { "$script_tool" --store "$store" "$(stage "$@")"; }

fail() { echo "schemes_e2e: $*" >&2; exit 1; }
fresh_store

case $mode in
two)
    for stage in 1 2 3; do
        run "stage$stage" "var STAGE = $stage;" schemes_twoprocesses.js || fail "stage $stage failed"
    done
    ;;
concurrent|create)
    if [ "$mode" = concurrent ]; then
        workers=4 count=8 rounds=4
        # The store file exists before the workers start, so that they meet in the saves.
        run init "" schemes_init.js || fail "creating the store failed"
    else
        # No store file yet: the workers meet in its creation.
        workers=8 count=2 rounds=1
    fi
    for w in $(seq 1 $workers); do
        file=$(stage "worker$w" "var WORKER = $w, COUNT = $count, ROUNDS = $rounds;" schemes_worker.js)
        "$script_tool" --store "$store" "$file" > "$work/worker$w.out" 2> "$work/worker$w.err" &
        pids+=($!)
    done
    for i in "${!pids[@]}"; do
        wait "${pids[$i]}" || { cat "$work/worker$((i + 1)).err" >&2; fail "worker $((i + 1)) failed"; }
    done
    run check "var WORKERS = $workers, COUNT = $count, ROUNDS = $rounds;" schemes_workercheck.js || fail "check failed"
    ;;
killed)
    # Kill the saving process at several moments; after each kill the store must hold only whole
    # schemes, none older than its last confirmed save.
    for delay in 0.05 0.3 0.11 0.5 0.17 0.8 0.23 0.37 0.03 0.61; do
        fresh_store
        file=$(stage saver "" schemes_killed.js)
        "$script_tool" --store "$store" "$file" > "$work/saver.out" 2> "$work/saver.err" &
        pid=$!
        pids+=($pid)
        # Wait for the first confirmed save, so that the kill lands in the middle of the loop.
        for _ in $(seq 1 400); do
            grep -q '^saved' "$work/saver.out" 2>/dev/null && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
        sleep "$delay"
        kill -0 "$pid" 2>/dev/null || { cat "$work/saver.err" >&2; fail "the saving process ended by itself"; }
        kill -KILL "$pid"
        wait "$pid" 2>/dev/null
        top=0
        last='{'
        for i in 0 1 2 3 4; do
            m=$(grep "^saved k$i " "$work/saver.out" | tail -n 1 | cut -d' ' -f3)
            m=${m:-0}
            last="$last \"k$i\": $m,"
            [ "$m" -gt "$top" ] && top=$m
        done
        last="${last%,} }"
        [ "$top" -gt 0 ] || fail "no save confirmed before the kill"
        run killcheck "var LAST = $last, TOP = $top;" schemes_killcheck.js \
            || fail "check after a kill $delay s into the saves ($top confirmed) failed"
    done
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
