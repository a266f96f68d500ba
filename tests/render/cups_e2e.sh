#!/usr/bin/env bash
# Printing through CUPS end to end: starts a cupsd of its own on a temporary folder (a Unix socket,
# no network port) with a PDF printer (cups-pdf), prints the sample voucher with `ordwen-host --print`,
# and measures the page the printer produced. Needs root (cups-pdf runs as root) and Debian's cups and
# printer-driver-cups-pdf; without them the case is skipped (exit 77).
set -euo pipefail
host=$1
skip() { echo "skipped: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "needs root"
command -v cupsd >/dev/null || skip "cupsd is not installed"
[ -x /usr/lib/cups/backend/cups-pdf ] || skip "printer-driver-cups-pdf is not installed"
ppd=$(ls /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null || true)
[ -n "$ppd" ] || skip "the cups-pdf PPD is missing"

work=$(mktemp -d /tmp/ordwen-cups-XXXXXX)
instance=ordwen$$
# cups-pdf reads the configuration of an instance from /etc/cups only; ours names the output folder.
conf=/etc/cups/cups-pdf-$instance.conf
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -f "$conf"
  [ -n "${ORDWEN_KEEP_CUPS:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
mkdir -p "$work/etc/ppd" "$work/spool" "$work/tmp" "$work/cache" "$work/state" "$work/log" "$work/out"
chmod 1777 "$work/out" "$work/tmp"
cat >"$work/etc/cupsd.conf" <<CONF
Listen $work/cups.sock
LogLevel debug
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$work/etc/cups-files.conf" <<CONF
ServerRoot $work/etc
RequestRoot $work/spool
TempDir $work/tmp
CacheDir $work/cache
StateDir $work/state
ServerBin /usr/lib/cups
DataDir /usr/share/cups
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
FileDevice No
Sandboxing Relaxed
CONF
cat >"$conf" <<CONF
Out $work/out
AnonDirName $work/out
Label 0
TitlePref 0
Grp root
CONF

cupsd -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" &
pid=$!
export CUPS_SERVER=$work/cups.sock
# `lpstat -r` exits 0 whether or not the scheduler answers; only its text tells.
running() { [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ]; }
for _ in $(seq 1 300); do
  running && break
  sleep 0.1
done
running || { cat "$work/log/error_log" >&2 || true; skip "cupsd did not start here"; }
# The scheduler may answer before it accepts administration requests; give those a few seconds too.
added=
for _ in $(seq 1 50); do
  if lpadmin -p OrdwenPDF -E -v "cups-pdf:/$instance" -P "$ppd" -o PageSize=A4 2>"$work/lpadmin.err"; then
    added=1
    break
  fi
  sleep 0.1
done
[ -n "$added" ] || { cat "$work/lpadmin.err" >&2; exit 1; }
lpadmin -d OrdwenPDF

export QT_QPA_PLATFORM=offscreen
"$host" --store "$work/profile.db" --print OrdwenPDF 2>"$work/host.err" || { cat "$work/host.err" >&2; exit 1; }
cat "$work/host.err"

# Wait for the job to leave the queue and its PDF to appear.
# cups-pdf writes the file while the job is still listed; a finished PDF ends with its trailer.
done_pdf=
for _ in $(seq 1 600); do
  pdf=$(find "$work/out" -name '*.pdf' -size +1k 2>/dev/null | head -1)
  if [ -n "$pdf" ] && [ -z "$(lpstat -o 2>/dev/null)" ] && tail -c 64 "$pdf" | grep -aq '%%EOF'; then
    done_pdf=$pdf
    break
  fi
  sleep 0.2
done
pdf=$done_pdf
[ -n "$pdf" ] || { echo "the printer produced no finished PDF within 120 s" >&2; tail -40 "$work/log/error_log" >&2; exit 1; }

# The sample voucher with its margins is 261 mm wide: on A4 it is printed across the paper, so the
# page the printer made is A4 landscape, 842 × 595 points.
box=$(grep -a -o 'MediaBox *\[[^]]*\]' "$pdf" | head -1 | tr -d '[]')
read -r _ x0 y0 x1 y1 <<<"$box"
w=$(awk -v a="$x0" -v b="$x1" 'BEGIN { printf "%d", (b - a) + 0.5 }')
h=$(awk -v a="$y0" -v b="$y1" 'BEGIN { printf "%d", (b - a) + 0.5 }')
echo "printed page: $w x $h points ($pdf)"
if ! { [ "$w" -ge 840 ] && [ "$w" -le 844 ] && [ "$h" -ge 593 ] && [ "$h" -le 597 ]; } \
  && ! { [ "$h" -ge 840 ] && [ "$h" -le 844 ] && [ "$w" -ge 593 ] && [ "$w" -le 597 ]; }; then
  echo "the printed page is not A4: $box" >&2
  exit 1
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
  }' || exit 1
fi
echo "printing through CUPS: all checks passed"
