#!/usr/bin/env bash
# run_server_golden.sh DALRUN DATASERVER SCRIPT.dal: loads fixture.txt from
# the script's folder into a fresh data folder as database "water"; a
# SCRIPT.init beside the script becomes the session's "initialize.dal"
# (its global procedures reach the script's session). It then runs
# the script as user op1 against "dataserver serve" over loopback TCP and
# against the in-process dataserver over a fresh copy, and compares both
# outputs with SCRIPT.out. Over TCP the hosts Acqua and Acqua2 both name the
# server (in-process, any host does), so a script can log in a second time
# as another user. With a SCRIPT.plan beside it and the optimizer on, the
# in-process run also dumps the plans it sends and compares them with that
# file. The query corpus (sql/server) also runs over the shared-memory
# transport, the server published under a name of the run's own. With the
# optimizer on, the TCP run is repeated against a server that takes the
# other byte order. Every command has a time limit; the server is stopped
# on every path.
#
# With "--postgresql CONNINFO_FILE" the data folder keeps its databases in a
# fresh PostgreSQL database of the cluster that file reaches (dropped at the
# end), and the script runs once, over TCP: the backend is what is under
# test there, not the transports.
set -uo pipefail
dalrun=$1
dataserver=$2
script=$3
postgresql_cluster=
if [[ ${4:-} == --postgresql ]]; then postgresql_cluster=${5:?conninfo file}; fi
expected=${script%.dal}.out
fixture=$(dirname "$script")/fixture.txt
tests_dir=$(cd "$(dirname "$0")/../../dataserver/tests" && pwd)
source "$tests_dir/scratch_folders.sh"
source "$tests_dir/postgresql_databases.sh"
trap 'cleanup; drop_postgresql_databases' EXIT
export TZ=UTC

# Each run starts from a freshly loaded fixture, so that scripts which
# change rows give the same output both times.
prepare() {
  rm -rf D
  local backend=()
  if [[ -n $postgresql_cluster ]]; then
    fresh_postgresql_database "$postgresql_cluster" || { echo "FAIL no PostgreSQL database"; exit 1; }
    backend=(--postgresql "$postgresql_conninfo")
  fi
  # Generous: a sanitizer build making its catalog on a busy two-core machine.
  printf 'pw1\n' | timeout 60 "$dataserver" init D --user op1 "${backend[@]}" > /dev/null || { echo "FAIL init"; exit 1; }
  timeout 60 "$dataserver" fixture D water "$fixture" --create op1 || { echo "FAIL fixture"; exit 1; }
}
name=$(basename "$script" .dal)
check_seconds=60
[[ -f ${script%.dal}.init ]] && cp "${script%.dal}.init" initialize.dal

prepare
start_server "$dataserver" || { echo "FAIL server did not start"; exit 1; }
check_over_tcp "$name" "$script" "$expected" Acqua Acqua2
kill "$server_pid" && wait "$server_pid" 2>/dev/null
server_pid=
[[ -n $postgresql_cluster ]] && exit $((failures > 0))

# Once more against a server that speaks big-endian order, so that every
# request, reply, row and dictionary crosses the byte-order conversions.
if [[ ${BRENVOX_OPTIMIZER:-on} != off ]]; then
  prepare
  start_server "$dataserver" --peer-order big || { echo "FAIL big-endian server did not start"; exit 1; }
  check_over_tcp "$name.peer_order_big" "$script" "$expected" Acqua Acqua2
  kill "$server_pid" && wait "$server_pid" 2>/dev/null
  server_pid=
fi

if [[ $script == */sql/server/* ]]; then
  prepare
  service=Golden$$
  start_server "$dataserver" --ipc "$service" || { echo "FAIL server did not start"; exit 1; }
  printf 'Acqua:ipc:\\n%s\nAcqua2:ipc:\\n%s\n' "$service" "$service" > hosts.cl1
  check "$name over ipc" "$script" "$expected" "$dalrun" --host Acqua --user op1 --password pw1
  kill "$server_pid" && wait "$server_pid" 2>/dev/null
  server_pid=
fi

prepare
plans=${script%.dal}.plan
plan_dump=
if [[ -f $plans && ${BRENVOX_OPTIMIZER:-on} != off ]]; then
  plan_dump=$PWD/plans.txt
  : > "$plan_dump"
fi
BRENVOX_PLAN_DUMP=$plan_dump check_in_process "$name" "$script" "$expected"
if [[ -n $plan_dump ]] && ! diff -u "$plans" "$plan_dump"; then
  echo "FAIL $name plans"
  failures=$((failures + 1))
fi
exit $((failures > 0))
