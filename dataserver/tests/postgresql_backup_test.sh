#!/usr/bin/env bash
# postgresql_backup_test.sh DALRUN DATASERVER RUNS: BACKUP TABLE
# writes the same file whichever backend keeps the table. One session runs
# over TCP against a data folder on SQLite and against one on a fresh
# database of the test cluster: it fills a table of every stored type
# (fractions of seconds, four-byte floats, negative decimals below one,
# decimals of more than 18 digits, NULLs, bytes), updates and alters it, and backs it up with a table of
# more rows than one page of a cursor and an empty one. The backend's own
# shell then reads every backup file: the declared types, each value with
# its storage class, and the order of the rows must be the same on both.
# The session reads a time's hundredths back from either backend too.
# Every command has a time limit; the servers are stopped and the database
# dropped on every path.
set -uo pipefail
dalrun=$1
dataserver=$2
cluster=$3
tests_dir=$(cd "$(dirname "$0")" && pwd)
source "$tests_dir/scratch_folders.sh"
source "$tests_dir/postgresql_databases.sh"
trap 'cleanup; drop_postgresql_databases' EXIT
export TZ=UTC

{
  printf 'table meters\ncolumn serial integer not null\ncolumn size decimal(6,1)\ncolumn place varchar(12)\n'
  printf 'column total decimal(25,3)\nkey serial\n'
  for i in $(seq 600); do
    printf 'row %d|%d.%d|p%d|-%d123456789012345678.5\n' "$i" $((i % 90)) $((i % 10)) "$i" "$i"
  done
} > fixture.txt
printf '\x00\x01\xfe\xff' > data.bin
cat > backup.dal <<'DAL'
open database water;
create table samples (id integer, flag boolean, tiny tinyint, small smallint, ratio smallfloat, wide float,
  amount decimal(9,2), fee money(12,2), whole decimal(5,0), big decimal(15,4), tag char(8), note varchar(20),
  taken date, at time, stamp timestamp, code binary(4), memo longchar, data longbin, long decimal(31,4));
insert into samples values (1, 1, 5, 300, 0.1, 0.1, 12.50, -3.05, 7, 12345678901.2345, 'ab', 'Citta', '03/31/2024',
  '08:30:00.50', '03/31/2024 13:05:07.25', x'01ff0020', 'long text', $map('data.bin'),
  12345678901234567890123456.7891);
insert into samples values (2, 0, 255, -32768, -2.5e10, 1e300, -0.05, 0, -99999, -0.0001, ' x  ', '', '01/01/1900',
  '23:59:59', '12/31/2099 00:00:00', x'00000000', '', $NULL, -0.0001);
insert into samples (id) values (3);
insert into samples (id, at, stamp) values (4, '00:00:00.07', '02/29/2024 23:59:59.10');
update samples set note = 'changed' where id = 1;
alter table samples drop whole;
alter table samples add extra char(4);
update samples set extra = 'new' where id = 2;
create table nothing (id integer);
backup table samples;
backup table meters;
backup table nothing;
print 'backed up';
select at, stamp from samples where id = 1;
printall;
go
DAL
printf 'backed up\n08:30:00.50\n03/31/2024 13:05:07.25\n' > backup.expected

# run FOLDER [INIT OPTION...]: the session against a new data folder.
run() {
  local folder=$1
  shift
  rm -rf D
  printf 'pw1\n' | timeout 60 "$dataserver" init D --user op1 "$@" > /dev/null || { echo "FAIL init $folder"; exit 1; }
  timeout 60 "$dataserver" fixture D water fixture.txt --create op1 || { echo "FAIL fixture $folder"; exit 1; }
  start_server "$dataserver" || { echo "FAIL server on $folder did not start"; exit 1; }
  check_over_tcp "backup on $folder" backup.dal backup.expected
  kill "$server_pid" && wait "$server_pid" 2>/dev/null
  server_pid=
  mv D "$folder"
}

# dump FOLDER: every backup file of the folder as the backend's shell
# reads it, in the order its rows are stored.
dump() {
  local file table columns
  for table in samples meters nothing; do
    file=$(ls "$1"/backups/water/"$table"-*.db 2>/dev/null)
    if [[ -z $file || $(stat -c %a "$file") != 600 ]]; then
      echo "FAIL no private backup of $table in $1"
      failures=$((failures + 1))
      continue
    fi
    echo "== $table"
    timeout 30 sqlite3 "$file" ".schema $table"
    columns=$(timeout 30 sqlite3 "$file" "SELECT group_concat('typeof(\"' || name || '\") || '':'' || quote(\"' || name || '\")', ' || ''|'' || ') FROM pragma_table_info('$table')")
    timeout 30 sqlite3 "$file" "SELECT $columns FROM \"$table\" ORDER BY rowid"
  done
}

run on_sqlite
fresh_postgresql_database "$cluster" || { echo "FAIL no PostgreSQL database"; exit 1; }
run on_postgresql --postgresql "$postgresql_conninfo"
dump on_sqlite > sqlite.dump
dump on_postgresql > postgresql.dump
if ! diff -u sqlite.dump postgresql.dump; then
  echo "FAIL the backups differ"
  failures=$((failures + 1))
fi
# Both hold the stored values, not two equally empty files.
for want in "real:1.00000001490116119384e-01" "text:'08:30:00.50'" "integer:-5" "text:'00:00:00.07'" \
  "text:'2024-02-29 23:59:59.10'" "blob:X'0001FEFF'" "integer:600|integer:600|text:'p600'" "blob:X'40FFFFFFFEEF'"; do
  if ! grep -qF "$want" sqlite.dump; then
    echo "FAIL the SQLite backup lacks $want"
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
