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

# With "initialize.dal" each program start logs in twice, the engine's
# internal session first, then the caller's, which gets the script's
# globals. The second login stands on the one-time token the first one
# earned instead of paying for the password's hash again; a wrong password
# earns no token, in-process too.
mkdir -p "$BRENVOX_SYSTEM_DIR/QUORVANT-SETUP/SCRIPTS"
printf 'global integer from_initialize = 7;\n' > "$BRENVOX_SYSTEM_DIR/QUORVANT-SETUP/SCRIPTS/initialize.dal"
echo 'print from_initialize;' > global.dal
rm -f D/port
"$dataserver" serve D --tcp 127.0.0.1:0 --port-file D/port 2> server.log &
server_pid=$!
for _ in $(seq 300); do [[ -s D/port ]] && break; sleep 0.1; done
port=$(cat D/port 2>/dev/null)
list_server Acqua
expect "the caller's session after the internal one" 0 '^7$' "$dalrun" --host Acqua --user op1 --password pw1 global.dal
expect "wrong password beside the internal session" 1 '^error -10640: ' \
  "$dalrun" --host Acqua --user op1 --password pw2 global.dal
logins=$(grep -c ': op1 logged in$' server.log)
resumed=$(grep -c ': op1 logged in on a resume token$' server.log)
if [[ $logins != 1 || $resumed != 1 ]]; then
  echo "FAIL logins with the internal session: $logins on the password, $resumed on a token (want 1 and 1):"
  cat server.log
  failures=$((failures + 1))
fi
rm hosts.cl1
expect "in-process with the internal session" 0 '^7$' env BRENVOX_DATA_DIR=D "$dalrun" --host Acqua --user op1 --password pw1 global.dal
expect "in-process wrong password beside the internal session" 1 '^error -10640: ' \
  env BRENVOX_DATA_DIR=D "$dalrun" --host Acqua --user op1 --password pw2 global.dal

exit $((failures > 0))
