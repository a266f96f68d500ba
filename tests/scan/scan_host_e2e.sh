#!/usr/bin/env bash
# ordwen-host --form-only and --layout-from-scan end to end: the blank form of the default scheme is
# rendered, scanned back into a new scheme, and that scheme renders the same page; a picture that is no
# form, a missing source scheme and bad options are refused.
set -euo pipefail
host=$1
work=$(mktemp -d)
trap 'chattr -i "$work/locked.db" 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
unset LANGUAGE
store=$work/profile.db
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
png_size() { # width height of a PNG, read from its header
  local b
  b=($(od -An -tu1 -j16 -N8 "$1"))
  echo $(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3])) $(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))
}

"$host" --store "$store" --render "$work/form.png" --dpi 300 --form-only >/dev/null 2>"$work/err" \
  || fail "--form-only --render exited $?: $(cat "$work/err")"
"$host" --store "$store" --render "$work/voucher.png" --dpi 300 >/dev/null 2>&1
cmp -s "$work/form.png" "$work/voucher.png" && fail "the form-only page shows the voucher's data"

out=$("$host" --store "$store" --layout-from-scan "$work/form.png" --scheme Scanned 2>"$work/err") \
  || fail "--layout-from-scan exited $?: $(cat "$work/err")"
for want in 'ColWidth(7)' 'SizeEntryHeight' 'LinesPerNote               6' 'confidence 1.00' \
  'LeftMargin        not determined' "$work/form-overlay.png"; do
  grep -qF "$want" <<<"$out" || fail "the report lacks \"$want\": $out"
done
[ -s "$work/form-overlay.png" ] || fail "no overlay picture beside the scan"
"$host" --store "$store" --scheme Scanned --render "$work/again.png" --dpi 300 --form-only >/dev/null 2>"$work/err" \
  || fail "the scanned scheme does not render: $(cat "$work/err")"
read -r w1 h1 < <(png_size "$work/form.png")
read -r w2 h2 < <(png_size "$work/again.png")
((w1 - w2 <= 1 && w2 - w1 <= 1 && h1 - h2 <= 1 && h2 - h1 <= 1)) \
  || fail "the scanned scheme's page is ${w2}x$h2 pixels, the form's ${w1}x$h1"

# --out names the overlay file, or the folder it goes to.
"$host" --store "$store" --layout-from-scan "$work/form.png" --scheme Scanned2 --out "$work/ov.png" >/dev/null 2>&1 \
  || fail "--out OVERLAY.png exited $?"
[ -s "$work/ov.png" ] || fail "no overlay at --out"

# A store that refuses the save: the store's report, exit 1 (where the file system can make a file
# immutable; as root, plain permissions would not stop the write).
cp "$store" "$work/locked.db"
if chattr +i "$work/locked.db" 2>/dev/null; then
  set +e
  "$host" --store "$work/locked.db" --layout-from-scan "$work/form.png" --scheme Locked >/dev/null 2>"$work/err"
  status=$?
  set -e
  chattr -i "$work/locked.db"
  [ "$status" = 1 ] || fail "a refused save exited $status"
  grep -q 'ReportError: 31004' "$work/err" || fail "a refused save shows no store report: $(cat "$work/err")"
  grep -q 'was not saved as the scheme "Locked"' "$work/err" || fail "a refused save is not said: $(cat "$work/err")"
fi

# A blank page is refused and saves nothing.
printf 'P5\n600 400\n255\n' >"$work/blank.pgm"
head -c 240000 /dev/zero | tr '\0' '\377' >>"$work/blank.pgm"
set +e
"$host" --store "$store" --layout-from-scan "$work/blank.pgm" --dpi 300 --scheme Blank >/dev/null 2>"$work/err"
status=$?
set -e
[ "$status" = 1 ] || fail "a blank page exited $status"
grep -q 'no layout: ' "$work/err" || fail "a blank page is not refused clearly: $(cat "$work/err")"
"$host" --store "$store" --scheme Blank --render "$work/x.png" >/dev/null 2>&1 && fail "a refused scan saved a scheme"

# A PDF page is rasterised with pdftoppm.
if command -v pdftoppm >/dev/null; then
  "$host" --store "$store" --render "$work/form.pdf" --form-only >/dev/null 2>&1 || fail "--form-only PDF exited $?"
  out=$("$host" --store "$store" --layout-from-scan "$work/form.pdf" --scheme FromPdf 2>"$work/err") \
    || fail "a PDF form exited $?: $(cat "$work/err")"
  grep -q 'resolution: 300 dpi' <<<"$out" || fail "the PDF page is not read at 300 dpi: $out"
fi

# Usage errors: exit status 2.
usage() {
  set +e
  "$host" --store "$store" "$@" >/dev/null 2>"$work/err"
  local s=$?
  set -e
  [ "$s" = 2 ] || fail "$* exited $s, not 2"
}
usage --layout-from-scan "$work/form.png"
usage --layout-from-scan "$work/form.png" --scheme A --render "$work/y.png"
usage --layout-from-scan "$work/form.png" --scheme A --dpi 50
usage --from-scheme X --render "$work/y.png"
usage --form-only
usage --form-only --data-only --render "$work/y.png"
set +e
"$host" --store "$store" --layout-from-scan "$work/form.png" --from-scheme Missing --scheme A >/dev/null 2>"$work/err"
status=$?
set -e
[ "$status" = 1 ] || fail "a missing --from-scheme exited $status"
grep -q 'Missing' "$work/err" || fail "a missing --from-scheme is not named: $(cat "$work/err")"

if ((failures)); then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "scan host end to end: all cases passed"
