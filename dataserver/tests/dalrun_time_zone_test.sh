#!/usr/bin/env bash
# dalrun_time_zone_test.sh DALRUN DATASERVER [RUNS]: a TIMESTAMP converted to
# an integer, in a query and in a view, counts seconds of the client's local
# time (kept at 32 bits) for clients in Rome, New York and Lord Howe (a
# half-hour change), winter and summer, before 1970 and past 2038: in-process
# (the server in the client's zone), and over TCP from a SQLite server in
# universal time or, with RUNS (the test clusters' folder), from a server on
# PostgreSQL in universal time. The expected counts are the C library's in
# each zone. Every command runs under a time limit; the server is stopped on
# every path.
set -uo pipefail
dalrun=$1
dataserver=$2
runs=${3:-}
here=$(dirname "$0")
source "$here/scratch_folders.sh"
source "$here/postgresql_databases.sh"
trap 'cleanup; drop_postgresql_databases' EXIT

moments=("1950-01-15 12:00:00" "1950-07-15 12:00:00" "2026-01-15 12:00:00" "2026-07-15 12:00:00"
  "2050-01-15 12:00:00" "2050-07-15 12:00:00")
zones=(Europe/Rome America/New_York Australia/Lord_Howe)

# The script makes the table once; each client then reads it by its zone.
{
  echo 'open database water;'
  echo 'create table moments (k integer, t timestamp);'
  k=1
  for m in "${moments[@]}"; do
    d=${m%% *}
    printf "insert into moments values (%d, timestamp('%s/%s/%s %s.00'));\n" "$k" "${d:5:2}" "${d:8:2}" "${d:0:4}" "${m#* }"
    k=$((k + 1))
  done
  echo 'create view counted (k, n) as select k, integer(t) from moments;'
} > make.dal
cat > zone.dal <<'DAL'
open database water;
select k, t, integer(t) as n from moments order by k into r;
for each r { print r->k, r->n, integer(r->t); }
go
select k, n from counted order by k into v;
for each v { print v->k, v->n; }
DAL
# What the C library counts in the zone, kept at 32 bits as an INTEGER is.
expected_for() {
  local k=1 m s
  for m in "${moments[@]}"; do
    s=$(TZ=$1 date -d "$m" +%s)
    s=$(( ((s % 4294967296) + 4294967296) % 4294967296 ))
    ((s >= 2147483648)) && s=$((s - 4294967296))
    printf '%d\n%d\n%d\n' "$k" "$s" "$s"
    k=$((k + 1))
  done
  k=1
  for m in "${moments[@]}"; do
    s=$(TZ=$1 date -d "$m" +%s)
    s=$(( ((s % 4294967296) + 4294967296) % 4294967296 ))
    ((s >= 2147483648)) && s=$((s - 4294967296))
    printf '%d\n%d\n' "$k" "$s"
    k=$((k + 1))
  done
}
for zone in "${zones[@]}"; do expected_for "$zone" > "expected_${zone//\//_}.out"; done
printf 'table meters\ncolumn serial integer not null\nkey serial\nrow 100\n' > fixture.txt

each_zone_over_tcp() {
  local zone
  for zone in "${zones[@]}"; do
    TZ=$zone check_over_tcp "$1 for a client in $zone" zone.dal "expected_${zone//\//_}.out"
  done
}

if [[ -n $runs ]]; then
  TZ=UTC serve_meters_on_postgresql "$runs" "$dataserver" || exit 1
  list_server Acqua
  timeout 20 "$dalrun" --host Acqua --user op1 --password pw1 make.dal || echo "FAIL make"
  each_zone_over_tcp "PostgreSQL server in universal time"
  exit $((failures > 0))
fi

rm -rf D
init_server_users "$dataserver"
timeout 60 "$dataserver" fixture D water fixture.txt --create op1 || { echo "FAIL fixture"; exit 1; }
rm -f hosts.cl1
BRENVOX_DATA_DIR=D timeout 20 "$dalrun" --host Acqua --user op1 --password pw1 make.dal || echo "FAIL make"
for zone in "${zones[@]}"; do
  TZ=$zone check_in_process "in the client's zone $zone" zone.dal "expected_${zone//\//_}.out"
done

TZ=UTC start_server "$dataserver" || { echo "FAIL server did not start"; exit 1; }
each_zone_over_tcp "SQLite server in universal time"
exit $((failures > 0))
