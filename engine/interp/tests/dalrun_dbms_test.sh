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
start_server "$dataserver"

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

for script in dbms describe; do
  check_over_tcp $script $script.dal $script.expected Acqua Acqua2 Acqua3
done

# No host file line: the in-process dataserver answers every name.
for script in dbms describe; do
  check_in_process $script $script.dal $script.expected
done

exit $((failures > 0))
