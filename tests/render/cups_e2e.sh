#!/usr/bin/env bash
# Printing through CUPS end to end: starts a cupsd of its own on a temporary folder (a Unix socket,
# no network port) with PDF printers (cups-pdf) of several papers (A4, Letter, a PPD with voucher
# stationery of 241 x 140 mm as its default, PageSize=Custom.241x140mm, a PPD whose only paper is
# 241 x 140 mm), prints the sample voucher with `ordwen-host --print` on each, with and without
# --paper, and measures the pages the printers made; then a printer that rejects jobs and one that is
# stopped. Needs root (cups-pdf runs as root), Debian's cups, printer-driver-cups-pdf and pdfinfo
# (poppler-utils); without them the case is skipped (exit 77).
set -euo pipefail
host=$1
script=$2
first_paper=A4
# shellcheck source=privatecups.sh
source "$(dirname "$0")/privatecups.sh"

# Voucher stationery of 241 x 140 mm (683.15 x 396.85 points) in a PPD: beside the PPD's sizes and as
# the default, or as the only paper (and no custom sizes).
stationery() {
  awk -v only="$1" '
    BEGIN { w = "683.15"; h = "396.85"; name = "V241x140"; text = "Voucher 241 x 140 mm" }
    only && /^\*CustomPageSize/ { skip = 1 }
    skip { if (/^\*End/) skip = 0; next }
    only && /^\*(ParamCustomPageSize|VariablePaperSize|MaxMediaWidth|MaxMediaHeight|NonUIOrderDependency)/ { next }
    only && /^\*(PageSize|PageRegion|ImageableArea|PaperDimension) / { next }
    /^\*Default(PageSize|PageRegion|ImageableArea|PaperDimension):/ {
      key = substr($1, 9, length($1) - 9)
      print "*Default" key ": " name
      if (key == "PageSize" || key == "PageRegion")
        printf "*%s %s/%s: \"<</PageSize[%s %s]/ImagingBBox null>>setpagedevice\"\n", key, name, text, w, h
      else if (key == "ImageableArea")
        printf "*%s %s/%s: \"0 0 %s %s\"\n", key, name, text, w, h
      else
        printf "*%s %s/%s: \"%s %s\"\n", key, name, text, w, h
      next
    }
    { print }' "$ppd"
}
stationery 0 >"$work/voucher.ppd"
stationery 1 >"$work/only.ppd"
add_printer OrdwenLetter "$ppd" -o PageSize=Letter
add_printer OrdwenVoucher "$work/voucher.ppd"
add_printer OrdwenCustom "$ppd" -o PageSize=Custom.241x140mm
add_printer OrdwenOnly "$work/only.ppd"

export QT_QPA_PLATFORM=offscreen
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The page size of a PDF in whole points, "W H".
page_size() {
  pdfinfo "$1" | awk '/^Page size:/ { printf "%d %d\n", $3 + 0.5, $5 + 0.5 }'
}

# print_case WHAT PRINTER W H [ARGS...]: prints on PRINTER (the default printer when it is "-") and
# expects one page of W x H points (either way round) from it. The host's stderr is left in
# $work/host.err.
print_case() {
  local what=$1 printer=$2 w=$3 h=$4
  shift 4
  local queue=$printer args=(--print "$printer")
  [ "$printer" = - ] && queue=OrdwenPDF && args=(--print)
  rm -f "$work/out/$queue"/*.pdf
  local out
  if ! out=$("$host" --store "$work/profile.db" "${args[@]}" "$@" 2>"$work/host.err"); then
    fail "$what: ordwen-host failed: $(cat "$work/host.err")"
    return
  fi
  echo "$out" | grep -Eqx "$queue-[0-9]+" || fail "$what: the job's name on standard output is [$out]"
  local pdf
  pdf=$(finished_pdf "$queue") || { fail "$what: no finished PDF within 120 s"; return; }
  local got
  got=$(page_size "$pdf")
  echo "$what: $got points ($(tr '\n' ' ' <"$work/host.err"))"
  read -r gw gh <<<"$got"
  if ! { [ $((gw - w)) -ge -1 ] && [ $((gw - w)) -le 1 ] && [ $((gh - h)) -ge -1 ] && [ $((gh - h)) -le 1 ]; } \
    && ! { [ $((gw - h)) -ge -1 ] && [ $((gw - h)) -le 1 ] && [ $((gh - w)) -ge -1 ] && [ $((gh - w)) -le 1 ]; }; then
    fail "$what: the printed page is $got points, expected $w x $h"
  fi
  last_pdf=$pdf
}

# On each printer's own default paper. The sample voucher with its margins is 261 x 126.8 mm: across
# A4 and Letter it fits; on the stationery of 241 mm it is 20 mm too wide, which is said.
print_case "default printer, A4" - 595 842
pdf=$work/a4.pdf
cp "$last_pdf" "$pdf"
grep -q . "$work/host.err" && ! grep -q 'sample scheme' "$work/host.err" && fail "A4: unexpected messages: $(cat "$work/host.err")"
print_case "Letter by default" OrdwenLetter 612 792
[ -s "$work/host.err" ] && fail "Letter: unexpected messages: $(cat "$work/host.err")"
for printer in OrdwenVoucher OrdwenCustom OrdwenOnly; do
  print_case "$printer (241 x 140 mm)" "$printer" 683 397
  grep -q 'does not fit the paper .*20 mm too wide' "$work/host.err" || fail "$printer: no warning that the voucher is 20 mm too wide: $(cat "$work/host.err")"
done
# A layout made for that stationery (the summary column 25 mm narrower: 236 mm with its margins) is
# printed upright on it, without a word, at its margins from the paper's edge.
cat >"$work/narrow.js" <<'JS'
var page = CreateObject("Ordwen.VoucherPage");
if (!page.call("GetSetting", "")) throw new Error("no default scheme");
page.put("ScaleMode", 6);
page.put("ColWidth", 1, page.get("ColWidth", 1) - 25);
if (!page.call("SaveSetting", "stationery")) throw new Error("the scheme was not saved");
JS
"$script" --store "$work/profile.db" "$work/narrow.js" >/dev/null || fail "the narrow scheme could not be saved"
print_case "a layout that fits the stationery" OrdwenVoucher 683 397 --scheme stationery
[ -s "$work/host.err" ] && fail "a layout that fits the stationery: unexpected messages: $(cat "$work/host.err")"
if command -v gs >/dev/null && [ -n "${last_pdf:-}" ]; then
  read -r _ bx0 _ bx1 by1 < <(gs -q -dNOPAUSE -dBATCH -sDEVICE=bbox "$last_pdf" 2>&1 | grep '^%%HiResBoundingBox')
  # The grid of 201 mm (569.8 points) at 20 mm (56.7 points) from the left edge and 15 mm (42.5 points)
  # from the top of the 396.85 points high paper.
  awk -v x0="$bx0" -v x1="$bx1" -v y1="$by1" 'BEGIN {
    if (x1 - x0 < 568.5 || x1 - x0 > 571.5 || x0 < 55.2 || x0 > 58.2 || 396.85 - y1 < 41.0 || 396.85 - y1 > 44.0) {
      print "on the stationery the voucher is marked from " x0 " to " x1 " points, its top at " 396.85 - y1; exit 1 }
  }' || fail "the narrow voucher is not upright at its margins on the stationery"
fi
# The paper named with --paper, a standard one or a size in millimetres.
print_case "--paper Letter on A4" OrdwenPDF 612 792 --paper Letter
print_case "--paper 241x140mm on A4" OrdwenPDF 683 397 --paper 241x140mm
print_case "--paper A4 on the stationery printer" OrdwenVoucher 595 842 --paper a4
set +e
"$host" --store "$work/profile.db" --print OrdwenOnly --paper A5 >/dev/null 2>"$work/host.err"
status=$?
set -e
[ "$status" = 1 ] || fail "a paper the printer does not offer: exit status $status, expected 1"
grep -q 'offers no paper A5' "$work/host.err" || fail "a paper the printer does not offer: $(cat "$work/host.err")"

# A printer that rejects jobs: exit 1 with its reason, nothing printed.
cupsreject -r "out of paper" OrdwenLetter
rm -f "$work/out/OrdwenLetter"/*.pdf
set +e
"$host" --store "$work/profile.db" --print OrdwenLetter >"$work/host.out" 2>"$work/host.err"
status=$?
set -e
[ "$status" = 1 ] || fail "a rejecting printer: exit status $status, expected 1"
grep -q 'not accepting jobs (out of paper)' "$work/host.err" || fail "a rejecting printer: $(cat "$work/host.err")"
[ ! -s "$work/host.out" ] || fail "a rejecting printer: a job was named: $(cat "$work/host.out")"
cupsaccept OrdwenLetter
# A stopped printer: the job waits in the queue, which is said with the job's name (exit 0); it
# prints once the printer is started again.
cupsdisable -r "cover open" OrdwenOnly
rm -f "$work/out/OrdwenOnly"/*.pdf
set +e
job=$("$host" --store "$work/profile.db" --print OrdwenOnly 2>"$work/host.err")
status=$?
set -e
[ "$status" = 0 ] || fail "a stopped printer: exit status $status, expected 0"
grep -q "the job $job is queued, but the printer \"OrdwenOnly\" is stopped (cover open)" "$work/host.err" ||
  fail "a stopped printer: [$job] $(cat "$work/host.err")"
lpstat -o OrdwenOnly | grep -q "^$job " || fail "a stopped printer: the job $job is not in the queue"
cupsenable OrdwenOnly
pdf_after=$(finished_pdf OrdwenOnly) || fail "the stopped printer's job did not print once it was started"
[ -z "${pdf_after:-}" ] || [ "$(page_size "$pdf_after")" = "683 397" ] || fail "the queued job's page: $(page_size "$pdf_after")"

# The sample voucher with its margins is 261 mm wide: on A4 it is printed across the paper, so the
# page the printer made is A4 landscape, 842 × 595 points.
box=$(grep -a -o 'MediaBox *\[[^]]*\]' "$pdf" | head -1 | tr -d '[]')
read -r _ x0 y0 x1 y1 <<<"$box"
w=$(awk -v a="$x0" -v b="$x1" 'BEGIN { printf "%d", (b - a) + 0.5 }')
h=$(awk -v a="$y0" -v b="$y1" 'BEGIN { printf "%d", (b - a) + 0.5 }')
echo "printed page: $w x $h points ($pdf)"
if ! { [ "$w" -ge 840 ] && [ "$w" -le 844 ] && [ "$h" -ge 593 ] && [ "$h" -le 597 ]; } \
  && ! { [ "$h" -ge 840 ] && [ "$h" -le 844 ] && [ "$w" -ge 593 ] && [ "$w" -le 597 ]; }; then
  fail "the printed page is not A4: $box"
fi
# Where the voucher landed: the bounding box of what was marked (the voucher's background fills its
# whole rectangle). The sample grid is 226 mm (640.6 points) wide, with margins of 20 mm (56.7 points)
# on the left and 15 mm (42.5 points) on the top of the turned paper.
if command -v gs >/dev/null; then
  read -r _ bx0 by0 bx1 by1 < <(gs -q -dNOPAUSE -dBATCH -sDEVICE=bbox "$pdf" 2>&1 | grep '^%%HiResBoundingBox')
  echo "marked: $bx0 $by0 $bx1 $by1"
  awk -v x0="$bx0" -v y0="$by0" -v x1="$bx1" -v y1="$by1" -v W="$w" -v H="$h" 'BEGIN {
    long = (x1 - x0 > y1 - y0) ? x1 - x0 : y1 - y0
    if (long < 639 || long > 642.5) { print "voucher width on paper: " long " points, expected 640.6"; exit 1 }
    d[1] = x0; d[2] = y0; d[3] = W - x1; d[4] = H - y1
    left = 0; top = 0
    for (i = 1; i <= 4; i++) {
      if (d[i] > 55.2 && d[i] < 58.2) left = 1
      if (d[i] > 41.0 && d[i] < 44.0) top = 1
    }
    if (!left || !top) { print "margins on paper: " d[1] " " d[2] " " d[3] " " d[4] " points, expected 56.7 and 42.5"; exit 1 }
  }' || fail "the voucher is not where its layout puts it on A4"
fi
# A batch is one job: three vouchers, two to an A4 sheet with cut marks, come out as one PDF of two pages.
{
  echo '['
  for i in 1 2 3; do
    [ "$i" -gt 1 ] && echo ','
    echo "{\"number\": \"$i\", \"entries\": [{\"account\": \"1001\", \"debit\": \"1\"}, {\"account\": \"2202\", \"credit\": \"1\"}]}"
  done
  echo ']'
} >"$work/batch.json"
print_case "a batch, two a sheet" - 595 842 --voucher "$work/batch.json" --per-sheet 2 --cut-marks
[ -n "${last_pdf:-}" ] && [ "$(pdfinfo "$last_pdf" | awk '/^Pages:/ {print $2}')" = 2 ] ||
  fail "a batch of three vouchers two a sheet should print two pages: $(pdfinfo "$last_pdf" 2>&1 | grep Pages)"
# Printer calibration and data-only printing.
# shellcheck source=cups_calibration.sh
source "$(dirname "$0")/cups_calibration.sh"
[ "$failures" = 0 ] || { tail -40 "$work/log/error_log" >&2; exit 1; }
echo "printing through CUPS: all checks passed"
