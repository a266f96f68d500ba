#!/usr/bin/env bash
# Builds the store benchmarks in Release (in build-bench/ under the repository, or $ORDWEN_BENCH_BUILD_DIR),
# runs the component's scheme operations and the SQLite floor, and prints the comparison table.
# Arguments are passed to both benchmark programs (for instance --benchmark_filter=GetSetting or
# --benchmark_min_time=2). Stores are created under $ORDWEN_BENCH_DIR, else the temporary folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORDWEN_BENCH_BUILD_DIR:-$here/build-bench}
jobs=$(nproc)
(( jobs > 8 )) && jobs=8

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DORDWEN_BUILD_BENCH=ON -DORDWEN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target bench_schemes bench_floor bench_report

results=$build/bench-results
mkdir -p "$results"
common=(--benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_out_format=json)

echo "== floor (SQLite directly)"
"$build/bin/bench_floor" "${common[@]}" --benchmark_out="$results/floor.json" "$@"
echo "== scheme operations (VoucherPage through the profile store)"
"$build/bin/bench_schemes" "${common[@]}" --benchmark_out="$results/schemes.json" "$@"

echo
echo "Median of three runs, wall-clock time per operation; targets: at most 3 times the floor at 1,000"
echo "schemes, and at 10,000 schemes at most 2 times the cost at 10 (LoadSettings excepted)."
echo
"$build/bin/bench_report" "$results/schemes.json" "$results/floor.json"
