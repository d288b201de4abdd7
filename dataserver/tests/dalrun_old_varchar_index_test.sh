#!/usr/bin/env bash
# dalrun_old_varchar_index_test.sh DALRUN DATASERVER: a database file whose
# VARCHAR key and index were made the earlier way, on the stored value with
# its trailing blanks (its key a constraint of the table, as it then was),
# served over loopback TCP. The first open makes the index again on the
# compared value, which queries then search; the key, whose rows 'ab' and
# 'ab  ' collide once blanks are dropped, keeps its old form and every row,
# the log reports the duplicate key, and nothing is recorded. Once the rows
# are told apart the next open makes the key again and records it, and the
# open after that makes nothing. Every command has a time limit; the server
# is stopped on every path.
set -uo pipefail
dalrun=$1
dataserver=$2
source "$(dirname "$0")/scratch_folders.sh"

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

cat > fixture.txt <<'FIXTURE'
table tags
column code varchar(6) not null
column town varchar(12)
key code
index tags_town town
row ab|Rossi
row cd|Bianchi
FIXTURE
printf 'pw1\n' | timeout 30 "$dataserver" init D --user op1 > /dev/null || { echo "FAIL init"; exit 1; }
timeout 30 "$dataserver" fixture D water fixture.txt --create op1 || { echo "FAIL fixture"; exit 1; }
file=D/databases/water.db
sql() { timeout 10 sqlite3 "$file" "$@"; }
sql "DROP INDEX pk_tags; DROP INDEX tags_town;
     ALTER TABLE tags RENAME TO tags_before;
     CREATE TABLE tags (code TEXT NOT NULL PRIMARY KEY, town TEXT);
     INSERT INTO tags SELECT * FROM tags_before; DROP TABLE tags_before;
     CREATE INDEX tags_town ON tags (town);
     INSERT INTO tags VALUES ('ab  ', 'Verdi');
     DELETE FROM catalog_settings WHERE name = 'trimmed_varchar_indexes';" || { echo "FAIL old form"; exit 1; }

start_logged_server() {
  rm -f D/port
  "$dataserver" serve D --tcp 127.0.0.1:0 --port-file D/port 2>> server.log &
  server_pid=$!
  for _ in $(seq 300); do [[ -s D/port ]] && break; sleep 0.1; done
  port=$(cat D/port 2>/dev/null)
  [[ -n $port ]] || { echo "FAIL server did not start"; exit 1; }
  list_server Acqua
}
stop_server() {
  kill "$server_pid" && wait "$server_pid" 2>/dev/null
  server_pid=
}
run() { timeout 30 "$dalrun" --host Acqua --user op1 --password pw1 "$1" 2>&1; }
# How the backend finds the rows of a query's comparison of a VARCHAR.
plan() { sql "EXPLAIN QUERY PLAN SELECT code FROM tags WHERE rtrim($1) = '$2'" | tr '\n' ' '; }

cat > labels.dal <<'DAL'
open database water;
select town from tags where code = 'ab' order by town into t;
for each t print t->town;
DAL
start_logged_server
[[ $(run labels.dal | tr '\n' ' ') == 'Rossi Verdi ' ]] || fail "rows of the colliding key: $(run labels.dal)"
[[ $(plan town Rossi) == *"SEARCH tags USING INDEX tags_town"* ]] || fail "index not searched: $(plan town Rossi)"
[[ $(plan code ab) != *"pk_tags"* ]] || fail "a colliding key made again: $(plan code ab)"
[[ $(sql "SELECT count(*) FROM tags") == 3 ]] || fail "rows lost"
[[ -z $(sql "SELECT value FROM catalog_settings WHERE name = 'trimmed_varchar_indexes'") ]] || fail "recorded with a collision"
grep -q "key pk_tags of table tags not made again: -803 Duplicate unique key ('ab')" server.log ||
  fail "no duplicate key reported: $(cat server.log)"

# The rows told apart by another column, the next open finishes.
cat > apart.dal <<'DAL'
open database water;
update tags set code = 'ab2' where town = 'Verdi';
DAL
run apart.dal > /dev/null
run labels.dal > /dev/null
[[ $(plan code ab) == *"SEARCH tags USING INDEX pk_tags"* ]] || fail "key not searched: $(plan code ab)"
[[ $(sql "SELECT value FROM catalog_settings WHERE name = 'trimmed_varchar_indexes'") == 1 ]] || fail "not recorded"
cat > twin.dal <<'DAL'
open database water;
insert into tags values ('cd ', 'Neri');
DAL
[[ $(run twin.dal) == *-803* ]] || fail "the key made again lets a blank-padded twin in: $(run twin.dal)"
run labels.dal > /dev/null
[[ $(grep -c "made again on values without trailing blanks" server.log) == 1 ]] || fail "made again more than once"
stop_server
exit $((failures > 0))
