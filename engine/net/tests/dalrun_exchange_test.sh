#!/usr/bin/env bash
# dalrun_exchange_test.sh DALRUN DATASERVER: the request and reply exchange
# through dalrun, against "dataserver serve --test-replies" over loopback TCP
# and against the in-process dataserver over the same data folder:
# transactions, CREATE DATABASE with and without the DBA right, a server
# error with its line, server output. Every command runs under a time limit;
# the server is stopped on every path.
set -uo pipefail
dalrun=$1
dataserver=$2
source "$(dirname "$0")/../../../dataserver/tests/scratch_folders.sh"

# expect NAME WANT USER PASSWORD FILE: runs dalrun (20 s at most) and
# compares its whole output with WANT.
expect() {
  local name=$1 want=$2 user=$3 password=$4 file=$5 got
  got=$(timeout 20 "$dalrun" --host Acqua --user "$user" --password "$password" "$file" 2>/dev/null)
  if [[ $got != "$want" ]]; then
    echo "FAIL $name: got"
    echo "$got"
    echo "want"
    echo "$want"
    failures=$((failures + 1))
  fi
}

printf 'pw1\n' | timeout 30 "$dataserver" init D --user op1 || { echo "FAIL init"; exit 1; }
printf 'pw2\n' | timeout 30 "$dataserver" user add D op2 || { echo "FAIL user add"; exit 1; }

cat > transactions.dal <<'DAL'
begin; commit; print 'committed';
go
begin; rollback; print 'rolled back';
go
execute reply_test('detail', 7, -803, 0, 'a', 'b');
go
execute reply_test('output', 'from', 'the server');
DAL
transactions_want='committed
rolled back
error -803: "API"@server, line 7: Duplicate unique key
from
the server'

# run_all SUFFIX: the cases, with database names of their own per transport.
run_all() {
  local suffix=$1
  expect "transactions $suffix" "$transactions_want" op1 pw1 transactions.dal
  echo "create database demo$suffix; print 'created';" > create.dal
  expect "create database $suffix" "created" op1 pw1 create.dal
  expect "create database again $suffix" 'error -12039: "API"@server, line 1: Database already exists' op1 pw1 create.dal
  echo "create database other$suffix;" > other.dal
  expect "create database without the right $suffix" \
    'error -552: "API"@server, line 1: DBA privileges required' op2 pw2 other.dal
}

start_server "$dataserver" --test-replies
list_server Acqua
run_all tcp
kill "$server_pid"; wait "$server_pid" 2>/dev/null; server_pid=

# No host file line: the in-process dataserver answers over the data folder.
rm hosts.cl1
export BRENVOX_DATA_DIR=D BRENVOX_DATASERVER_TEST_REPLIES=1
run_all mem

exit $((failures > 0))
