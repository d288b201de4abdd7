#!/usr/bin/env bash
# run_server_golden.sh DALRUN DATASERVER SCRIPT.dal [--fixtures RUNS]
#   [--postgresql RUNS] WAY...:
# loads fixture.txt from the script's folder into a data folder as database
# "water" (with "--fixtures RUNS", once per ctest run: RUNS as
# fixture_runs.sh has it); a SCRIPT.init beside the script becomes the session's
# "initialize.dal" (its global procedures reach the script's session). It
# then runs the script as user op1 once each WAY, each on a fresh copy of
# that data folder, and compares every output with SCRIPT.out:
#   in-process   the in-process dataserver over the data folder
#   tcp          "dataserver serve" over loopback TCP
#   tcp-big      the same against a server that takes the other byte order,
#                so that every request, reply, row and dictionary crosses
#                the byte-order conversions
#   ipc          the shared-memory transport, the server published under a
#                name of the run's own
# Over a server the hosts Acqua and Acqua2 both name it (in-process, any
# host does), so a script can log in a second time as another user. With a
# SCRIPT.plan beside it and the optimizer on, the in-process run also dumps
# the plans it sends and compares them with that file.
#
# tests/CMakeLists.txt runs every script in-process with the optimizer on
# and over TCP with it off, so each script's output is checked on both of
# those transports and both optimizer settings; and over TCP on PostgreSQL
# with the optimizer on and off. tcp-big and ipc carry the same requests
# through other framing only, so they run a smaller set (transport_scripts
# there) chosen so that each still carries every kind of request and reply:
# row blocks, changes, definitions and the dictionary, long values and the
# server's errors.
#
# With "--postgresql RUNS" the data folder keeps its databases on the
# PostgreSQL cluster of the ctest run (RUNS as postgresql_databases.sh has
# it): the fixture is loaded once per run and folder into a template
# database, and each way runs on a fresh database made from that template.
# Every command has a time limit; the server is stopped on every path.
set -uo pipefail
dalrun=$1
dataserver=$2
script=$3
shift 3
sqlite_runs=
postgresql_runs=
while [[ ${1:-} == --* ]]; do
  case $1 in
    --fixtures) sqlite_runs=${2:?runs folder} ;;
    --postgresql) postgresql_runs=${2:?runs folder} ;;
    *) echo "FAIL unknown option $1"; exit 1 ;;
  esac
  shift 2
done
ways=("$@")
((${#ways[@]})) || { echo "FAIL no way to run $script"; exit 1; }
expected=${script%.dal}.out
fixture=$(dirname "$script")/fixture.txt
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../dataserver/tests/scratch_folders.sh"
source "$here/../../dataserver/tests/postgresql_databases.sh"
source "$here/golden_fixtures.sh"
trap 'cleanup; drop_postgresql_databases' EXIT
export TZ=UTC

name=$(basename "$script" .dal)
check_seconds=60
[[ -f ${script%.dal}.init ]] && cp "${script%.dal}.init" initialize.dal

if [[ -n $postgresql_runs ]]; then
  postgresql_fixture "$postgresql_runs" "$dataserver" "$fixture" || { echo "FAIL no PostgreSQL fixture"; exit 1; }
else
  sqlite_fixture "$sqlite_runs" "$dataserver" "$fixture" || exit 1
fi

# serve WAY OPTION...: a server on D, named as hosts Acqua and Acqua2.
serve() {
  local way=$1
  shift
  start_server "$dataserver" "$@" || { echo "FAIL $way server did not start"; exit 1; }
}

stop_server() {
  kill "$server_pid" && wait "$server_pid" 2>/dev/null
  server_pid=
}

for way in "${ways[@]}"; do
  fresh_data_folder || { echo "FAIL no fresh data folder"; exit 1; }
  case $way in
    in-process)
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
      ;;
    tcp)
      serve "$way"
      check_over_tcp "$name" "$script" "$expected" Acqua Acqua2
      stop_server
      ;;
    tcp-big)
      serve "$way" --peer-order big
      check_over_tcp "$name.peer_order_big" "$script" "$expected" Acqua Acqua2
      stop_server
      ;;
    ipc)
      service=Golden$$
      serve "$way" --ipc "$service"
      printf 'Acqua:ipc:\\n%s\nAcqua2:ipc:\\n%s\n' "$service" "$service" > hosts.cl1
      check "$name over ipc" "$script" "$expected" "$dalrun" --host Acqua --user op1 --password pw1
      stop_server
      ;;
    *) echo "FAIL unknown way $way"; exit 1 ;;
  esac
done
exit $((failures > 0))
