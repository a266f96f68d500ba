# Printer calibration and data-only printing through the cupsd of cups_e2e.sh, which sources this
# file once its printers are set up (it uses $host, $work, fail, finished_pdf and the stationery
# scheme from there). Pages are measured at 300 dpi with pdftoppm and measure_page.py.
# (cups-pdf turns the fonts into Type 3 glyphs without text, so what is printed is measured, not read.)
here=$(dirname "${BASH_SOURCE[0]}")
measure() { python3 "$here/measure_page.py" "$@"; }
# The calibration file of this run only.
export XDG_CONFIG_HOME=$work/config
calibration=$XDG_CONFIG_HOME/ordwen/printers.ini

# run_host NAME ARGS...: runs the host, its status in $status, stdout in $work/NAME.out, stderr in .err.
run_host() {
  local name=$1
  shift
  set +e
  "$host" --store "$work/profile.db" "$@" >"$work/$name.out" 2>"$work/$name.err"
  status=$?
  set -e
}
# to_pgm PDF DPI: the first page as a grey PGM beside the PDF; its path.
to_pgm() {
  pdftoppm -gray -r "$2" -f 1 -l 1 -singlefile "$1" "${1%.pdf}-$2" 2>/dev/null && echo "${1%.pdf}-$2.pgm"
}
# near GOT WANT TOLERANCE: whether two numbers are that close.
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; exit !(d <= t && d >= -t) }'; }

# The alignment page on A4 as it is marked: a mark 20 mm in from each corner and one in the middle.
marks=(20,20 190,20 105,148.5 20,277 190,277)
alignment_case() { # WHAT DX DY SCALE: prints the page on OrdwenPDF and measures it
  local what=$1 dx=$2 dy=$3 scale=$4
  rm -f "$work/out/OrdwenPDF"/*.pdf
  run_host align --print-calibration OrdwenPDF
  [ "$status" = 0 ] || { fail "$what: --print-calibration exited $status: $(cat "$work/align.err")"; return; }
  grep -Eqx 'OrdwenPDF-[0-9]+' "$work/align.out" || fail "$what: the job's name is [$(cat "$work/align.out")]"
  local pdf pgm
  pdf=$(finished_pdf OrdwenPDF) || { fail "$what: no alignment page within 120 s"; return; }
  cp "$pdf" "$work/align-$dx.pdf"
  pdf=$work/align-$dx.pdf
  [ "$(page_size "$pdf")" = "595 842" ] || fail "$what: the alignment page is $(page_size "$pdf") points, not A4 upright"
  pgm=$(to_pgm "$pdf" 300)
  # Where the calibration should have put each mark; each is measured near there.
  local wanted=() spot x y
  for spot in "${marks[@]}"; do
    IFS=, read -r x y <<<"$spot"
    wanted+=("$(awk -v x="$x" -v y="$y" -v dx="$dx" -v dy="$dy" -v s="$scale" 'BEGIN { print x + dx "," y * s + dy }')")
  done
  local k=0 wx wy
  while read -r mx my; do
    IFS=, read -r x y <<<"${marks[$k]}"
    IFS=, read -r wx wy <<<"${wanted[$k]}"
    echo "$what: mark $x,$y mm landed at $mx,$my mm (expected $wx,$wy)"
    near "$mx" "$wx" 0.2 && near "$my" "$wy" 0.2 || fail "$what: the mark $x,$y is at $mx,$my mm, expected $wx,$wy"
    k=$((k + 1))
  done < <(measure marks "$pgm" 300 "${wanted[@]}")
  [ "$k" = "${#marks[@]}" ] || fail "$what: $k marks measured"
  if [ "$dx" = 0 ]; then
    # The top ruler: a tick each millimetre from the paper's edge.
    measure ticks "$pgm" 300 | tr ' ' '\n' | awk '
      { if ($1 - (NR - 1) > 0.1 || $1 - (NR - 1) < -0.1) { print "tick " NR - 1 " at " $1 " mm"; bad = 1; exit } }
      END { if (!bad && NR < 200) { print NR " ticks"; bad = 1 } exit bad }' || fail "$what: the ruler's ticks are off"
  fi
}

alignment_case "alignment page, no calibration" 0 0 1
run_host set --calibrate OrdwenPDF --dx 3 --dy -2 --scale-y 1.02
[ "$status" = 0 ] || fail "--calibrate exited $status: $(cat "$work/set.err")"
[ "$(cat "$work/set.out")" = "OrdwenPDF: dx 3.00 mm, dy -2.00 mm, scale-y 1.0200" ] || fail "--calibrate said [$(cat "$work/set.out")]"
[ "$(stat -c %a "$calibration")" = 600 ] || fail "the calibration file's mode is $(stat -c %a "$calibration")"
run_host show --calibrate ordwenpdf
[ "$(cat "$work/show.out")" = "ordwenpdf: dx 3.00 mm, dy -2.00 mm, scale-y 1.0200" ] || fail "--calibrate alone said [$(cat "$work/show.out")]"
alignment_case "alignment page, dx 3 dy -2 scale-y 1.02" 3 -2 1.02

# A voucher on the stationery printer, upright: moved and stretched by that printer's calibration alone.
voucher_box() { # NAME ARGS...: prints on OrdwenVoucher, the box of what was marked in $work/NAME.box
  echo "0 0 0 0" >"$work/$1.box"
  rm -f "$work/out/OrdwenVoucher"/*.pdf
  run_host "$@"
  [ "$status" = 0 ] || { fail "$1: --print exited $status: $(cat "$work/$1.err")"; return 1; }
  local pdf
  pdf=$(finished_pdf OrdwenVoucher) || { fail "$1: no finished PDF"; return 1; }
  cp "$pdf" "$work/$1.pdf"
  measure box "$(to_pgm "$work/$1.pdf" 300)" 300 >"$work/$1.box"
}
voucher_box plain --print OrdwenVoucher --scheme stationery || true
read -r l0 t0 r0 b0 <"$work/plain.box"
run_host set2 --calibrate OrdwenVoucher --dx 3 --dy -2 --scale-y 1.02
voucher_box moved --print OrdwenVoucher --scheme stationery || true
read -r l1 t1 r1 b1 <"$work/moved.box"
echo "voucher on the stationery: $l0 $t0 $r0 $b0 mm, calibrated $l1 $t1 $r1 $b1 mm"
for pair in "$l1 $l0 + 3" "$r1 $r0 + 3" "$t1 $t0 * 1.02 - 2" "$b1 $b0 * 1.02 - 2"; do
  read -r got base rest <<<"$pair"
  want=$(awk "BEGIN { print $base $rest }")
  near "$got" "$want" 0.2 || fail "the calibrated voucher's edge is at $got mm, expected $want ($base $rest)"
done
# The data alone, on the same printer and calibration: where the whole voucher puts it, without the form.
voucher_box data --print OrdwenVoucher --scheme stationery --data-only || true
read -r dl dt dr db <"$work/data.box"
awk -v l="$dl" -v t="$dt" -v r="$dr" -v b="$db" -v L="$l1" -v T="$t1" -v R="$r1" -v B="$b1" \
  'BEGIN { exit !(r > l && b > t && l >= L - 0.2 && t >= T - 0.2 && r <= R + 0.2 && b <= B + 0.2) }' ||
  fail "the data-only print marks $dl $dt $dr $db mm, outside the whole voucher's $l1 $t1 $r1 $b1 mm"
read -r stray longest < <(measure dataonly "$(to_pgm "$work/moved.pdf" 150)" "$(to_pgm "$work/data.pdf" 150)" 150)
echo "data only: $stray stray pixels, longest line $longest mm"
[ "$stray" = 0 ] || fail "the data-only print marks $stray pixels the whole print leaves blank"
near "$longest" 0 25 || fail "the data-only print has a line of $longest mm: a grid line"

# Refused: an offset out of range (exit 2), a printer the print service does not know, a calibration
# file that others can write (nothing printed).
run_host bad --calibrate OrdwenPDF --dx 20.5
[ "$status" = 2 ] && grep -q -- '--dx needs a number from -20 to 20' "$work/bad.err" || fail "--dx 20.5: exit $status: $(cat "$work/bad.err")"
run_host bad --calibrate OrdwenPDF --scale-y 1.2
[ "$status" = 2 ] || fail "--scale-y 1.2: exit $status"
run_host bad --calibrate NoSuchPrinter --dx 1
[ "$status" = 1 ] && grep -q 'no printer named "NoSuchPrinter"' "$work/bad.err" || fail "an unknown printer: exit $status: $(cat "$work/bad.err")"
chmod 666 "$calibration"
rm -f "$work/out/OrdwenPDF"/*.pdf
run_host bad --print OrdwenPDF
[ "$status" = 1 ] && grep -q 'is writable by other users' "$work/bad.err" || fail "a calibration file others can write: exit $status: $(cat "$work/bad.err")"
[ ! -s "$work/bad.out" ] || fail "printed with a calibration file others can write: $(cat "$work/bad.out")"
chmod 600 "$calibration"
