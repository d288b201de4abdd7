#!/usr/bin/env bash
# postgresql_site_test.sh DALRUN DATASERVER RUNS: a data folder
# made with "init --postgresql" on a fresh database of the test cluster is
# served end to end. Its folder and settings file are private; a second
# folder for the same database and a bad conninfo are refused, the latter
# without repeating it. Over TCP a session creates a database and a table,
# inserts, selects, updates in a transaction in which a duplicate key is
# refused while the rest commits, and deletes; a fixture loads and the
# in-process server reads it. Every command has a time limit; the server
# is stopped and the database dropped on every path.
set -uo pipefail
dalrun=$1
dataserver=$2
tests_dir=$(cd "$(dirname "$0")/../../../tests" && pwd)
source "$tests_dir/postgresql_databases.sh"
conninfo=$(test_cluster_conninfo "$3")
source "$tests_dir/scratch_folders.sh"
export TZ=UTC

database=site_test_$$
sql() { timeout 30 psql -X -q -v ON_ERROR_STOP=1 "$conninfo" -c "$1" > /dev/null; }
drop_database() {
  cleanup
  cd /
  sql "DROP DATABASE IF EXISTS $database WITH (FORCE)"
}
trap drop_database EXIT
sql "CREATE DATABASE $database" || { echo "FAIL cannot create the test database"; exit 1; }
site="$conninfo dbname=$database"

printf 'pw1\n' | timeout 30 "$dataserver" init D --user op1 --postgresql "$site" > /dev/null || { echo "FAIL init"; exit 1; }
[[ $(stat -c %a D) == 700 ]] || { echo "FAIL the folder is not private"; failures=$((failures + 1)); }
[[ $(stat -c %a D/settings) == 600 ]] || { echo "FAIL the settings file is not private"; failures=$((failures + 1)); }
[[ ! -e D/catalog.db ]] || { echo "FAIL a SQLite catalog beside the PostgreSQL one"; failures=$((failures + 1)); }
printf 'pw2\n' | timeout 30 "$dataserver" user add D clerk > /dev/null || { echo "FAIL user add"; failures=$((failures + 1)); }

# One server catalog per PostgreSQL database.
expect "second folder" 1 "holds a server catalog already" \
  bash -c "printf 'pw1\n' | '$dataserver' init E --user op1 --postgresql '$site' 2>&1"
[[ ! -e E/settings ]] || { echo "FAIL the refused folder keeps its settings"; failures=$((failures + 1)); }
# A conninfo is never repeated: it may hold a password.
for bad in "host=$work/none dbname=x password=Secret99" "password=Secret99 = broken"; do
  rm -rf F
  printf 'pw1\n' | timeout 30 "$dataserver" init F --user op1 --postgresql "$bad" > out 2>&1
  status=$?
  if [[ $status == 0 ]] || grep -q Secret99 out; then
    echo "FAIL bad conninfo: status $status"; cat out; failures=$((failures + 1))
  fi
done

cat > session.dal <<'DAL'
create database depot;
open database depot;
create table pipes (id integer not null, name varchar(20), size smallint);
create primary key pipes_pk on pipes.id;
insert into pipes values (1, 'main', 50);
insert into pipes values (2, 'branch', 20);
select id, name, size from pipes order by id;
printall;
begin;
update pipes set name = 'trunk' where id = 1;
errorctl 1;
insert into pipes values (2, 'again', 10);
errorctl 0;
insert into pipes values (3, 'spur', 5);
commit;
select id, name from pipes order by id;
printall;
delete from pipes where id = 2;
print $rowsaffected;
select count(*) from pipes;
printall;
go
DAL
cat > session.expected <<'OUT'
1
main
50
2
branch
20
1
trunk
2
branch
3
spur
1
2
OUT
start_server "$dataserver" || { echo "FAIL server did not start"; exit 1; }
list_server Acqua
check "session" session.dal session.expected "$dalrun" --host Acqua --user op1 --password pw1
kill "$server_pid" && wait "$server_pid" 2>/dev/null
server_pid=

printf 'table meters\ncolumn serial integer not null\ncolumn size smallint\nkey serial\nrow 7|15\nrow 8|20\n' > fixture.txt
timeout 30 "$dataserver" fixture D water fixture.txt --create op1 || { echo "FAIL fixture"; exit 1; }
cat > water.dal <<'DAL'
open database water;
select serial, size from meters order by serial;
printall;
go
DAL
printf '7\n15\n8\n20\n' > water.expected
check_in_process "fixture" water.dal water.expected
exit $((failures > 0))
