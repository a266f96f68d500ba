#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan and UBSan, in build-fuzz/ or $ORDWEN_FUZZ_BUILD_DIR) and runs
# each named target, or all of them, for DURATION (seconds, or with a suffix s, m or h).
#
#   fuzz/run.sh DURATION [TARGET...]
#
# Targets run side by side, at most $ORDWEN_FUZZ_PARALLEL at once (default 4); $ORDWEN_JOBS limits the
# build's parallelism (default: all cores). The seed corpus fuzz/<target>/corpus/ is only read; what a
# run adds goes to <build>/fuzz-work/<target>/corpus/, findings to <build>/fuzz-work/<target>/artifacts/,
# the log to <build>/fuzz-work/<target>.log. Ends with one line of figures per target and fails when a
# target found something. With ORDWEN_FUZZ_KEEP_GOING=1 a target runs on after a finding (libFuzzer's
# fork mode), so that one known fault does not end the run; every finding is still kept.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORDWEN_FUZZ_BUILD_DIR:-$here/build-fuzz}
jobs=${ORDWEN_JOBS:-$(nproc)}
parallel=${ORDWEN_FUZZ_PARALLEL:-4}
all_targets=(filter sessionprops variant storefile storeedit storelookup voucher)

usage() {
  echo "usage: fuzz/run.sh DURATION [TARGET...]   (targets: ${all_targets[*]})" >&2
  exit 2
}
[ $# -ge 1 ] || usage
case "$1" in
  *h) seconds=$(( ${1%h} * 3600 )) ;;
  *m) seconds=$(( ${1%m} * 60 )) ;;
  *s) seconds=${1%s} ;;
  *) seconds=$1 ;;
esac
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || usage
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
  [ -d "$here/fuzz/$t/corpus" ] || { echo "no fuzz target '$t'" >&2; usage; }
done

# What each target feeds on at most: deep nesting and long LIKE patterns are bounded by the length.
declare -A max_len=([filter]=1024 [sessionprops]=512 [variant]=128 [storefile]=65536 [storeedit]=2048
  [storelookup]=2048 [voucher]=16384)

"$here/scripts/install-deps.sh"
CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORDWEN_FUZZ=ON -DORDWEN_BUILD_TESTS=OFF >/dev/null
# The fuzz programs and what they load, not the rest of the tree.
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/ordwen-fuzz-}"

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/fuzz/lsan.supp}
# Faults found and not mended yet that a target passes over, so that a run looks for others (see
# fuzz/README.md); ORDWEN_FUZZ_KNOWN_FAULTS= (empty) passes over none.
export ORDWEN_FUZZ_KNOWN_FAULTS=${ORDWEN_FUZZ_KNOWN_FAULTS-lookup-answers-damaged}

run_one() {
  local t=$1 work=$build/fuzz-work/$1
  mkdir -p "$work/corpus" "$work/artifacts"
  local dict=() more=()
  if [ "${ORDWEN_FUZZ_KEEP_GOING:-0}" = 1 ]; then more=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1); fi
  [ -f "$here/fuzz/$t/$t.dict" ] && dict=(-dict="$here/fuzz/$t/$t.dict")
  "$build/bin/ordwen-fuzz-$t" -max_total_time="$seconds" -max_len="${max_len[$t]}" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "${dict[@]}" "${more[@]}" \
    "$work/corpus" "$here/fuzz/$t/corpus" >"$work.log" 2>&1
}

pids=()
names=()
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  echo "fuzzing $t for ${seconds}s"
  run_one "$t" &
  pids+=($!)
  names+=("$t")
done

failed=0
for i in "${!pids[@]}"; do
  t=${names[$i]}
  rc=0
  wait "${pids[$i]}" || rc=$?
  log=$build/fuzz-work/$t.log
  execs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | tail -1 | awk '{print $2}')
  rate=$(grep -oE 'stat::average_exec_per_sec: *[0-9]+' "$log" | tail -1 | awk '{print $2}')
  cov=$(grep -oE '(DONE|pulse|NEW|REDUCE|INITED) +cov: [0-9]+ ft: [0-9]+' "$log" | tail -1 | sed -E 's/.*cov: ([0-9]+) ft: ([0-9]+)/\1 edges, \2 features/')
  corpus=$(find "$build/fuzz-work/$t/corpus" -type f | wc -l)
  found=$(find "$build/fuzz-work/$t/artifacts" -type f | wc -l)
  echo "$t: ${execs:-?} executions (${rate:-?}/s), coverage ${cov:-?}, ${corpus} new corpus inputs, ${found} findings, exit ${rc}"
  if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed=1
    echo "  see $log and $build/fuzz-work/$t/artifacts/"
    # What broke and the inputs, so that a run on another machine can be replayed from its output.
    grep -a -m3 -E 'fuzz invariant broken|ERROR: |SUMMARY: ' "$log" | cut -c1-400 | sed 's/^/  /' || true
    find "$build/fuzz-work/$t/artifacts" -type f -size -8k | head -5 | while read -r f; do
      echo "  $(basename "$f") (base64): $(base64 -w0 "$f")"
    done || true
  fi
done
exit $failed
