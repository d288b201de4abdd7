#!/usr/bin/env bash
# postgresql_servers_test.sh DALRUN DATASERVER RUNS: two
# "dataserver serve" processes on one PostgreSQL database (a fresh database
# of the ctest run's cluster in RUNS), the second on a copy of the first's
# data folder: eight writers, four through each server, insert 1,000 rows
# each in transactions of 10 while a reader on each server counts the
# table. The table ends with exactly 8,000 rows, each writer's in full; no
# reader sees a transaction in part. Every client has a time limit; every process is stopped and the database
# dropped on every path.
set -uo pipefail
dalrun=$1
dataserver=$2
cluster=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scratch_folders.sh"
source "$here/postgresql_databases.sh"
source "$here/load_clients.sh"

client_seconds=240  # a sanitizer build on two cores is slow under this load
writers=8
rows=1000

trap 'stop_all; cleanup; drop_postgresql_databases' EXIT

# client HOST SCRIPT: runs the script as op1 through HOST in the background,
# its output in SCRIPT.out, its errors in SCRIPT.err, its status in SCRIPT.rc.
client() {
  ( timeout "$client_seconds" "$dalrun" --host "$1" --user op1 --password pw1 "$2" > "$2.out" 2> "$2.err"
    echo $? > "$2.rc" ) &
  pids+=($!)
}

run_on() {
  timeout "$client_seconds" "$dalrun" --host "$1" --user op1 --password pw1 "$2" 2>&1
}

fresh_postgresql_database "$cluster" || { echo "FAIL no PostgreSQL database"; exit 1; }
printf 'pw1\n' | timeout 30 "$dataserver" init D --user op1 --postgresql "$postgresql_conninfo" > /dev/null ||
  { echo "FAIL init"; exit 1; }
timeout 60 "$dataserver" fixture D water "$templates/fixture.txt" --create op1 || { echo "FAIL fixture"; exit 1; }
cp -r D D2

started=$SECONDS
serve_folder D
first_pid=$served_pid first_port=$served_port
serve_folder D2
printf 'Acqua:tcp:127.0.0.1:%s\nAcqua2:tcp:127.0.0.1:%s\n' "$first_port" "$served_port" > hosts.cl1
for w in $(seq 0 $((writers - 1))); do
  script writer.dal "w$w.dal" WRITER="$w" ROWS=$rows LOCKMS=1000
  if ((w % 2)); then client Acqua2 "w$w.dal"; else client Acqua "w$w.dal"; fi
done
script reader.dal r1.dal READS=200
client Acqua r1.dal
script reader.dal r2.dal READS=200
client Acqua2 r2.dal
for pid in "${pids[@]}"; do [[ $pid == "$first_pid" || $pid == "$served_pid" ]] || wait "$pid" 2>/dev/null; done
check_load $writers r1.dal r2.dal
script tally.dal tally.dal WRITERS=$writers
expected=$(for w in $(seq 0 $((writers - 1))); do echo "$w $rows 1 $rows"; done; echo "total $((writers * rows))")
for host in Acqua Acqua2; do
  actual=$(run_on $host tally.dal)
  [[ $actual == "$expected" ]] || fail "the table after the load, read through $host: $actual"
done
echo "load: $((writers * rows)) rows through two servers in $((SECONDS - started)) s, $retries transactions retried"

exit $((failures > 0))
