#!/usr/bin/env bash
# statement_forms_test.sh DALRUN DATASERVER TAVREL_ADMIN [--postgresql RUNS]:
# makes a site with tavrel-admin (on SQLite, or with --postgresql on a fresh
# database of the ctest run's cluster), gives the session the
# installation's start-up script and stand-ins for the stored procedures,
# and runs statement_forms.dal as the site's first operator, once through
# the in-process dataserver and once through "dataserver serve" over TCP,
# each on a fresh site; every output must equal statement_forms.out, the
# company logo must come back byte for byte, and the operator's new
# password must open the users' database and the work area afterwards.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../admin/tests/site_tests.sh"

cp "$here/../startup.dal" startup.dal
cp "$here/stored_procedures.init" initialize.dal
printf '\377\330\377\340JFIF\000\001' > logo.bin
printf 'open database Utenti;\nopen database AREA1;\nprint \x27opened\x27;\n' > new_password.dal

# fresh_site: the site D, made anew, with the operator mario (password mario1).
fresh_site() {
  rm -rf D
  fresh_backend || return 1
  printf 'mario1\n' | timeout 60 "$admin" init D --operator mario "${backend[@]}"
}

# run_way WAY DALRUN_PREFIX...: the script and the checks after it.
run_way() {
  local way=$1
  shift
  rm -f logo.jpg
  check_seconds=60 check "statement forms $way" "$here/statement_forms.dal" "$here/statement_forms.out" \
    "$@" --user mario --password mario1
  cmp -s logo.bin logo.jpg || fail "$way: the logo did not come back whole"
  expect "$way: the new password opens every database" 0 '^opened$' "$@" --user mario --password nuova1 new_password.dal
}

fresh_site || { echo "FAIL no site"; exit 1; }
rm -f hosts.cl1
run_way in-process env BRENVOX_DATA_DIR=D "$dalrun" --host Acqua

fresh_site || { echo "FAIL no second site"; exit 1; }
start_server "$dataserver" || { echo "FAIL server did not start"; exit 1; }
list_server Acqua
run_way tcp "$dalrun" --host Acqua

((failures == 0))
