# A private CUPS scheduler for the print tests, sourced by them: checks what it needs (root, cupsd,
# cups-pdf, pdfinfo; exit 77 to skip otherwise), starts cupsd on a temporary folder $work (a Unix
# socket, no network port), defines add_printer NAME PPD OPTIONS... for more cups-pdf printers (their
# PDFs go to $work/out/NAME) and finished_pdf NAME (a printer's newest finished PDF), and adds the
# default printer OrdwenPDF on the paper $first_paper. The scheduler, the printers' files in /etc/cups
# and $work go when the script exits.
skip() { echo "skipped: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "needs root"
command -v cupsd >/dev/null || skip "cupsd is not installed"
command -v pdfinfo >/dev/null || skip "pdfinfo (poppler-utils) is not installed"
[ -x /usr/lib/cups/backend/cups-pdf ] || skip "printer-driver-cups-pdf is not installed"
ppd=$(ls /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null || true)
[ -n "$ppd" ] || skip "the cups-pdf PPD is missing"
# The host's messages as an English session words them.
export LC_ALL=C.UTF-8
unset LANGUAGE

work=$(mktemp -d /tmp/ordwen-cups-XXXXXX)
instance=ordwen$$
# cups-pdf reads the configuration of an instance from /etc/cups only; ours name the output folders,
# one instance (and one folder) per printer.
confs=()
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  for c in "${confs[@]}"; do rm -f "$c"; done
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
# A cups-pdf printer NAME with PPD and lpadmin options; its PDFs go to $work/out/NAME.
add_printer() {
  local name=$1 file=$2
  shift 2
  local conf=/etc/cups/cups-pdf-$instance-$name.conf
  confs+=("$conf")
  mkdir -p "$work/out/$name"
  chmod 1777 "$work/out/$name"
  printf 'Out %s\nAnonDirName %s\nLabel 0\nTitlePref 0\nGrp root\n' "$work/out/$name" "$work/out/$name" >"$conf"
  lpadmin -p "$name" -E -v "cups-pdf:/$instance-$name" -P "$file" "$@"
}
# The scheduler may answer before it accepts administration requests; give those a few seconds too.
added=
for _ in $(seq 1 50); do
  if add_printer OrdwenPDF "$ppd" -o PageSize="$first_paper" 2>"$work/lpadmin.err"; then
    added=1
    break
  fi
  sleep 0.1
done
[ -n "$added" ] || { cat "$work/lpadmin.err" >&2; exit 1; }
lpadmin -d OrdwenPDF

# The finished PDF of printer NAME (the newest), waiting up to 120 s for the job to leave the queue.
# cups-pdf writes the file while the job is still listed; a finished PDF ends with its trailer.
finished_pdf() {
  local pdf
  for _ in $(seq 1 600); do
    pdf=$(ls -t "$work/out/$1"/*.pdf 2>/dev/null | head -1 || true)
    if [ -n "$pdf" ] && [ -z "$(lpstat -o "$1" 2>/dev/null)" ] && tail -c 64 "$pdf" | grep -aq '%%EOF'; then
      echo "$pdf"
      return 0
    fi
    sleep 0.2
  done
  return 1
}
