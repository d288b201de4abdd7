# Sourced by run_server_golden.sh: a golden script's fixture, loaded once
# and copied for each run instead of made again with "dataserver init" and
# "dataserver fixture" every time.
#   sqlite_fixture RUNS DATASERVER FIXTURE   the same once per ctest run,
#       dataserver and fixture: the data folder in RUNS/<run>/<key>, made
#       under a lock by the first test of the run that needs it (RUNS as
#       fixture_runs.sh has it); with no store for the run (a test started
#       by hand), the folder "fixture" of the test's working folder
#   postgresql_fixture RUNS DATASERVER FIXTURE   the same on PostgreSQL,
#       once per ctest run and fixture: the data folder and a template
#       database in RUNS/<run>/fixtures, made under a lock by the first
#       test of the run that needs them
#   fresh_data_folder   makes D a fresh copy of the loaded fixture (on
#       PostgreSQL with a fresh database made from the template)
# Needs scratch_folders.sh and postgresql_databases.sh.
fixture_folder=
fixture_database=
fixture_runs=

# load_fixture FOLDER DATASERVER FIXTURE [INIT OPTION...]: user op1
# (password pw1) and the database "water" holding FIXTURE. Generous limits:
# a sanitizer build making its catalog on a busy two-core machine.
load_fixture() {
  local folder=$1 dataserver=$2 fixture=$3
  shift 3
  printf 'pw1\n' | timeout 60 "$dataserver" init "$folder" --user op1 "$@" > /dev/null || { echo "FAIL init"; return 1; }
  timeout 60 "$dataserver" fixture "$folder" water "$fixture" --create op1 || { echo "FAIL fixture"; return 1; }
}

sqlite_fixture() {
  local store=$1/$PPID dataserver=$2 fixture=$3 key
  if [[ -z $1 || ! -f $store/started ]]; then
    fixture_folder=$PWD/fixture
    load_fixture "$fixture_folder" "$dataserver" "$fixture"
    return
  fi
  key=$(cksum <<<"$(realpath "$dataserver") $(realpath "$fixture")" | cut -d' ' -f1)
  fixture_folder=$store/$key
  shared_fixture "$fixture_folder" "$dataserver" "$fixture"
}

# shared_fixture FOLDER DATASERVER FIXTURE [INIT OPTION...]: load_fixture
# once among the tests running at once; FOLDER.ready marks it whole, and no
# test writes into it afterwards (each copies it).
shared_fixture() {
  local folder=$1
  (
    flock -w 120 9 || { echo "FAIL the fixture's lock"; exit 1; }
    [[ -f $folder.ready ]] && exit 0
    rm -rf "$folder"
    load_fixture "$@" || exit 1
    touch "$folder.ready"
  ) 9> "$folder.lock"
}

postgresql_fixture() {
  local runs=$1 dataserver=$2 fixture=$3 cluster key store
  cluster=$(test_cluster_conninfo "$runs") || return 1
  key=$(cksum <<<"$(cd "$(dirname "$fixture")" && pwd)/$(basename "$fixture")" | cut -d' ' -f1)
  store=$runs/$PPID/fixtures
  mkdir -p "$store" || return 1
  fixture_folder=$store/$key
  fixture_database=fixture_$key
  fixture_runs=$runs
  (
    flock -w 120 9 || { echo "FAIL the fixture's lock"; exit 1; }
    [[ -f $fixture_folder.ready ]] && exit 0
    rm -rf "$fixture_folder"
    PGOPTIONS="-c client_min_messages=warning" postgresql_sql "$cluster" "DROP DATABASE IF EXISTS $fixture_database WITH (FORCE)" &&
      postgresql_sql "$cluster" "CREATE DATABASE $fixture_database" || exit 1
    load_fixture "$fixture_folder" "$dataserver" "$fixture" \
      --postgresql "$(sed "s/dbname=[^ ]*/dbname=$fixture_database/" <<<"$cluster")" || exit 1
    touch "$fixture_folder.ready"
  ) 9> "$fixture_folder.lock"
}

fresh_data_folder() {
  rm -rf D
  cp -a "$fixture_folder" D || return 1
  [[ -n $fixture_database ]] || return 0
  fresh_postgresql_database "$fixture_runs" "$fixture_database" || return 1
  local database
  database=$(grep -o 'dbname=[^ ]*' <<<"$postgresql_conninfo")
  sed -i "s/dbname=$fixture_database\\b/$database/" D/settings
}
