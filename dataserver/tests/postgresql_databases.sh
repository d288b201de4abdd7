# Sourced by the end-to-end tests that run a dataserver on PostgreSQL: fresh
# databases in the test cluster, each dropped when the test exits.
#   test_cluster_conninfo RUNS   prints the conninfo of this ctest run's
#       cluster (its maintenance database)
#   fresh_postgresql_database RUNS [TEMPLATE]   makes a new database, empty
#       or a copy of the database TEMPLATE, and puts the conninfo that
#       reaches it in postgresql_conninfo
#   drop_postgresql_databases                 drops every database made here
#   serve_meters_on_postgresql RUNS DATASERVER
#       a data folder D on a fresh database, user op1 (password pw1), a
#       database "water" holding a table meters (serial 100-102), served
#       (start_server, from scratch_folders.sh)
# RUNS is the folder of the test clusters, one per ctest run, that the
# "postgresql" test fixture starts; the test script is started by ctest, so
# its parent's process id names the run. Names carry the test's process id,
# so tests running at once never meet.
postgresql_databases=()
postgresql_conninfo=

postgresql_sql() {
  timeout 30 psql -X -q -v ON_ERROR_STOP=1 "$1" -c "$2" > /dev/null
}

test_cluster_conninfo() {
  head -n 1 "$1/$PPID/conninfo"
}

fresh_postgresql_database() {
  local cluster name
  cluster=$(test_cluster_conninfo "$1") || return 1
  name=golden_$$_${#postgresql_databases[@]}
  postgresql_sql "$cluster" "CREATE DATABASE $name${2:+ TEMPLATE $2}" || return 1
  postgresql_databases+=("$cluster|$name")
  postgresql_conninfo=$(sed "s/dbname=[^ ]*/dbname=$name/" <<<"$cluster")
}

# FORCE ends the sessions a killed server's backends may still hold. From
# the root folder, as the test's own folder may be gone by then.
drop_postgresql_databases() {
  local entry
  cd / || return
  for entry in "${postgresql_databases[@]}"; do
    postgresql_sql "${entry%%|*}" "DROP DATABASE IF EXISTS ${entry#*|} WITH (FORCE)"
  done
  postgresql_databases=()
}

serve_meters_on_postgresql() {
  cat > fixture.txt <<'FIXTURE'
table meters
column serial integer not null
key serial
row 100
row 101
row 102
FIXTURE
  fresh_postgresql_database "$1" || { echo "FAIL no PostgreSQL database"; return 1; }
  printf 'pw1\n' | timeout 30 "$2" init D --user op1 --postgresql "$postgresql_conninfo" > /dev/null ||
    { echo "FAIL init"; return 1; }
  timeout 60 "$2" fixture D water fixture.txt --create op1 || { echo "FAIL fixture"; return 1; }
  start_server "$2" || { echo "FAIL server did not start"; return 1; }
}
