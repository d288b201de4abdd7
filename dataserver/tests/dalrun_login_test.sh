#!/usr/bin/env bash
# dalrun_login_test.sh DALRUN DATASERVER: logins through the engine's client
# API end to end: dalrun against "dataserver serve" over loopback TCP (host
# file line), the same data folder in-process with no server running, wrong
# and over-long passwords, a closed port and a killed server. Every command
# runs under a time limit; the server is stopped on every path.
set -uo pipefail
dalrun=$1
dataserver=$2
source "$(dirname "$0")/./scratch_folders.sh"

printf 'pw1\n' | timeout 30 "$dataserver" init D --user op1 || { echo "FAIL init"; exit 1; }
start_server "$dataserver"
list_server Acqua
echo 'print $connid;' > connid.dal

expect "login over tcp" 0 '^[0-9]+$' "$dalrun" --host Acqua --user op1 --password pw1 connid.dal
expect "password from standard input" 0 '^[0-9]+$' \
  sh -c "printf 'pw1\nprint \$connid;\n' | '$dalrun' --host Acqua --user op1 --password-stdin"
expect "wrong password" 1 '^error -10640: ' "$dalrun" --host Acqua --user op1 --password pw2 connid.dal
expect "unknown user" 1 '^error -10640: ' "$dalrun" --host Acqua --user nobody --password pw1 connid.dal
expect "nine characters" 1 '^error -12222: ' "$dalrun" --host Acqua --user op1 --password 123456789 connid.dal

# The server dies: the next login fails as a network error, long before the
# 20-second connect limit (the net layer's own test holds the connect itself
# to a second; here program start-up under sanitizers counts too).
kill -9 "$server_pid"; wait "$server_pid" 2>/dev/null; server_pid=
start=$(date +%s%N)
expect "closed port" 1 '^error -12996: ' "$dalrun" --host Acqua --user op1 --password pw1 connid.dal
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
if (( elapsed_ms > 5000 )); then echo "FAIL closed port took ${elapsed_ms} ms"; failures=$((failures + 1)); fi

# No host file line: the in-process dataserver answers over the data folder.
rm hosts.cl1
expect "in-process login" 0 '^[0-9]+$' env BRENVOX_DATA_DIR=D "$dalrun" --host Acqua --user op1 --password pw1 connid.dal
expect "in-process refusal" 1 '^error -10640: ' env BRENVOX_DATA_DIR=D "$dalrun" --host Acqua --user op1 --password x connid.dal
expect "no data folder" 1 '^error -12996: ' "$dalrun" --host Acqua --user op1 --password pw1 connid.dal

exit $((failures > 0))
