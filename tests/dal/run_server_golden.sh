#!/usr/bin/env bash
# run_server_golden.sh DALRUN DATASERVER SCRIPT.dal: loads fixture.txt from
# the script's folder into a fresh data folder as database "water", then runs
# the script as user op1 against "dataserver serve" over loopback TCP and
# against the in-process dataserver over a second such folder, and compares both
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

# Each run gets its own data folder, so that scripts which change rows
# start from the fixture both times.
prepare() {  # FOLDER
  printf 'pw1\n' | timeout 30 "$dataserver" init "$1" --user op1 > /dev/null || { echo "FAIL init"; exit 1; }
  timeout 30 "$dataserver" fixture "$1" water "$fixture" --create op1 || { echo "FAIL fixture"; exit 1; }
}
prepare D
prepare E
"$dataserver" serve D --tcp 127.0.0.1:0 --port-file D/port 2>/dev/null &
server_pid=$!
for _ in $(seq 100); do [[ -s D/port ]] && break; sleep 0.1; done
[[ -s D/port ]] || { echo "FAIL server did not start"; exit 1; }

check() {  # NAME COMMAND...
  local name=$1
  shift
  timeout 60 "$@" "$script" > actual 2>/dev/null
  if ! diff -u "$expected" actual; then
    echo "FAIL $name"
    failures=$((failures + 1))
  fi
}

printf 'Acqua:tcp:127.0.0.1:%s\n' "$(cat D/port)" > hosts.cl1
check "over tcp" "$dalrun" --host Acqua --user op1 --password pw1
rm hosts.cl1
check "in-process" env BRENVOX_DATA_DIR=E "$dalrun" --host Acqua --user op1 --password pw1
exit $((failures > 0))
