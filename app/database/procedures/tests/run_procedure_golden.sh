#!/usr/bin/env bash
# run_procedure_golden.sh DALRUN TAVREL_ADMIN GOLDEN.dal: makes a fresh
# demonstration site (tavrel-admin init --demo, which also installs the
# session scripts with every stored procedure into the test's own system
# folder), runs the golden script with dalrun as the site's first operator
# through the in-process dataserver, and compares its output with the
# golden's .out file beside it, showing the difference when they differ.
# A procedure's error names its line in the joined start-up script, which
# moves whenever any procedure file changes: the comparison leaves it out.
# The engine's texts are Windows-1252; the golden files are UTF-8.
set -uo pipefail
dalrun=$1
admin=$2
golden=$3
expected=${golden%.dal}.out
source "$(dirname "$0")/../../../../dataserver/tests/scratch_folders.sh"
export TZ=UTC

printf 'mario1\n' | timeout 120 "$admin" init D --operator mario --demo || { echo "FAIL no demonstration site"; exit 1; }
timeout 120 env BRENVOX_DATA_DIR=D "$dalrun" --host Acqua --user mario --password mario1 "$golden" 2>/dev/null |
  iconv -f WINDOWS-1252 -t UTF-8 | sed -E 's/("initialize\.dal"@client, line )[0-9]+/\1N/' > actual
diff -u "$expected" actual || { echo "FAIL $(basename "$golden")"; exit 1; }
