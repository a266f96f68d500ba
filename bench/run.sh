#!/usr/bin/env bash
# Builds the benchmarks in Release (in build-bench/ under the repository, or $ORDWEN_BENCH_BUILD_DIR), runs
# them and prints every speed figure with its floor and its target in one table:
#
# - the scheme operations of a running host against the same work on SQLite (bench_schemes, bench_floor);
# - late-bound calls on VoucherPage against Qt's meta-object access (bench_latebound);
# - whole processes, the median of $ORDWEN_BENCH_RUNS runs (default 21) each: a new host that makes one
#   GetSetting or one LoadSettings on stores of 10, 1,000 and 10,000 schemes against a process that reads
#   the same rows with SQLite, the peak memory of those processes, and ordwen-script's start-up against a
#   bare Qt program; each figure is measured in turns with its floor.
#
# - with --pg as the first argument, or with ORDWEN_BENCH_PG set to the keyword string of a PostgreSQL
#   server, also the scheme operations on a server against the same work written directly on libpq on the
#   server backend's tables (bench_schemes and bench_floor_pg in the same run). --pg starts a throwaway
#   cluster (tests/pgcluster.sh) for them and stops it afterwards; ORDWEN_BENCH_PG uses that server, where
#   each size gets a database of its own.
#
# Other arguments are passed to the Google Benchmark programs (for instance --benchmark_filter=GetSetting
# or --benchmark_min_time=2). Stores and scripts are created under $ORDWEN_BENCH_DIR, else the temporary
# folder, and removed at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORDWEN_BENCH_BUILD_DIR:-$here/build-bench}
runs=${ORDWEN_BENCH_RUNS:-21}
jobs=${ORDWEN_BENCH_JOBS:-$(nproc)}
(( jobs > 8 )) && jobs=8
pg_server=${ORDWEN_BENCH_PG:-}
pg_cluster=0
if [[ ${1:-} == --pg ]]; then
  pg_cluster=1
  shift
fi
# The SQLite runs below must not see the server.
unset ORDWEN_BENCH_PG

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DORDWEN_BUILD_BENCH=ON -DORDWEN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target bench_schemes bench_floor bench_report bench_latebound \
  bench_process bench_coldhost bench_coldfloor bench_bareqt bench_floor_pg ordwen-script

bin=$build/bin
results=$build/bench-results
mkdir -p "$results"
work=$(mktemp -d "${ORDWEN_BENCH_DIR:-${TMPDIR:-/tmp}}/ordwen-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Nothing a benchmark does may reach the user's own files.
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config ORDWEN_PROFILE_STORE=$work/default.db
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

common=(--benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_out_format=json)

echo "== floor (SQLite directly)"
"$bin/bench_floor" "${common[@]}" --benchmark_out="$results/floor.json" "$@"
echo "== scheme operations (VoucherPage through the profile store)"
"$bin/bench_schemes" "${common[@]}" --benchmark_out="$results/schemes.json" "$@"
echo "== late-bound calls (VoucherPage through IDispatch, and Qt's meta-object access)"
# Five repetitions in random order, so that a change of the machine's load hits both sides alike.
"$bin/bench_latebound" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.2 --benchmark_report_aggregates_only=true --benchmark_out_format=json \
  --benchmark_out="$results/latebound.json" "$@"

echo "== whole processes (median of $runs runs each)"
processes=$results/processes.jsonl
: >"$processes"
measure() { "$bin/bench_process" "$1" "$runs" "${@:2}" | tee -a "$processes"; }
scheme_name() { printf '凭证方案%05d' "$1"; } # as bench/schemedata.h names scheme number $1

for n in 0 10 1000 10000; do
  "$bin/bench_coldhost" populate "$work/store-$n.db" "$n"
done
# The file as a new process finds it: the main file and whatever of its journal is left.
bytes=$(cat "$work/store-10000.db"* | wc -c)
echo "{\"name\": \"file.10000\", \"bytes\": $bytes}" | tee -a "$processes"
for n in 10 1000 10000; do
  name=$(scheme_name $((n / 2 + 1)))
  # Each figure and its floor in turns, so that a change of the machine's load reaches both alike.
  measure "cold.get.$n" "$bin/bench_coldhost" get "$work/store-$n.db" "$name" \
    --and "floor.get.$n" "$bin/bench_coldfloor" get "$work/store-$n.db" "$name"
  measure "cold.load.$n" "$bin/bench_coldhost" load "$work/store-$n.db" "$n" \
    --and "floor.load.$n" "$bin/bench_coldfloor" load "$work/store-$n.db" "$n"
done
measure cold.load.0 "$bin/bench_coldhost" load "$work/store-0.db" 0

: >"$work/empty.js"
echo 'CreateObject("Ordwen.VoucherPage");' >"$work/page.js"
measure startup.bare "$bin/bench_bareqt" \
  --and startup.empty "$bin/ordwen-script" --store "$work/console.db" "$work/empty.js" \
  --and startup.page "$bin/ordwen-script" --store "$work/console.db" "$work/page.js"

echo
echo "== layout from a scan"; cmake --build "$build" -j "$jobs" --target bench_scan && "$bin/bench_scan" --json "$results/scan.json"
echo "Medians on $(nproc) cores, $(date -u +%Y-%m-%d). Warm operations: median of three benchmark runs;"
echo "late-bound calls: median of five; processes: median of $runs runs."
echo
"$bin/bench_report" "$results/schemes.json" "$results/floor.json" "$results/latebound.json" "$processes"
echo && "$here/bench/batch.sh" "$build" # batches of vouchers into one PDF, with their floor
# The host's preview on 10,000 vouchers, on Xvfb where it is installed (else offscreen).
cmake --build "$build" -j "$jobs" --target bench_preview >/dev/null && echo && if command -v xvfb-run >/dev/null; then xvfb-run -a -s '-screen 0 1280x1024x24' env QT_QPA_PLATFORM=xcb "$bin/bench_preview"; else "$bin/bench_preview"; fi

# The server: the floor and the component against the same server, one after the other.
pg_run() {
  local server=$1
  shift
  echo
  echo "== server floor (libpq directly on the server backend's tables)"
  ORDWEN_BENCH_PG=$server "$bin/bench_floor_pg" "${common[@]}" --benchmark_out="$results/floor-pg.json" "$@"
  echo "== scheme operations on the server (VoucherPage through the profile store)"
  ORDWEN_BENCH_PG=$server "$bin/bench_schemes" "${common[@]}" --benchmark_out="$results/schemes-pg.json" \
    --benchmark_filter='^(SaveSetting|GetSetting|DeleteSetting|LoadSettings)/' "$@"
  echo
  "$bin/bench_report" --server "$results/schemes-pg.json" "$results/floor-pg.json"
}
if (( pg_cluster )); then
  export bin results
  export -f pg_run
  common_text="${common[*]}"
  export common_text
  "$here/tests/pgcluster.sh" bash -c 'common=($common_text); pg_run "$ORDWEN_TEST_PG" "$@"' pg_run "$@"
elif [[ -n $pg_server ]]; then
  pg_run "$pg_server" "$@"
fi
