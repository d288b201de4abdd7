#!/usr/bin/env bash
# postgresql_killed_server_test.sh DALRUN DATASERVER RUNS: a
# "dataserver serve" on PostgreSQL killed (SIGKILL) while a client's
# transaction holds inserted rows leaves none of them behind, and the rows
# committed before survive; both read through a restarted server and
# straight from PostgreSQL. Every process is stopped and the database
# dropped on every path.
set -uo pipefail
dalrun=$1
dataserver=$2
cluster=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scratch_folders.sh"
source "$here/postgresql_databases.sh"
source "$here/load_clients.sh"

client_seconds=120

trap 'stop_all; cleanup; drop_postgresql_databases' EXIT

# serve: the server on D, named as host Acqua.
serve() {
  serve_folder D
  printf 'Acqua:tcp:127.0.0.1:%s\n' "$served_port" > hosts.cl1
}

run() {
  timeout "$client_seconds" "$dalrun" --host Acqua --user op1 --password pw1 "$1" 2>&1
}

# The rows in the table as PostgreSQL itself holds them.
rows_in_postgresql() {
  timeout 30 psql -X -q -t -A "$postgresql_conninfo" -c "SELECT count(*) FROM water.readings WHERE writer = $1"
}

fresh_postgresql_database "$cluster" || { echo "FAIL no PostgreSQL database"; exit 1; }
printf 'pw1\n' | timeout 30 "$dataserver" init D --user op1 --postgresql "$postgresql_conninfo" > /dev/null ||
  { echo "FAIL init"; exit 1; }
timeout 60 "$dataserver" fixture D water "$templates/fixture.txt" --create op1 || { echo "FAIL fixture"; exit 1; }
serve

cat > committed.dal <<'DAL'
open database water;
begin;
insert into readings values (1, 1, 1);
insert into readings values (1, 2, 2);
insert into readings values (1, 3, 3);
commit;
printf('committed %d', $sqlcode);
DAL
[[ $(run committed.dal) == "committed 0" ]] || fail "the committed rows: $(run committed.dal)"

# Inserts inside a transaction, then runs until it is killed.
cat > held.dal <<'DAL'
open database water;
begin;
integer k = 1, i = 0;
while k <= 5 { insert into readings values (2, k, 100 + k); k++; }
while i >= 0 { i = 1 - i; }
DAL
# Started without a subshell, so that the TERM sent to timeout below
# reaches the client too (a client left behind spins on its dead server).
timeout "$client_seconds" "$dalrun" --host Acqua --user op1 --password pw1 held.dal > held.out 2>&1 &
client_pid=$!
pids+=("$client_pid")

# The transaction is open once its inserts hold their lock on the table.
holding="SELECT count(*) FROM pg_locks l JOIN pg_class c ON c.oid = l.relation
         WHERE c.relname = 'readings' AND l.mode = 'RowExclusiveLock' AND l.granted"
held=0
for _ in $(seq 300); do
  [[ $(timeout 30 psql -X -q -t -A "$postgresql_conninfo" -c "$holding") -gt 0 ]] && { held=1; break; }
  sleep 0.1
done
((held)) || { echo "FAIL the client's transaction never held the table: $(head -c 300 held.out)"; exit 1; }

kill -9 "$served_pid"
wait "$served_pid" 2>/dev/null
kill "$client_pid" 2>/dev/null
wait "$client_pid" 2>/dev/null

# PostgreSQL ends the dead server's session and rolls its transaction back.
for _ in $(seq 300); do
  [[ $(timeout 30 psql -X -q -t -A "$postgresql_conninfo" -c "$holding") == 0 ]] && break
  sleep 0.1
done
[[ $(rows_in_postgresql 2) == 0 ]] || fail "rows of the killed transaction in PostgreSQL: $(rows_in_postgresql 2)"
[[ $(rows_in_postgresql 1) == 3 ]] || fail "committed rows in PostgreSQL: $(rows_in_postgresql 1)"

serve
cat > after.dal <<'DAL'
open database water;
cursor c;
select count(*) from readings where writer = 1 into c;
fetch next of c;
printf('committed %d', c->1);
select count(*) from readings where writer = 2 into c;
fetch next of c;
printf('killed %d', c->1);
DAL
after=$(run after.dal)
[[ $after == $'committed 3\nkilled 0' ]] || fail "read through the restarted server: $after"

exit $((failures > 0))
