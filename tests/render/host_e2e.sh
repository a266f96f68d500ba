#!/usr/bin/env bash
# ordwen-host end to end: renders the sample voucher to PNG and PDF, pages a long voucher, refuses
# malformed voucher files and bad options with exit status 2, and fails cleanly without the scheme or
# the printer it is asked for.
set -euo pipefail
host=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
# Without --lang the session takes the locale's language: English here, whatever the caller's.
export LC_ALL=C.UTF-8
unset LANGUAGE
store=$work/profile.db
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

png_size() { # width height of a PNG, read from its header
  local b
  b=($(od -An -tu1 -j16 -N8 "$1"))
  echo $(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3])) $(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))
}

# PNG at two resolutions: the sample layout's page is 26.1 cm wide (a 22.6 cm grid with the currency
# columns and margins of 2 and 1.5 cm), so 1541 pixels at 150 dpi and 3083 at 300.
for case in "150 1541" "300 3083"; do
  set -- $case
  args=(--store "$store" --render "$work/v$1.png")
  [ "$1" = 150 ] || args+=(--dpi "$1")
  out=$("$host" "${args[@]}" 2>"$work/err") || fail "--render PNG at $1 dpi exited $?: $(cat "$work/err")"
  [ "$out" = "$work/v$1.png" ] || fail "--render should print the file's path, printed: $out"
  head -c 8 "$work/v$1.png" | od -An -tx1 | grep -q '89 50 4e 47 0d 0a 1a 0a' || fail "v$1.png is not a PNG"
  read -r w h < <(png_size "$work/v$1.png")
  [ "$w" -ge $(($2 - 1)) ] && [ "$w" -le $(($2 + 1)) ] || fail "width at $1 dpi: $w, expected $2"
  [ "$h" -gt 0 ] || fail "height at $1 dpi: $h"
done
grep -q . "$work/err" && ! grep -q 'sample scheme' "$work/err" && fail "unexpected messages: $(cat "$work/err")"

# The first run seeded the store; the second and later runs find the default scheme there.
"$host" --store "$work/fresh.db" --render "$work/seed.png" 2>"$work/err" >/dev/null
grep -q 'now holds the sample scheme' "$work/err" || fail "a fresh store is not seeded: $(cat "$work/err")"
"$host" --store "$work/fresh.db" --render "$work/seed.png" 2>"$work/err" >/dev/null
[ ! -s "$work/err" ] || fail "the second run seeds again: $(cat "$work/err")"

# PDF: one page of 261 × 127-odd mm, that is about 740 points wide.
"$host" --store "$store" --render "$work/v.pdf" >/dev/null || fail "--render PDF exited $?"
head -c 5 "$work/v.pdf" | grep -q '%PDF-' || fail "v.pdf is not a PDF"
box=$(grep -a -o 'MediaBox \[[^]]*\]' "$work/v.pdf" | head -1)
pts=$(echo "$box" | awk '{print int($4 + 0.5)}')
[ "$pts" -ge 739 ] && [ "$pts" -le 741 ] || fail "PDF page width: $box"
[ "$(grep -a -c '/Type /Page\b' "$work/v.pdf" || true)" -ge 1 ] || fail "no page in the PDF"

# A voucher of 14 entries on the sample layout's 6 lines: three pages, three PNG files, one PDF of three pages.
{
  echo '{"group": "记", "number": "7", "entries": ['
  for i in $(seq 1 14); do
    [ "$i" -gt 1 ] && echo ','
    echo "{\"summary\": \"第 $i 行\", \"account\": \"1001\", \"debit\": \"$i.50\"}"
  done
  echo ']}'
} >"$work/long.json"
out=$("$host" --store "$store" --voucher "$work/long.json" --render "$work/long.png")
[ "$(echo "$out" | wc -l)" = 3 ] || fail "14 entries on 6 lines should give 3 pages, printed: $out"
for f in long.png long-2.png long-3.png; do [ -s "$work/$f" ] || fail "$f missing"; done
"$host" --store "$store" --voucher "$work/long.json" --render "$work/long.pdf" >/dev/null
[ "$(grep -a -o '/Type /Page\b' "$work/long.pdf" | wc -l)" = 3 ] || fail "the long voucher's PDF should have 3 pages"

# Malformed voucher files: exit 2 and a message with the line and the field.
printf '{\n  "date": "2026-12-22",\n  "entries": [\n    {"debit": "12.345"}\n  ]\n}\n' >"$work/bad1.json"
printf '{\n  "date": "2026-12-22"\n  "period": "x"\n}\n' >"$work/bad2.json"
printf '{\n  "dtae": "2026-12-22"\n}\n' >"$work/bad3.json"
for case in "bad1.json:line 4, column 15: entries[1].debit" "bad2.json:line 3, column 3:" "bad3.json:line 2, column 3: dtae: unknown field"; do
  file=${case%%:*}
  want=${case#*:}
  set +e
  "$host" --store "$store" --voucher "$work/$file" --render "$work/no.png" >/dev/null 2>"$work/err"
  status=$?
  set -e
  [ "$status" = 2 ] || fail "$file: exit status $status, expected 2"
  grep -qF "$want" "$work/err" || fail "$file: message should contain \"$want\": $(cat "$work/err")"
done
[ ! -e "$work/no.png" ] || fail "a malformed voucher still wrote a picture"

# Usage errors give 2; a missing scheme or printer gives 1 with a message.
expect_status() {
  local want=$1 what=$2
  shift 2
  set +e
  "$@" >/dev/null 2>"$work/err"
  local got=$?
  set -e
  [ "$got" = "$want" ] || fail "$what: exit status $got, expected $want ($(cat "$work/err"))"
  [ "$want" = 0 ] || [ -s "$work/err" ] || fail "$what: no message"
}
expect_status 2 "--render to .jpg" "$host" --store "$store" --render "$work/v.jpg"
expect_status 2 "--dpi 0" "$host" --store "$store" --render "$work/v.png" --dpi 0
expect_status 2 "--dpi with PDF" "$host" --store "$store" --render "$work/v.pdf" --dpi 300
expect_status 2 "unknown option" "$host" --store "$store" --frobnicate
expect_status 2 "missing voucher file" "$host" --store "$store" --voucher "$work/none.json" --render "$work/v.png"
expect_status 1 "unknown scheme" "$host" --store "$store" --scheme "没有这个方案" --render "$work/v.png"
expect_status 1 "unknown printer" "$host" --store "$store" --print "no-such-printer-$$"
expect_status 0 "--help" "$host" --help
expect_status 2 "--paper that names no paper" "$host" --store "$store" --print x --paper B7
expect_status 2 "--paper 0x140mm" "$host" --store "$store" --print x --paper 0x140mm
expect_status 2 "--paper with --render" "$host" --store "$store" --render "$work/v.png" --paper A4
expect_status 2 "a flag with a value" "$host" --store "$store" --help=yes
expect_status 2 "--store without a value" "$host" --store
expect_status 2 "an argument that is no option" "$host" --store "$store" voucher.json
expect_status 2 "--dx without --calibrate" "$host" --store "$store" --dx 3
expect_status 2 "--dx past 20 mm" "$host" --calibrate x --dx -21
expect_status 2 "--scale-y past 1.1" "$host" --calibrate x --scale-y 1.2
expect_status 2 "--dy that is no number" "$host" --calibrate x --dy 3mm
expect_status 2 "--calibrate with --print" "$host" --calibrate x --print x
expect_status 2 "--print-calibration with --data-only" "$host" --print-calibration x --data-only
expect_status 2 "--calibrate with --per-sheet" "$host" --calibrate x --per-sheet 2
expect_status 1 "--calibrate of a printer the print service does not know" "$host" --calibrate "no-such-printer-$$" --dx 1
expect_status 1 "--print-calibration on a printer the print service does not know" "$host" --print-calibration "no-such-printer-$$"
# The help explains every option on a line of its own.
"$host" --help >"$work/help"
for option in '--store <FILE> +the profile store' '--lang <CODE> +the session language' '--user <ID> +the current user' \
  '--scheme <NAME> +the scheme' '--voucher <FILE.json> +the voucher' '--render <OUT> +no window' '--dpi <N> +resolution' \
  '--print <PRINTER> +no window: prints' '--paper <SIZE> +the paper' '--out <DIR> +without a display' \
  '--data-only +prints or renders' '--calibrate <PRINTER> +shows' '--dx <MM> +with --calibrate' '--dy <MM> +with --calibrate' \
  '--scale-y <F> +with --calibrate' '--print-calibration <PRINTER> +prints the alignment page'; do
  grep -Eq -- "^  $option" "$work/help" || fail "--help does not explain ${option%% *}: $(cat "$work/help")"
done
# The --name=VALUE forms work as the two-word ones do.
out=$("$host" --store="$store" --render="$work/eq.png" --dpi=100 --lang=ENG --user=0 2>"$work/err") ||
  fail "--name=VALUE forms: $(cat "$work/err")"
[ "$out" = "$work/eq.png" ] && [ -s "$work/eq.png" ] || fail "--render=OUT wrote no picture: $out"
# A file that is not a store is reported and left exactly as it was, never seeded.
printf 'not a store\n' >"$work/notastore.db"
expect_status 1 "a file that is not a store" "$host" --store "$work/notastore.db" --render "$work/v.png"
[ "$(cat "$work/notastore.db")" = "not a store" ] || fail "the file that is not a store was changed"
# A scheme whose main row the store refuses is the store's error, not a missing scheme.
cp "$store" "$work/damaged.db"
sqlite3 "$work/damaged.db" "UPDATE profile_cell SET value = 'x' WHERE value_type = 4"
expect_status 1 "a damaged scheme" "$host" --store "$work/damaged.db" --scheme "" --render "$work/v.png"
grep -q 'cannot be read: .*is damaged' "$work/err" || fail "a damaged scheme is not the store's error: $(cat "$work/err")"

# --data-only: the voucher's data alone, where the whole voucher puts it, without the grid.
if command -v pdftoppm >/dev/null && command -v python3 >/dev/null; then
  "$host" --store "$store" --render "$work/whole.pdf" >/dev/null 2>&1 || fail "--render PDF failed"
  "$host" --store "$store" --render "$work/data.pdf" --data-only >/dev/null 2>"$work/err" || fail "--data-only: $(cat "$work/err")"
  pdftoppm -gray -r 150 -singlefile "$work/whole.pdf" "$work/whole" 2>/dev/null
  pdftoppm -gray -r 150 -singlefile "$work/data.pdf" "$work/data" 2>/dev/null
  read -r stray longest < <(python3 "$(dirname "$0")/measure_page.py" dataonly "$work/whole.pgm" "$work/data.pgm" 150)
  [ "$stray" = 0 ] || fail "--data-only marks $stray pixels the whole voucher leaves blank"
  awk -v l="$longest" 'BEGIN { exit !(l > 1 && l < 25) }' || fail "--data-only: longest line $longest mm (a grid line, or nothing)"
  if command -v pdftotext >/dev/null; then
    pdftotext "$work/data.pdf" - | grep -q 'Accounting Voucher' && fail "--data-only printed the title"
    pdftotext "$work/data.pdf" - | grep -q '0012' || fail "--data-only lacks the voucher number"
  fi
fi

# Without a display and without --render: the voucher goes to a folder and its path is printed.
out=$("$host" --store "$store" --out "$work/shots" 2>"$work/err")
echo "$out" | grep -qx "$work/shots/voucher.png" || fail "headless run should print the voucher's path, printed: $out"
[ -s "$work/shots/voucher.png" ] || fail "headless run wrote no voucher.png"

# What had to give goes to standard error: an unbalanced voucher is rendered all the same (exit 0); a
# value that cannot be printed whole refuses the voucher (exit 1, nothing written), naming the field and
# the column to widen.
echo '{"entries": [{"account": "1002", "debit": "100"}, {"account": "2202", "credit": "99.99"}]}' >"$work/unbalanced.json"
"$host" --store "$store" --lang ENG --voucher "$work/unbalanced.json" --render "$work/unbalanced.png" >/dev/null \
  2>"$work/err" || fail "an unbalanced voucher is refused: $(cat "$work/err")"
grep -qF 'does not balance: debit total 100.00, credit total 99.99' "$work/err" || fail "no unbalance warning: $(cat "$work/err")"
[ -s "$work/unbalanced.png" ] || fail "the unbalanced voucher was not rendered"
long=$(printf '6602 管理费用 - 差旅费 - 华东区 - 第四季度 - 上海分公司 - 市场部 %.0s' 1 2 3)
echo "{\"entries\": [{\"account\": \"$long\", \"debit\": \"1\"}, {\"credit\": \"1\"}]}" >"$work/toolong.json"
for format in png pdf; do
  expect_status 1 "an account that cannot fit ($format)" "$host" --store "$store" --lang ENG --voucher "$work/toolong.json" \
    --render "$work/toolong.$format"
  grep -qF 'of entries[1].account does not fit' "$work/err" && grep -qF 'widen ColWidth(2)' "$work/err" ||
    fail "the refusal should name the field and the column: $(cat "$work/err")"
  [ ! -e "$work/toolong.$format" ] || fail "a voucher that cannot be printed whole was still written ($format)"
done

# The host's own messages in the session's language, as the component's are.
for case in "ENG:no scheme named" "CHS:中没有名为“没有这个方案”的方案" "CHT:中沒有名為「没有这个方案」的方案"; do
  lang=${case%%:*}
  want=${case#*:}
  expect_status 1 "unknown scheme in $lang" "$host" --store "$store" --lang "$lang" --scheme "没有这个方案" --render "$work/v.png"
  grep -qF "$want" "$work/err" || fail "$lang: the message should contain \"$want\": $(cat "$work/err")"
done
expect_status 1 "unknown printer in CHT" "$host" --store "$store" --lang CHT --print "no-such-printer-$$"
grep -qF '沒有名為「no-such-printer' "$work/err" || fail "CHT: the printer's message is not translated: $(cat "$work/err")"

# A display that names no server: --render needs none, and a run that wanted a window goes headless.
unset QT_QPA_PLATFORM
set +e
DISPLAY=:9999 WAYLAND_DISPLAY= "$host" --store "$store" --render "$work/nodisplay.png" >/dev/null 2>"$work/err"
status=$?
set -e
[ "$status" = 0 ] && [ -s "$work/nodisplay.png" ] || fail "--render with an unreachable display: exit $status: $(cat "$work/err")"
set +e
out=$(env -u WAYLAND_DISPLAY DISPLAY=:9999 "$host" --store "$store" --out "$work/nodisplay" 2>"$work/err")
status=$?
set -e
[ "$status" = 0 ] && [ -s "$work/nodisplay/voucher.png" ] || fail "a window run with an unreachable display: exit $status: $(cat "$work/err")"
grep -q 'the display :9999 cannot be reached' "$work/err" || fail "the unreachable display is not reported: $(cat "$work/err")"
export QT_QPA_PLATFORM=offscreen

[ "$failures" = 0 ] || exit 1
echo "ordwen-host end to end: all checks passed"
