#!/usr/bin/env bash
# demo_query_test.sh DALRUN DATASERVER: makes a data folder with a DBA user
# and the demonstration database of examples/ in a scratch folder, runs
# examples/demo_query.dal in-process and compares its output with
# demo_query.out.
set -uo pipefail
dalrun=$1
dataserver=$2
examples=$(cd "$(dirname "$0")/.." && pwd)
source "$examples/../dataserver/tests/scratch_folders.sh"
export TZ=UTC

printf 'secret12\n' > password
timeout 30 "$dataserver" init D --user dba < password > /dev/null || { echo "FAIL init"; exit 1; }
timeout 30 "$dataserver" fixture D demo "$examples/demo_database.fixture" --create dba || { echo "FAIL fixture"; exit 1; }
BRENVOX_DATA_DIR=D timeout 60 "$dalrun" --host demo --user dba --password-stdin "$examples/demo_query.dal" \
  < password > actual 2>/dev/null
diff -u "$examples/tests/demo_query.out" actual || { echo "FAIL demo query"; exit 1; }
