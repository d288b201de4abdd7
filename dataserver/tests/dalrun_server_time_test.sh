#!/usr/bin/env bash
# dalrun_server_time_test.sh DALRUN DATASERVER: SERVER TIME answers the
# server's clock as one line of text, or into a variable with RETURNING, over TCP (also from a server of the
# other byte order) and in-process, to a server
# administrator only. Every command runs under a time limit; the server is
# stopped on every path.
set -uo pipefail
dalrun=$1
dataserver=$2
source "$(dirname "$0")/./scratch_folders.sh"

init_server_users "$dataserver"
echo 'server time;' > time.dal
clock='^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$'
# RETURNING puts the same clock into a program variable, as a TIMESTAMP.
printf 'timestamp t;\nserver time returning t;\nprint t;\n' > returning.dal
stamp='^[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\.00$'

start_server "$dataserver" || { echo "FAIL server did not start"; exit 1; }
list_server Acqua
expect "time over tcp" 0 "$clock" "$dalrun" --host Acqua --user op1 --password pw1 time.dal
expect "time returning over tcp" 0 "$stamp" "$dalrun" --host Acqua --user op1 --password pw1 returning.dal
expect "returning, not an administrator" 1 '^error -552: ' "$dalrun" --host Acqua --user op2 --password pw2 returning.dal
expect "not an administrator" 1 '^error -552: ' "$dalrun" --host Acqua --user op2 --password pw2 time.dal
kill "$server_pid" && wait "$server_pid" 2>/dev/null
server_pid=

# The text comes as server output, which crosses the byte orders too.
start_server "$dataserver" --peer-order big || { echo "FAIL big-endian server did not start"; exit 1; }
list_server Acqua
expect "time from a big-endian server" 0 "$clock" "$dalrun" --host Acqua --user op1 --password pw1 time.dal
expect "time returning from a big-endian server" 0 "$stamp" "$dalrun" --host Acqua --user op1 --password pw1 returning.dal
kill "$server_pid" && wait "$server_pid" 2>/dev/null
server_pid=

rm -f hosts.cl1
expect "time in-process" 0 "$clock" env BRENVOX_DATA_DIR=D "$dalrun" --host Acqua --user op1 --password pw1 time.dal
expect "time returning in-process" 0 "$stamp" env BRENVOX_DATA_DIR=D "$dalrun" --host Acqua --user op1 --password pw1 returning.dal
exit $((failures > 0))
