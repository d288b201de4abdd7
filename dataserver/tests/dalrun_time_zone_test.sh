#!/usr/bin/env bash
# dalrun_time_zone_test.sh DALRUN DATASERVER [RUNS]: a TIMESTAMP converted to
# an integer in a query counts seconds of the client's local time, summer
# and winter, wherever the dataserver runs: in-process and over TCP from a
# SQLite server in the client's zone, or with RUNS (the test clusters'
# folder) from a server on PostgreSQL in another zone. A SQLite server in
# another zone refuses it (-10114), as its C library keeps one zone. Every
# command runs under a time limit; the server is stopped on every path.
set -uo pipefail
dalrun=$1
dataserver=$2
runs=${3:-}
here=$(dirname "$0")
source "$here/scratch_folders.sh"
source "$here/postgresql_databases.sh"
trap 'cleanup; drop_postgresql_databases' EXIT
export TZ=Europe/Rome

cat > zone.dal <<'DAL'
open database water;
create table moments (k integer, t timestamp);
insert into moments values (1, timestamp('01/15/2026 12:00:00.00'));
insert into moments values (2, timestamp('07/15/2026 12:00:00.00'));
go
select k, integer(t) as n from moments order by k into r;
for each r { print r->k, r->n; }
go
print integer(timestamp('01/15/2026 12:00:00.00')), integer(timestamp('07/15/2026 12:00:00.00'));
DAL
printf '1\n1768474800\n2\n1784109600\n1768474800\n1784109600\n' > client_zone.out
printf 'error -10114: "API"@server, line 1: Function not implemented\n1768474800\n1784109600\n' > other_zone.out
printf 'table meters\ncolumn serial integer not null\nkey serial\nrow 100\n' > fixture.txt

sqlite_folder() {
  rm -rf D
  init_server_users "$dataserver"
  timeout 60 "$dataserver" fixture D water fixture.txt --create op1 || { echo "FAIL fixture"; exit 1; }
}

if [[ -n $runs ]]; then
  TZ=UTC serve_meters_on_postgresql "$runs" "$dataserver" || exit 1
  check_over_tcp "PostgreSQL server in another zone" zone.dal client_zone.out
  exit $((failures > 0))
fi

sqlite_folder
check_in_process "in the client's zone" zone.dal client_zone.out

sqlite_folder
start_server "$dataserver" || { echo "FAIL server did not start"; exit 1; }
check_over_tcp "server in the client's zone" zone.dal client_zone.out
kill "$server_pid" && wait "$server_pid" 2>/dev/null
server_pid=

sqlite_folder
TZ=UTC start_server "$dataserver" || { echo "FAIL server did not start"; exit 1; }
check_over_tcp "SQLite server in another zone" zone.dal other_zone.out
exit $((failures > 0))
