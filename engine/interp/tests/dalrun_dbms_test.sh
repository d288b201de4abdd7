#!/usr/bin/env bash
# dalrun_dbms_test.sh DALRUN DATASERVER: OPEN, USE and CLOSE ... DBMS and
# the server lists of DESCRIBE (OPEN) DBMS read through their cursors, via
# dalrun, against one "dataserver serve" reached under two names (host file
# lines) over loopback TCP, and against the in-process dataserver over the
# same data folder. Every command runs under a time limit; the server is
# stopped on every path.
set -uo pipefail
dalrun=$1
dataserver=$2
source "$(dirname "$0")/../../../dataserver/tests/scratch_folders.sh"

printf 'pw1\n' | timeout 30 "$dataserver" init D --user op1 || { echo "FAIL init"; exit 1; }
"$dataserver" serve D --tcp 127.0.0.1:0 --port-file D/port 2>/dev/null &
server_pid=$!
for _ in $(seq 100); do [[ -s D/port ]] && break; sleep 0.1; done
port=$(cat D/port)

# USE makes a connection current, so that CLOSE without a name closes it
# and the other stays; a failed login leaves the open ones alone; a name
# held by an OBJNAME variable names a connection.
cat > dbms.dal <<'DAL'
open Acqua2 dbms user 'op1' password 'pw1';
use Acqua dbms;
close dbms;
print 'closed the current one';
go
use Acqua dbms;
go
use Acqua2 dbms;
print 'Acqua2 still open';
go
open Acqua3 dbms user 'op1' password 'wrong';
go
declare objname target = 'Acqua2';
close target dbms;
close dbms;
go
DAL
cat > dbms.expected <<'OUT'
closed the current one
error -10200: "API"@client, line 1: Unknown DBMS brand: 'Acqua'
Acqua2 still open
error -10640: "API"@server, line 1: Invalid login parameters.
error -12152: "API"@client, line 3: No open connection available
OUT

# The open connections in the order they were opened, whichever is current;
# the known servers from "connect.def" without its "Standard DAL" lines.
cat > describe.dal <<'DAL'
open Acqua2 dbms user 'op1' password 'pw1';
use Acqua dbms;
describe open dbms into d;
print $rows(d);
for each d { print d->order, d->brand; }
fetch last of d;
print d->brand;
go
describe dbms;
print $rows(), $cols();
printall;
go
describe dbms;
for each $cursor { print $cursor->1; }
go
DAL
{
  printf '2\n1\nAcqua\n2\nAcqua2\nAcqua2\n2\n17\n'
  for server in Acqua Other; do printf '%s\n0\nYYY\nYNNNNNYN\nNYN\nYYYYYNNNN\nYYN\nYYYYYYYYYYYYYYNN\nYYYYYYYYNNYY\nYYYYYYYYYY\nYYYYYYYY\n\n\n\n\n\n\n' $server; done
  printf 'Acqua\nOther\n'
} > describe.expected
printf 'Acqua:tcp:\\bVardune\\znord\nEngine:mem:\\tStandard DAL\nOther:tcp\n' > connect.def
cp connect.def "$BRENVOX_SYSTEM_DIR/connect.def"

# check NAME SCRIPT COMMAND...: runs the script (20 s at most) and compares
# its output with SCRIPT's expected output.
check() {
  local name=$1 script=$2
  shift 2
  timeout 20 "$@" "$script.dal" > actual 2>/dev/null
  if ! diff -u "$script.expected" actual; then
    echo "FAIL $name $script"
    failures=$((failures + 1))
  fi
}

printf 'Acqua:tcp:127.0.0.1:%s\nAcqua2:tcp:127.0.0.1:%s\nAcqua3:tcp:127.0.0.1:%s\n' "$port" "$port" "$port" > hosts.cl1
for script in dbms describe; do
  check "over tcp" $script "$dalrun" --host Acqua --user op1 --password pw1
done

# No host file line: the in-process dataserver answers every name.
rm hosts.cl1
for script in dbms describe; do
  check "in-process" $script env BRENVOX_DATA_DIR=D "$dalrun" --host Acqua --user op1 --password pw1
done

exit $((failures > 0))
