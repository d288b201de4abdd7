#!/usr/bin/env bash
# dalrun_server_shutdown_test.sh DALRUN DATASERVER: SERVER SHUTDOWN, from a
# server administrator only, ends the serving process cleanly: the one who
# asked gets its answer, a session still at work is told that the server
# has shut down, and the process exits with success. In-process there is no
# serving process to end, and the statement is refused. Every command runs
# under a time limit; the server is stopped on every path.
set -uo pipefail
dalrun=$1
dataserver=$2
source "$(dirname "$0")/./scratch_folders.sh"

init_server_users "$dataserver"
echo "server shutdown comment 'maintenance';" > shutdown.dal
echo "print 'asked';" >> shutdown.dal
# A session that keeps asking the server until it is told to stop.
cat > busy.dal <<'DAL'
integer i;
i = 0;
while (i < 100000000) { server time; i++; }
DAL

start_server "$dataserver" || { echo "FAIL server did not start"; exit 1; }
list_server Acqua
expect "not an administrator" 1 '^error -552: ' "$dalrun" --host Acqua --user op2 --password pw2 shutdown.dal
kill -0 "$server_pid" 2>/dev/null || { echo "FAIL the server ended for a refused shutdown"; failures=$((failures + 1)); }

timeout 30 "$dalrun" --host Acqua --user op1 --password pw1 busy.dal > busy.out 2>&1 &
busy_pid=$!
sleep 1
expect "shutdown" 0 '^asked$' "$dalrun" --host Acqua --user op1 --password pw1 shutdown.dal
ended=
for _ in $(seq 100); do
  kill -0 "$server_pid" 2>/dev/null || { ended=1; break; }
  sleep 0.1
done
if [[ -z $ended ]]; then
  echo "FAIL the server still runs after SERVER SHUTDOWN"
  failures=$((failures + 1))
else
  wait "$server_pid"
  status=$?
  server_pid=
  [[ $status == 0 ]] || { echo "FAIL the server exited with $status"; failures=$((failures + 1)); }
fi
wait "$busy_pid"
grep -q 'error -12992: ' busy.out || { echo "FAIL the busy session was not told:"; cat busy.out; failures=$((failures + 1)); }

rm -f hosts.cl1
expect "in-process" 1 '^error -10114: ' env BRENVOX_DATA_DIR=D "$dalrun" --host Acqua --user op1 --password pw1 shutdown.dal
exit $((failures > 0))
