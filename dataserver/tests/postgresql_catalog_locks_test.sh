#!/usr/bin/env bash
# postgresql_catalog_locks_test.sh DALRUN DATASERVER RUNS [ROUNDS]:
# one "dataserver serve" on a fresh PostgreSQL database of the ctest run's
# cluster in RUNS, and three clients at once, each granting and
# revoking a right of its own user round after round and using it at once
# through a second session. Meanwhile the catalog's tables are vacuumed and
# briefly locked from outside, as the backend's maintenance does: a grant
# that meets such a lock waits within the client's lock wait, and a
# privilege check reads the rights actually granted. Every client has a
# time limit; the server is stopped and the database dropped on every path.
set -uo pipefail
dalrun=$1
dataserver=$2
cluster=$3
rounds=${4:-40}
clients=3
client_seconds=240  # a sanitizer build on two busy cores
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scratch_folders.sh"
source "$here/postgresql_databases.sh"

maintenance_pid=
stop_maintenance() {
  rm -f maintaining
  [[ -n $maintenance_pid ]] && wait "$maintenance_pid" 2>/dev/null
  maintenance_pid=
}
trap 'stop_maintenance; cleanup; drop_postgresql_databases' EXIT

serve_meters_on_postgresql "$cluster" "$dataserver" || exit 1
list_server Acqua Acqua2

{
  printf 'open database water;\n'
  for c in $(seq "$clients"); do printf "add user 'user%s' password 'pw%s';\n" "$c" "$c"; done
  printf 'go\n'
} > users.dal
timeout 60 "$dalrun" --host Acqua --user op1 --password pw1 users.dal > users.out 2>&1 ||
  { echo "FAIL users: $(cat users.out)"; exit 1; }

refused='error -551: "API"@server, line 3: Select privilege required on meters'
for c in $(seq "$clients"); do
  {
    printf "open database water;\nopen Acqua2 dbms user 'user%s' password 'pw%s';\n" "$c" "$c"
    printf 'open database water alias w2;\ngo\n'
    for _ in $(seq "$rounds"); do
      for change in "grant select on meters to 'user$c'" "revoke select on meters from 'user$c'"; do
        printf 'use Acqua dbms;\nuse database water;\n%s;\ngo\n' "$change"
        printf 'use Acqua2 dbms;\nuse database w2;\nselect count(*) from meters;\nprintall;\ngo\n'
      done
    done
  } > "rounds$c.dal"
done
for _ in $(seq "$rounds"); do printf '3\n%s\n' "$refused"; done > expected

# The catalog's tables of this DAL database live in its schema.
touch maintaining
(
  while [[ -e maintaining ]]; do
    postgresql_sql "$postgresql_conninfo" \
      "BEGIN; LOCK TABLE water.catalog_grants IN SHARE MODE; SELECT pg_sleep(0.05); COMMIT"
    postgresql_sql "$postgresql_conninfo" "VACUUM water.catalog_grants, water.catalog_users, water.catalog_objects"
  done
) &
maintenance_pid=$!

pids=()
for c in $(seq "$clients"); do
  timeout "$client_seconds" "$dalrun" --host Acqua --user op1 --password pw1 "rounds$c.dal" > "actual$c" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
stop_maintenance

for c in $(seq "$clients"); do
  if ! diff -u expected "actual$c"; then
    echo "FAIL client $c: rights changed under the catalog's maintenance locks"
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
