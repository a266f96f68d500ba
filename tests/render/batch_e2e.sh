#!/usr/bin/env bash
# ordwen-host with a batch of vouchers: a list, a JSON Lines file and a folder rendered into one PDF in
# order, page numbers within each voucher, a bad voucher in the middle with and without --skip-bad, no
# partial output after a refusal or an interruption, several vouchers a sheet (PDF and PNG), the progress
# bar on a terminal, and PDF/A for the archive (the identification and the title in the XMP metadata,
# every font embedded).
set -euo pipefail
host=$1
script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export LC_ALL=C.UTF-8 TZ=UTC
unset LANGUAGE
store=$work/profile.db
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }
# The voucher numbers in the order the PDF prints them.
numbers() { pdftotext "$1" - | grep -o 'N[0-9][0-9][0-9][0-9]' | tr '\n' ' ' | sed 's/ $//'; }
voucher() { # NUMBER [ENTRIES]
  local n=$1 entries=${2:-2} k
  printf '{"group": "记", "number": "N%04d", "date": "2026-12-%02d", "preparer": "张三", "entries": [' "$n" $(((n - 1) % 28 + 1))
  for k in $(seq 1 "$entries"); do
    [ "$k" -gt 1 ] && printf ', '
    if [ $((k % 2)) = 1 ]; then printf '{"account": "1001", "debit": "1"}'; else printf '{"account": "2202", "credit": "1"}'; fi
  done
  printf ']}'
}
expect_status() { # WANT WHAT COMMAND...
  local want=$1 what=$2
  shift 2
  set +e
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  set -e
  [ "$got" = "$want" ] || fail "$what: exit status $got, expected $want ($(cat "$work/err"))"
}
mkdir -p "$work/in/folder" "$work/o"
# Seed the store once, so that later runs say nothing but what they are asked.
"$host" --store "$store" --render "$work/seed.png" >/dev/null 2>&1

# The three kinds of batch: each voucher in order, in one PDF.
{
  echo '['
  for i in 1 2 3 4 5; do
    [ "$i" -gt 1 ] && echo ','
    voucher "$i"
  done
  echo ']'
} >"$work/in/list.json"
for i in 1 2 3 4 5; do voucher "$i" && echo; done >"$work/in/period.jsonl"
voucher 2 >"$work/in/folder/b.json"
voucher 1 >"$work/in/folder/a.json"
{ voucher 3 && echo && voucher 4 && echo; } >"$work/in/folder/c.jsonl"
echo 'not a voucher' >"$work/in/folder/readme.txt"
for case in "list.json:5" "period.jsonl:5" "folder:4"; do
  input=${case%%:*}
  n=${case#*:}
  expect_status 0 "batch $input" "$host" --store "$store" --voucher "$work/in/$input" --render "$work/o/$input.pdf"
  [ "$(pages "$work/o/$input.pdf")" = "$n" ] || fail "batch $input: $(pages "$work/o/$input.pdf") pages, expected $n"
  want=$(for i in $(seq 1 "$n"); do printf 'N%04d ' "$i"; done | sed 's/ $//')
  [ "$(numbers "$work/o/$input.pdf")" = "$want" ] || fail "batch $input: vouchers in the order $(numbers "$work/o/$input.pdf")"
  [ -s "$work/err" ] && fail "batch $input: unexpected messages: $(cat "$work/err")"
done

# Page numbers count within each voucher: one of 14 entries (three pages) between two of one page.
{ voucher 1 && echo && voucher 2 14 && echo && voucher 3 && echo; } >"$work/in/paged.jsonl"
expect_status 0 "paged batch" "$host" --store "$store" --lang CHS --voucher "$work/in/paged.jsonl" --render "$work/o/paged.pdf"
[ "$(pages "$work/o/paged.pdf")" = 5 ] || fail "paged batch: $(pages "$work/o/paged.pdf") pages, expected 5"
got=$(pdftotext "$work/o/paged.pdf" - | grep -o '第[0-9]页/共[0-9]页' | tr '\n' ' ')
[ "$got" = "第1页/共3页 第2页/共3页 第3页/共3页 " ] || fail "page numbers of the batch: $got"

# A bad voucher in the middle: the whole batch is refused, naming the file, line and field, and nothing
# is written, not even beside the output; with --skip-bad the rest is printed and the left-out one listed.
{
  echo '['
  voucher 1 && echo ','
  voucher 2 && echo ','
  printf '{"number": "N0003",\n "entries": [{"debit": "1.005"}]},\n'
  voucher 4 && echo ','
  voucher 5 && echo
  echo ']'
} >"$work/in/bad.json"
mkdir "$work/o/bad"
for format in pdf png; do
  expect_status 2 "a bad voucher ($format)" "$host" --store "$store" --lang ENG --voucher "$work/in/bad.json" \
    --render "$work/o/bad/out.$format"
  grep -qF "$work/in/bad.json: line 5, column 24: entries[1].debit: not an amount" "$work/err" ||
    fail "the refusal should name the file, line and field: $(cat "$work/err")"
  grep -qF '1 of the 5 vouchers of the batch cannot be printed' "$work/err" || fail "no summary of the refusal: $(cat "$work/err")"
  [ -z "$(ls -A "$work/o/bad")" ] || fail "a refused batch left files behind ($format): $(ls -A "$work/o/bad")"
done
expect_status 0 "--skip-bad" "$host" --store "$store" --lang ENG --voucher "$work/in/bad.json" --render "$work/o/skip.pdf" --skip-bad
[ "$(pages "$work/o/skip.pdf")" = 4 ] || fail "--skip-bad: $(pages "$work/o/skip.pdf") pages, expected 4"
[ "$(numbers "$work/o/skip.pdf")" = "N0001 N0002 N0004 N0005" ] || fail "--skip-bad printed $(numbers "$work/o/skip.pdf")"
grep -qF "left out 1 of the 5 vouchers: $work/in/bad.json:4" "$work/err" || fail "--skip-bad lists nothing left out: $(cat "$work/err")"
# A voucher the layout cannot print whole (an account too long for its column) is named by its line too.
long=$(printf '6602 管理费用 - 差旅费 - 华东区 - 第四季度 - 上海分公司 - 市场部 %.0s' 1 2 3)
{ voucher 1 && echo && echo "{\"entries\": [{\"account\": \"$long\", \"debit\": \"1\"}, {\"credit\": \"1\"}]}" && voucher 3 && echo; } >"$work/in/toolong.jsonl"
expect_status 1 "a value that cannot be printed whole" "$host" --store "$store" --lang ENG --voucher "$work/in/toolong.jsonl" \
  --render "$work/o/bad/long.pdf"
grep -qF "$work/in/toolong.jsonl: line 2: Page 1: The value" "$work/err" && grep -qF 'of entries[1].account does not fit' "$work/err" ||
  fail "the refusal should name the file, line and field: $(cat "$work/err")"
[ -z "$(ls -A "$work/o/bad")" ] || fail "a refused batch left files behind: $(ls -A "$work/o/bad")"

# An interrupted render leaves no file: neither the output nor what was written beside it. 2,000 of the
# sample vouchers take some seconds; the render is stopped once it has begun writing beside its output
# (however long the start takes, under the sanitizers too).
sample=$(tr -d '\n' <"$(dirname "$0")/../../docs/sample-voucher.json")
for _ in $(seq 1 2000); do echo "$sample"; done >"$work/in/big.jsonl"
mkdir "$work/o/big"
"$host" --store "$store" --lang ENG --voucher "$work/in/big.jsonl" --render "$work/o/big/out.pdf" >/dev/null 2>"$work/err" &
pid=$!
for _ in $(seq 1 600); do
  [ -n "$(ls -A "$work/o/big")" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
sleep 0.3
kill -TERM "$pid" 2>/dev/null || true
set +e
wait "$pid"
status=$?
set -e
if [ "$status" = 0 ]; then
  echo "note: the render of 2,000 vouchers ended before it was interrupted; the interruption is not checked" >&2
else
  [ "$status" = 1 ] || fail "an interrupted render: exit status $status, expected 1"
  grep -q 'Interrupted: no file was written' "$work/err" || fail "an interrupted render says nothing: $(cat "$work/err")"
  [ -z "$(ls -A "$work/o/big")" ] || fail "an interrupted render left files behind: $(ls -A "$work/o/big")"
fi

# Several vouchers a sheet. The sample layout is 261 mm wide; a layout without the detail columns (203 mm
# with its margins, 126.8 mm high) takes two to an A4 sheet.
cat >"$work/a4.js" <<'JS'
var page = CreateObject("Ordwen.VoucherPage");
if (!page.call("GetSetting", "")) throw new Error("no default scheme");
page.put("ScaleMode", 6);
for (var i = 3; i <= 5; i++) page.put("ColWidth", i, 0);
if (!page.call("SaveSetting", "a4")) throw new Error("the scheme was not saved");
JS
"$script" --store "$store" "$work/a4.js" >/dev/null || fail "the A4 scheme could not be saved"
expect_status 0 "--per-sheet auto" "$host" --store "$store" --scheme a4 --voucher "$work/in/list.json" --render "$work/o/auto.pdf" \
  --per-sheet auto --cut-marks
[ "$(pages "$work/o/auto.pdf")" = 3 ] || fail "--per-sheet auto: $(pages "$work/o/auto.pdf") sheets for 5 vouchers, expected 3"
pdfinfo "$work/o/auto.pdf" | grep -q 'Page size: *595.* x 841.*pts (A4)\|Page size: *595.* x 842.*pts (A4)' ||
  fail "--per-sheet auto is not on A4: $(pdfinfo "$work/o/auto.pdf" | grep 'Page size')"
[ "$(numbers "$work/o/auto.pdf")" = "N0001 N0002 N0003 N0004 N0005" ] || fail "two a sheet in the order $(numbers "$work/o/auto.pdf")"
[ -s "$work/err" ] && fail "--per-sheet auto: unexpected messages: $(cat "$work/err")"
expect_status 1 "three of 126.8 mm on A4" "$host" --store "$store" --lang ENG --scheme a4 --voucher "$work/in/list.json" \
  --render "$work/o/three.pdf" --per-sheet 3
grep -qF 'at most 2 fit' "$work/err" || fail "three a sheet on A4 should be refused: $(cat "$work/err")"
[ ! -e "$work/o/three.pdf" ] || fail "a refused sheet layout wrote a file"
# PNG: one picture a sheet, named as the pages of a voucher are, each of the paper's size.
expect_status 0 "--per-sheet 2 PNG" "$host" --store "$store" --voucher "$work/in/list.json" --render "$work/o/sheet.png" \
  --per-sheet 2 --paper 270x297mm --dpi 100
[ "$(cat "$work/out")" = "$(printf '%s\n' "$work/o/sheet.png" "$work/o/sheet-2.png" "$work/o/sheet-3.png")" ] ||
  fail "--per-sheet 2 PNG should print three sheets: $(cat "$work/out")"
size=$(od -An -tu1 -j16 -N8 "$work/o/sheet-3.png" | awk '{print ($1*16777216+$2*65536+$3*256+$4) "x" ($5*16777216+$6*65536+$7*256+$8)}')
[ "$size" = 1063x1169 ] || fail "a sheet of 270 × 297 mm at 100 dpi is $size pixels"

# Bad options.
expect_status 2 "--per-sheet 4" "$host" --store "$store" --render "$work/o/x.pdf" --per-sheet 4
expect_status 2 "--cut-marks alone" "$host" --store "$store" --render "$work/o/x.pdf" --cut-marks
expect_status 2 "--pdfa with PNG" "$host" --store "$store" --render "$work/o/x.png" --pdfa
expect_status 2 "a list that does not close" "$host" --store "$store" --voucher "$work/in/folder/readme.txt" --render "$work/o/x.pdf"
printf '[\n%s,\n{"number": "2\n' "$(voucher 1)" >"$work/in/open.json"
expect_status 2 "a list that does not close" "$host" --store "$store" --voucher "$work/in/open.json" --render "$work/o/x.pdf"
grep -qF "open.json: line 3, column 1: the list of vouchers is not closed" "$work/err" || fail "an open list: $(cat "$work/err")"
expect_status 2 "a voucher file that does not exist" "$host" --store "$store" --lang ENG --voucher "$work/in/none.json" --render "$work/o/x.pdf"
grep -qF "cannot read $work/in/none.json: " "$work/err" || fail "a missing voucher file: $(cat "$work/err")"
head -c $((4 * 1024 * 1024 + 1)) /dev/zero | tr '\0' ' ' >"$work/in/huge.json"
expect_status 2 "a voucher file over 4 MiB" "$host" --store "$store" --lang ENG --voucher "$work/in/huge.json" --render "$work/o/x.pdf"
grep -qF "huge.json: the file is larger than 4194304 bytes" "$work/err" || fail "a voucher file over 4 MiB: $(cat "$work/err")"
[ ! -e "$work/o/x.pdf" ] && [ ! -e "$work/o/x.png" ] || fail "a bad option or source still wrote a file"

# The progress bar, on a terminal only.
if command -v script >/dev/null; then
  script -qec "$host --store $store --lang ENG --voucher $work/in/period.jsonl --render $work/o/tty.pdf" /dev/null >"$work/tty" </dev/null || true
  grep -q '5/5 vouchers, [0-9]* a second, 0:00 left' "$work/tty" || fail "no progress bar on a terminal: $(cat -v "$work/tty")"
  "$host" --store "$store" --voucher "$work/in/period.jsonl" --render "$work/o/notty.pdf" >/dev/null 2>"$work/err"
  [ -s "$work/err" ] && fail "a progress bar without a terminal: $(cat "$work/err")"
fi

# PDF/A-1b: the identification, title and author in the XMP metadata, the creation date the same there
# as in the document information, every font embedded.
expect_status 0 "--pdfa" "$host" --store "$store" --voucher "$work/in/list.json" --render "$work/o/archive.pdf" --pdfa
meta=$(pdfinfo -meta "$work/o/archive.pdf")
for want in 'pdfaid:part="1"' 'pdfaid:conformance="B"' '记-N0001 … 记-N0005, 2026-12-01 … 2026-12-05' '<rdf:li>张三</rdf:li>' \
  'xmp:CreatorTool="ordwen-host"'; do
  echo "$meta" | grep -qF "$want" || fail "the PDF/A metadata lacks $want: $meta"
done
pdfinfo "$work/o/archive.pdf" | grep -qF 'Title:           记-N0001 … 记-N0005, 2026-12-01 … 2026-12-05' ||
  fail "the PDF/A title: $(pdfinfo "$work/o/archive.pdf" | grep Title)"
created=$(pdfinfo -isodates "$work/o/archive.pdf" | awk '/^CreationDate:/ {print $2}')
echo "$meta" | grep -qF "xmp:CreateDate=\"$created\"" || fail "the creation date differs: $created in the document, $meta"
pdffonts "$work/o/archive.pdf" >"$work/fonts"
[ "$(tail -n +3 "$work/fonts" | wc -l)" -ge 1 ] || fail "no fonts in the PDF/A file"
tail -n +3 "$work/fonts" | awk '{ if ($(NF-4) != "yes") { print; bad = 1 } } END { exit bad }' ||
  fail "a font is not embedded: $(cat "$work/fonts")"
pdfinfo -meta "$work/o/list.json.pdf" | grep -q pdfaid && fail "a PDF without --pdfa claims PDF/A"

[ "$failures" = 0 ] || exit 1
echo "ordwen-host batches end to end: all checks passed"
