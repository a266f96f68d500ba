#!/usr/bin/env bash
# Runs a command against a throwaway PostgreSQL cluster of its own, and stops the cluster afterwards,
# also when the command fails or the script is interrupted.
#
#   tests/pgcluster.sh COMMAND [ARGS...]
#
# The cluster lives in a temporary folder, listens only on a Unix socket in that folder (no TCP port),
# and trusts local connections. COMMAND sees:
#   ORDWEN_TEST_PG       keyword string of the cluster's "postgres" database, as its superuser
#   ORDWEN_TEST_PG_DIR   the cluster's folder (socket, data, log)
#   ORDWEN_TEST_PG_CTL   a command that runs pg_ctl on the cluster (e.g. "$ORDWEN_TEST_PG_CTL restart -m fast")
# Exits 77 (skipped) when the server programs are not installed, else with COMMAND's status.
set -uo pipefail

bindir=""
for d in /usr/lib/postgresql/*/bin; do
  [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ] && bindir="$d"
done
if [ -z "$bindir" ] && command -v initdb >/dev/null && command -v pg_ctl >/dev/null; then
  bindir="$(dirname "$(command -v initdb)")"
fi
if [ -z "$bindir" ]; then
  echo "pgcluster: PostgreSQL server programs (initdb, pg_ctl) not found; skipped" >&2
  exit 77
fi

dir="$(mktemp -d /tmp/ordwen-pg.XXXXXX)"
chmod 0755 "$dir"
# initdb refuses to run as root: the cluster then belongs to an unprivileged user.
as=()
owner="$(id -un)"
if [ "$(id -u)" -eq 0 ]; then
  owner=nobody
  chown "$owner" "$dir"
  as=(setpriv --reuid="$owner" --regid=nogroup --clear-groups --)
fi

ctl() { "${as[@]}" env -i PATH=/usr/bin:/bin "$bindir/pg_ctl" -D "$dir/data" -l "$dir/log" -w -t 60 "$@"; }

cleanup() {
  ctl stop -m immediate >/dev/null 2>&1
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if ! "${as[@]}" env -i PATH=/usr/bin:/bin "$bindir/initdb" -D "$dir/data" -U "$owner" -A trust -E UTF8 \
    --no-locale --no-sync >"$dir/initdb.log" 2>&1; then
  cat "$dir/initdb.log" >&2
  exit 1
fi
cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$dir'
fsync = off
full_page_writes = off
max_connections = 60
CONF
if ! ctl start >/dev/null; then
  cat "$dir/log" >&2
  exit 1
fi

export ORDWEN_TEST_PG="host=$dir dbname=postgres user=$owner"
export ORDWEN_TEST_PG_DIR="$dir"
export ORDWEN_TEST_PG_CTL="${as[*]} env -i PATH=/usr/bin:/bin $bindir/pg_ctl -D $dir/data -l $dir/log -w -t 60"
"$@"
