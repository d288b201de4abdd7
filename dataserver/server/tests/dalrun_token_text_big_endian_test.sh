#!/usr/bin/env bash
# dalrun_token_text_big_endian_test.sh DALRUN DATASERVER: statements that go
# to the server as token text reach a server that speaks big-endian with
# their numbers and texts as written. The server's test verb answers with
# the counts, values and texts it read: literals of one, two and four bytes,
# a negative one, a variable's value and texts of several lengths.
set -uo pipefail
dalrun=$1
dataserver=$2
source "$(dirname "$0")/../../tests/scratch_folders.sh"

printf 'pw1\n' | timeout 30 "$dataserver" init D --user op1 > /dev/null || { echo "FAIL init"; exit 1; }
start_server "$dataserver" --peer-order big --test-replies || { echo "FAIL server did not start"; exit 1; }
list_server Acqua

cat > numbers.dal <<'DAL'
execute reply_test('rows', 42); print $rowsaffected;
execute reply_test('rows', 300); print $rowsaffected;
execute reply_test('rows', 100000); print $rowsaffected;
integer n; execute reply_test('assign', 'n', -70000); print n;
integer v = 123456; execute reply_test('rows', v); print $rowsaffected;
execute reply_test('output', 'x', 'a longer text of some length', '');
DAL
cat > numbers.out <<'OUT'
42
300
100000
-70000
123456
x
a longer text of some length

OUT
check "token text against a big-endian server" numbers.dal numbers.out "$dalrun" --host Acqua --user op1 --password pw1
exit $((failures > 0))
