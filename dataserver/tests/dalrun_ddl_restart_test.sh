#!/usr/bin/env bash
# dalrun_ddl_restart_test.sh DALRUN DATASERVER: data definition survives the
# dataserver: a session creates a domain, a table with a key and an index
# and alters it over TCP; "dataserver serve" is stopped and started again on
# the same data folder, and a new session finds every object and its rows.
# The backend's own shell then reads the tables with their columns in
# natural types. Every command has a time limit; the server is stopped on
# every path.
set -uo pipefail
dalrun=$1
dataserver=$2
source "$(dirname "$0")/./scratch_folders.sh"

printf 'pw1\n' | timeout 30 "$dataserver" init D --user op1 > /dev/null || { echo "FAIL init"; exit 1; }
printf 'table meters\ncolumn serial integer not null\nrow 1\n' > fixture.txt
timeout 30 "$dataserver" fixture D water fixture.txt --create op1 || { echo "FAIL fixture"; exit 1; }

cat > create.dal <<'DAL'
open database water;
create domain meter_no integer not null;
create table readings (meter meter_no, taken date, amount decimal(8,2), note varchar(20), flag boolean, ratio float);
create primary key readings_pk on readings.meter;
create index readings_taken on readings (taken);
alter table readings add extra char(4);
alter table readings rename note to remark;
alter table readings drop ratio;
insert into readings values (7, '03/31/2024', 12.50, 'first', 1, 'ab');
DAL
cat > after.dal <<'DAL'
open database water;
select meter, taken, amount, remark, flag, extra from readings;
printall;
create table again (a meter_no);
insert into again values (3);
select a from again;
printall;
go
create table readings (a integer);
go
drop index readings_taken;
drop key readings_pk;
drop table readings;
go
select count(*) from readings;
go
DAL
cat > after.expected <<'OUT'
7
03/31/2024
12.5
first
$TRUE
ab  
3
error -601: "API"@client, line 1: Database object 'water!op1.readings' already exists
error -12034: "API"@client, line 1: Unknown database object 'water!op1.readings'
OUT

start_server "$dataserver" || { echo "FAIL server did not start"; exit 1; }
list_server Acqua
check "create" create.dal /dev/null "$dalrun" --host Acqua --user op1 --password pw1
kill "$server_pid" && wait "$server_pid" 2>/dev/null
server_pid=

# The backend's shell shows the tables with their columns in natural types.
schema() { timeout 10 sqlite3 D/databases/water.db .schema; }
command -v sqlite3 > /dev/null || { echo "FAIL sqlite3 shell missing"; exit 1; }
# The schema is read whole before it is searched: a grep that stops at its
# first match would end the shell early, and pipefail would count that.
expect_schema() {  # LINE...: each line is in the schema
  local want text
  text=$(schema)
  for want in "$@"; do
    grep -qxF "$want" <<< "$text" || { echo "FAIL schema lacks: $want"; echo "$text"; failures=$((failures + 1)); }
  done
}
expect_schema 'CREATE TABLE IF NOT EXISTS "readings" ("meter" INTEGER NOT NULL, "taken" TEXT, "amount" INTEGER, "remark" TEXT, "flag" INTEGER, "extra" TEXT);' \
  'CREATE UNIQUE INDEX "readings_pk" ON "readings" ("meter");' 'CREATE INDEX "readings_taken" ON "readings" ("taken");'

start_server "$dataserver" || { echo "FAIL server did not start again"; exit 1; }
list_server Acqua
check "after restart" after.dal after.expected "$dalrun" --host Acqua --user op1 --password pw1
kill "$server_pid" && wait "$server_pid" 2>/dev/null
server_pid=

expect_schema 'CREATE TABLE IF NOT EXISTS "again" ("a" INTEGER NOT NULL);'
grep -q readings <<< "$(schema)" && { echo "FAIL the dropped table is still in the schema"; failures=$((failures + 1)); }
exit $((failures > 0))
