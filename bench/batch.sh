#!/usr/bin/env bash
# The batch figures, as whole processes (the median of $ORDWEN_BENCH_BATCH_RUNS runs, default 3, and of
# $ORDWEN_BENCH_SHEET_RUNS, default 11, for the sheets; each in turns with what it is compared with):
#
# - ordwen-host --render of 1,000 and 10,000 sample vouchers (the default scheme, one JSON Lines file) into
#   one PDF, against bench_batchfloor, which reads the same file with Qt's JSON reader and draws for each
#   voucher the primitives the renderer draws for the sample's page (recorded by bench_batch census) with
#   QPainter on a QPdfWriter; the cost at 10,000 against the cost at 1,000; the peak memory of both sizes;
# - two vouchers to an A4 sheet against one (--per-sheet 2 and 1, a scheme without the detail columns
#   that takes two to the sheet), per voucher, at 1,000 vouchers.
#
#   bench/batch.sh [BUILD]     BUILD: a Release build with ORDWEN_BUILD_BENCH (default build-bench/)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${ORDWEN_BENCH_BUILD_DIR:-$here/build-bench}}
runs=${ORDWEN_BENCH_BATCH_RUNS:-3}
sheet_runs=${ORDWEN_BENCH_SHEET_RUNS:-11} # a run of 1,000 vouchers takes a second or so: more runs steady it
jobs=${ORDWEN_BENCH_JOBS:-$(nproc)}
((jobs > 8)) && jobs=8
cmake --build "$build" -j "$jobs" --target bench_batch bench_batchfloor bench_process ordwen-host ordwen-script >/dev/null
bin=$build/bin
work=$(mktemp -d "${ORDWEN_BENCH_DIR:-${TMPDIR:-/tmp}}/ordwen-batch-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config ORDWEN_PROFILE_STORE=$work/default.db
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
store=$work/store.db
host=("$bin/ordwen-host" --store "$store" --lang CHS)

"${host[@]}" --render "$work/seed.png" >/dev/null 2>&1
cat >"$work/a4.js" <<'JS'
var page = CreateObject("Ordwen.VoucherPage");
if (!page.call("GetSetting", "")) throw new Error("no default scheme");
page.put("ScaleMode", 6);
for (var i = 3; i <= 5; i++) page.put("ColWidth", i, 0);
if (!page.call("SaveSetting", "a4")) throw new Error("the scheme was not saved");
JS
"$bin/ordwen-script" --lang CHS --store "$store" "$work/a4.js" >/dev/null
# The sample voucher on one line, numbered 1 to N.
sample=$(tr -d '\n' <"$here/docs/sample-voucher.json")
for n in 1000 10000; do
  awk -v line="$sample" -v n="$n" 'BEGIN { for (i = 1; i <= n; i++) { l = line; sub(/"number": "[^"]*"/, sprintf("\"number\": \"%05d\"", i), l); print l } }' \
    >"$work/v$n.jsonl"
done
"$bin/bench_batch" census "$store" "" "$here/docs/sample-voucher.json" "$work/census.bin"

results=$work/batch.jsonl
measure() { "$bin/bench_process" "$1" "${count:-$runs}" "${@:2}" | tee -a "$results"; }
for n in 1000 10000; do
  measure "batch.$n" "${host[@]}" --voucher "$work/v$n.jsonl" --render "$work/out.pdf" \
    --and "floor.$n" "$bin/bench_batchfloor" "$work/census.bin" "$work/v$n.jsonl" "$work/floor.pdf"
done
count=$sheet_runs measure sheet1.1000 "${host[@]}" --scheme a4 --voucher "$work/v1000.jsonl" --render "$work/one.pdf" --per-sheet 1 \
  --and sheet2.1000 "${host[@]}" --scheme a4 --voucher "$work/v1000.jsonl" --render "$work/two.pdf" --per-sheet 2

echo
echo "Batches: medians of $runs runs on $(nproc) cores, $(date -u +%Y-%m-%d)."
echo
python3 - "$results" <<'PY'
import json, sys
f = {}
for line in open(sys.argv[1]):
    o = json.loads(line)
    f[o["name"]] = o
ms = lambda k: f[k]["median_ms"]
mib = lambda k: f[k]["peak_rss_kib"] / 1024
rows = []
def row(figure, ordwen, floor, ratio, limit):
    verdict = "met" if ratio <= limit else "missed by %.2f ×" % (ratio / limit)
    rows.append("| %s | %s | %s | %.2f | ≤ %s | %s |" % (figure, ordwen, floor, ratio, limit, verdict))
for n in (1000, 10000):
    row("%s sample vouchers into one PDF" % format(n, ","), "%.0f ms" % ms("batch.%d" % n), "%.0f ms" % ms("floor.%d" % n),
        ms("batch.%d" % n) / ms("floor.%d" % n), 1.5)
row("cost at 10,000 ÷ cost at 1,000", "%.2f" % (ms("batch.10000") / ms("batch.1000")),
    "%.2f" % (ms("floor.10000") / ms("floor.1000")), ms("batch.10000") / ms("batch.1000"), 10.5)
row("peak memory at 10,000 ÷ at 1,000", "%.1f MiB ÷ %.1f MiB" % (mib("batch.10000"), mib("batch.1000")),
    "%.1f MiB ÷ %.1f MiB" % (mib("floor.10000"), mib("floor.1000")), mib("batch.10000") / mib("batch.1000"), 1.2)
row("two per A4 sheet ÷ one per sheet, per voucher (1,000)", "%.0f ms" % ms("sheet2.1000"), "%.0f ms (one per sheet)" % ms("sheet1.1000"),
    ms("sheet2.1000") / ms("sheet1.1000"), 1.1)
print("| Figure | Ordwen | Floor | Ordwen ÷ floor | Limit | Verdict |")
print("|---|---:|---:|---:|---:|---|")
print("\n".join(rows))
PY
