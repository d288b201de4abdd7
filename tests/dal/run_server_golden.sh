#!/usr/bin/env bash
# run_server_golden.sh DALRUN DATASERVER SCRIPT.dal: loads fixture.txt from
# the script's folder into a fresh data folder as database "water", then runs
# the script as user op1 against "dataserver serve" over loopback TCP and
# against the in-process dataserver over the same folder, and compares both
# outputs with SCRIPT.out. Every command has a time limit; the server is
# stopped on every path.
set -uo pipefail
dalrun=$1
dataserver=$2
script=$3
expected=${script%.dal}.out
fixture=$(dirname "$script")/fixture.txt
source "$(dirname "$0")/../../dataserver/tests/scratch_folders.sh"
export TZ=UTC

printf 'pw1\n' | timeout 30 "$dataserver" init D --user op1 > /dev/null || { echo "FAIL init"; exit 1; }
timeout 30 "$dataserver" fixture D water "$fixture" --create op1 || { echo "FAIL fixture"; exit 1; }
start_server "$dataserver" || { echo "FAIL server did not start"; exit 1; }

check_seconds=60
check_both_ways "$(basename "$script" .dal)" "$script" "$expected"
exit $((failures > 0))
