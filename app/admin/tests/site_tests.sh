# Sourced by the end-to-end tests of sites made by tavrel-admin, whose
# arguments are DALRUN DATASERVER TAVREL_ADMIN [--postgresql RUNS]: sets
# dalrun, dataserver, admin and postgresql_runs, brings in the scratch
# folder and PostgreSQL helpers of the dataserver's tests (their clean-up
# runs on exit), and offers
#   fresh_backend   puts into backend the tavrel-admin options for a new
#                   site: none on SQLite; with --postgresql, a fresh
#                   database of the ctest run's cluster
#   fail TEXT       reports a failed check
set -uo pipefail
dalrun=$1
dataserver=$2
admin=$3
postgresql_runs=
[[ ${4:-} == --postgresql ]] && postgresql_runs=${5:?runs folder}
site_tests=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$site_tests/../../../dataserver/tests/scratch_folders.sh"
source "$site_tests/../../../dataserver/tests/postgresql_databases.sh"
trap 'cleanup; drop_postgresql_databases' EXIT
export TZ=UTC

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

fresh_backend() {
  backend=()
  [[ -z $postgresql_runs ]] && return 0
  fresh_postgresql_database "$postgresql_runs" || return 1
  backend=(--postgresql "$postgresql_conninfo")
}
