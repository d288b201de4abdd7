#!/usr/bin/env bash
# The private PostgreSQL cluster of one build tree's tests.
#   test_cluster.sh start STATE_DIR   stops a cluster a killed run left, then
#                                     makes and starts a fresh one
#   test_cluster.sh stop STATE_DIR    stops the cluster and removes it
# STATE_DIR (in the build tree) holds "cluster", the cluster's folder, and
# "conninfo", what a test passes to connect. The cluster lives in a private
# folder of its own under /tmp: a Unix socket path must stay under 108
# bytes, and the server's unprivileged user must reach the folder, which a
# build tree in root's home does not allow. The folder is 0700 and holds the
# data, the log and the only socket the server listens on (no TCP), so
# "trust" lets in only the folder's owner and root; there is no password.
set -euo pipefail

command=${1:?start or stop}
state=${2:?state folder}
superuser=brenvox

bin_dir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[[ -x $bin_dir/initdb && -x $bin_dir/pg_ctl ]] || { echo "no PostgreSQL server programs found" >&2; exit 1; }

# PostgreSQL refuses to run as root; root runs it as "nobody".
as_server_user() {
  if [[ $(id -u) -eq 0 ]]; then runuser -u nobody -- "$@"; else "$@"; fi
}

stop_cluster() {
  [[ -f $state/cluster ]] || return 0
  local folder
  folder=$(cat "$state/cluster")
  case $folder in /tmp/brenvox-pgtest.*) ;; *) echo "refusing to remove $folder" >&2; return 1 ;; esac
  if [[ -f $folder/data/postmaster.pid ]]; then
    as_server_user "$bin_dir/pg_ctl" -D "$folder/data" -m fast -w -t 20 stop >/dev/null 2>&1 \
      || as_server_user "$bin_dir/pg_ctl" -D "$folder/data" -m immediate -w -t 10 stop >/dev/null 2>&1 \
      || true
  fi
  rm -rf "$folder"
  rm -f "$state/cluster" "$state/conninfo"
}

start_cluster() {
  mkdir -p "$state"
  stop_cluster
  local folder
  folder=$(mktemp -d /tmp/brenvox-pgtest.XXXXXX)
  echo "$folder" > "$state/cluster"
  [[ $(id -u) -eq 0 ]] && chown nobody: "$folder"
  if ! as_server_user "$bin_dir/initdb" -D "$folder/data" -U "$superuser" --auth=trust --encoding=UTF8 \
         --locale=C --no-sync >"$folder/initdb.log" 2>&1; then
    cat "$folder/initdb.log" >&2
    exit 1
  fi
  if ! as_server_user "$bin_dir/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 90 \
         -o "-c listen_addresses='' -k $folder -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
         start >/dev/null; then
    cat "$folder/server.log" >&2
    exit 1
  fi
  echo "host=$folder dbname=postgres user=$superuser" > "$state/conninfo"
}

case $command in
  start) start_cluster ;;
  stop) stop_cluster ;;
  *) echo "usage: $0 start|stop STATE_DIR" >&2; exit 2 ;;
esac
