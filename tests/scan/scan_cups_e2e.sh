#!/usr/bin/env bash
# The blank form printed through CUPS and read back: starts a cupsd of its own on a temporary folder
# (as render_host_cups_print does) with an A3 PDF printer (cups-pdf), prints the default scheme's form
# with `ordwen-host --print --form-only`, rasterises the PDF with pdftoppm and finds the layout in it
# with --layout-from-scan: the columns, rows and the margins the printing put the voucher at. Needs root,
# cups, printer-driver-cups-pdf and poppler-utils; skipped (exit 77) without them.
set -euo pipefail
host=$1
first_paper=A3
# shellcheck source=../render/privatecups.sh
source "$(dirname "$0")/../render/privatecups.sh"

export QT_QPA_PLATFORM=offscreen
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
command -v pdftoppm >/dev/null || skip "pdftoppm (poppler-utils) is not installed"
store=$work/profile.db
# The form as the renderer draws it, read back: the reference for the printed one.
"$host" --store "$store" --render "$work/form.png" --dpi 300 --form-only >/dev/null 2>&1 || fail "--render --form-only"
direct=$("$host" --store "$store" --layout-from-scan "$work/form.png" --scheme Direct 2>&1) || fail "the rendered form: $direct"
"$host" --store "$store" --print OrdwenPDF --form-only >/dev/null 2>"$work/print.err" || fail "--print --form-only: $(cat "$work/print.err")"
pdf=$(finished_pdf OrdwenPDF) || { fail "no PDF from the printer"; pdf=; }
if [ -n "$pdf" ]; then
  printed=$("$host" --store "$store" --layout-from-scan "$pdf" --dpi 300 --scheme Printed --out "$work" 2>&1) \
    || fail "the printed form: $printed"
  value() { awk -v m="$1" '$1 == m && $3 != "determined:" { print $2 }' <<<"$2"; }
  near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(a != "" && d <= t) }'; }
  for m in 'ColWidth(1)' 'ColWidth(2)' 'ColWidth(3)' 'ColWidth(4)' 'ColWidth(5)' 'ColWidth(6)' 'ColWidth(7)' \
    SizeHeaderHeight SizeEntryHeight SizeTotalHeight LinesPerNote; do
    a=$(value "$m" "$direct")
    b=$(value "$m" "$printed")
    near "$a" "$b" 0.3 || fail "$m: printed $b, rendered $a"
  done
  # The voucher lies at the layout's margins from the paper's edge (the sample's: 2 cm left, 1.5 cm top).
  near "$(value LeftMargin "$printed")" 20 0.3 || fail "LeftMargin: $(value LeftMargin "$printed")"
  near "$(value TopMargin "$printed")" 15 0.3 || fail "TopMargin: $(value TopMargin "$printed")"
fi

if ((failures)); then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "the printed form reads back as the layout it was printed with"
