#!/bin/bash
# Load test of the profile store: N ordwen-script processes save, load and list schemes in one store
# for T seconds; afterwards every acknowledged save must be present and whole, and no save may have
# failed.
#   store_load.sh ORDWEN_SCRIPT [PROCESSES [SECONDS]]
# With ORDWEN_LOAD_STORE set (a server's keyword string, as tests/pgcluster.sh gives it in
# $ORDWEN_TEST_PG), the processes share that store instead of a new file.
set -u
script_tool=$1
processes=${2:-16}
seconds=${3:-60}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
store=${ORDWEN_LOAD_STORE:-$work/profile.db}
fail() { echo "store_load: $*" >&2; exit 1; }

stage() {
    local name=$1 defs=$2 script=$3
    printf '%s\nload("%s/%s");\n' "$defs" "$here" "$script" > "$work/$name.js"
    echo "$work/$name.js"
}

# The store exists before the workers start, so that they meet in the saves.
"$script_tool" --store "$store" "$(stage init "" schemes_init.js)" > /dev/null || fail "creating the store failed"
for w in $(seq 1 "$processes"); do
    file=$(stage "worker$w" "var WORKER = $w, SECONDS = $seconds;" store_load_worker.js)
    "$script_tool" --store "$store" "$file" > "$work/worker$w.out" 2> "$work/worker$w.err" &
    pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
        cat "$work/worker$((i + 1)).err" >&2
        echo "store_load: worker $((i + 1)) failed" >&2
        status=1
    fi
done
pids=()

saves=0 failed=0 loads=0 lists=0 slowest=0
for w in $(seq 1 "$processes"); do
    line=$(grep '^done ' "$work/worker$w.out")
    [ -n "$line" ] || { status=1; continue; }
    set -- $line
    saves=$((saves + $4)) failed=$((failed + $6)) loads=$((loads + $8)) lists=$((lists + ${10}))
    [ "${12}" -gt "$slowest" ] && slowest=${12}
done
echo "store_load: $processes processes, $seconds s: $saves saves acknowledged, $failed failed, $loads loads, $lists lists; slowest save $slowest ms"
if [ "$failed" -gt 0 ]; then
    cat "$work"/worker*.err | sort | uniq -c | sort -rn | head -5 >&2
    fail "$failed saves failed"
fi
[ "$status" -eq 0 ] || fail "a worker failed"

# The last acknowledgement of each name is what the store must hold.
expected=$(cat "$work"/worker*.out | awk '$1 == "ack" { last[$2] = $3 } END { sep = ""; printf "{"; for (n in last) { printf "%s\"%s\": %s", sep, n, last[n]; sep = ", " } printf "}" }')
"$script_tool" --store "$store" "$(stage check "var EXPECTED = $expected;" store_load_check.js)" || fail "check failed"
