#!/usr/bin/env bash
# dalrun_server_restore_test.sh DALRUN DATASERVER: SERVER RESTORE over TCP
# takes the copy BACKUP TABLE wrote that FROM names by its file name, or the
# newest one, and nothing else: not a link planted among the copies, even
# when it bears a copy's name, and not a path. Every command runs under a
# time limit; the server is stopped on every path.
set -uo pipefail
dalrun=$1
dataserver=$2
source "$(dirname "$0")/./scratch_folders.sh"

printf 'table meters\ncolumn serial integer not null\nkey serial\nrow 1\n' > fixture.txt
printf 'pw1\n' | timeout 30 "$dataserver" init D --user op1 > /dev/null || { echo "FAIL init"; exit 1; }
timeout 30 "$dataserver" fixture D water fixture.txt --create op1 || { echo "FAIL fixture"; exit 1; }
start_server "$dataserver" || { echo "FAIL server did not start"; exit 1; }
list_server Acqua
run() { expect "$1" "$2" "$3" "$dalrun" --host Acqua --user op1 --password pw1 "$4"; }

printf 'open database water;\ncreate table t (id integer);\ninsert into t values (1);\nbackup table t;\nprint 1;\n' > first.dal
run "first backup" 0 '^1$' first.dal
older=$(cd D/backups/water && ls t-*.db)
printf 'open database water;\ninsert into t values (2);\nbackup table t;\ninsert into t values (3);\nprint 2;\n' > second.dal
run "second backup" 0 '^2$' second.dal
[[ $(ls D/backups/water/t-*.db | wc -l) == 2 ]] || echo "FAIL two copies expected"

# restore.dal FROM: the rows of t after a restore, FROM the named copy.
restore() {
  local from=
  [[ -n $1 ]] && from=" from '$1'"
  printf "server restore in location 'water', 't'%s;\nopen database water;\nselect id from t order by id;\nprintall;\n" \
    "$from" > restore.dal
}
restore "$older"
run "restore from the older copy" 0 '^1$' restore.dal
restore ""
run "restore from the newest copy" 0 '^1
2$' restore.dal

# A link among the copies, named as the newest copy would be, to a file that
# the server did not write.
mkdir elsewhere
timeout 10 sqlite3 elsewhere/planted.db 'CREATE TABLE t (id INTEGER); INSERT INTO t VALUES (9);' ||
  echo "FAIL no planted file"
ln -s "$PWD/elsewhere/planted.db" D/backups/water/t-29991231T235959Z.db
run "the newest copy, not the link" 0 '^1
2$' restore.dal
restore t-29991231T235959Z.db
run "a link named by FROM" 1 '^error -12379: ' restore.dal
for path in "$PWD/elsewhere/planted.db" "../water/$older" "water/$older" "$older/"; do
  restore "$path"
  run "FROM $path" 1 '^error -12379: ' restore.dal
done
exit $((failures > 0))
