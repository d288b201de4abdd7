#!/usr/bin/env bash
# postgresql_catalog_version_test.sh DALRUN DATASERVER RUNS [ROUNDS]:
# one "dataserver serve" on a fresh PostgreSQL database of the ctest run's
# cluster in RUNS, and one client with two sessions on it. Round after
# round the first session grants or revokes a right and, at once, the
# second uses it: every use must see the change its server has just
# answered for, never the rights from before. The client has a time limit;
# the server is stopped and the database dropped on every path.
set -uo pipefail
dalrun=$1
dataserver=$2
cluster=$3
rounds=${4:-150}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scratch_folders.sh"
source "$here/postgresql_databases.sh"
trap 'cleanup; drop_postgresql_databases' EXIT

{
  printf "open database water;\nadd user 'op2' password 'pw2';\ngo\n"
  printf "open Acqua2 dbms user 'op2' password 'pw2';\nopen database water alias w2;\ngo\n"
  for _ in $(seq "$rounds"); do
    for change in "grant select on meters to 'op2'" "revoke select on meters from 'op2'"; do
      printf 'use Acqua dbms;\nuse database water;\n%s;\ngo\n' "$change"
      printf 'use Acqua2 dbms;\nuse database w2;\nselect count(*) from meters;\nprintall;\ngo\n'
    done
  done
} > rounds.dal
refused='error -551: "API"@server, line 3: Select privilege required on meters'
for _ in $(seq "$rounds"); do printf '3\n%s\n' "$refused"; done > expected

serve_meters_on_postgresql "$cluster" "$dataserver" || exit 1
check_seconds=240  # a sanitizer build on two busy cores
check_over_tcp "rights seen at once" rounds.dal expected Acqua Acqua2
exit $((failures > 0))
