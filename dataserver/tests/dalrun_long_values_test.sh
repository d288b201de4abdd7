#!/usr/bin/env bash
# dalrun_long_values_test.sh DALRUN DATASERVER JPEG_PROBE: files kept in long
# columns through dalrun, against "dataserver serve --test-replies" over
# loopback TCP and against the in-process dataserver: 100,000 random bytes
# in a LONGBIN and 100,000 bytes of text in a LONGCHAR come back out with
# $map byte for byte and in pieces through the client API, a JPEG picture
# comes back a readable image, and a server reply that names more bytes
# than it carries takes no more than arrived. Every command runs under a
# time limit; the server is stopped on every path.
set -uo pipefail
dalrun=$1
dataserver=$2
jpeg_probe=$3
fixture=$(cd "$(dirname "$0")/../../tests/dal/longvalues/server" && pwd)/fixture.txt
source "$(dirname "$0")/scratch_folders.sh"

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

head -c 100000 /dev/urandom > data.bin
LC_ALL=C tr -dc 'A-Za-z0-9 .,\340-\377' < /dev/urandom | head -c 100000 > text.txt
timeout 10 "$jpeg_probe" write logo.jpg 640 480 || { echo "FAIL jpeg_probe write"; exit 1; }

cat > files.dal <<'DAL'
open database water;
insert into pictures values (1, $map('data.bin'));
insert into pictures values (2, $map('logo.jpg'));
longchar text = $map('text.txt');
insert into texts values (9, text);
go
select id, data from pictures order by id into p;
fetch next of p;
longbin written = $map('data.out', p->data);
fetch next of p;
written = $map('logo.out.jpg', p->data);
select body from texts where id = 9 into t;
fetch next of t;
written = $map('text.out', t->body);
print 'written';
DAL

# A long column printed through the client API comes in pieces of at most
# the 65,535 bytes dalrun takes at once, each printed on its own line.
cat > print.dal <<'DAL'
open database water;
select body from texts where id = 9 into t;
fetch next of t;
print t->body;
DAL

# The count of a segment read is the server's word: one that names 70,000
# bytes while three arrive gives those three and nothing beyond them; the
# rest of the 17 bytes asked for reads as zeros, which a VARCHAR shows as
# trailing blanks.
cat > clamp.dal <<'DAL'
open database water;
select body from texts where id = 1 into t;
fetch next of t;
execute reply_test('hold', 'segment', 70000, 'abc');
varchar text = t->body;
printf('[%s] %d', text, $len(text));
DAL

# run_files HOW: the files script, then each file compared with its source.
run_files() {
  local how=$1 got
  rm -f data.out logo.out.jpg text.out
  got=$(timeout 60 "$dalrun" --host Acqua --user op1 --password pw1 files.dal 2>&1)
  [[ $got == written ]] || fail "files $how: $got"
  cmp -s data.bin data.out || fail "LONGBIN $how: data.out differs"
  cmp -s text.txt text.out || fail "LONGCHAR $how: text.out differs"
  cmp -s logo.jpg logo.out.jpg || fail "JPEG $how: logo.out.jpg differs"
  [[ $(timeout 10 "$jpeg_probe" check logo.out.jpg) == 640x480 ]] || fail "JPEG $how: not a readable picture"
  timeout 60 "$dalrun" --host Acqua --user op1 --password pw1 print.dal > printed 2>&1
  [[ $(LC_ALL=C awk '{ print length }' printed | tr '\n' ' ') == '65535 34465 ' ]] || fail "pieces $how"
  tr -d '\n' < printed | cmp -s - text.txt || fail "pieces $how: the printed text differs"
}

prepare() {
  rm -rf D
  printf 'pw1\n' | timeout 30 "$dataserver" init D --user op1 > /dev/null || { echo "FAIL init"; exit 1; }
  timeout 30 "$dataserver" fixture D water "$fixture" --create op1 || { echo "FAIL fixture"; exit 1; }
}

prepare
start_server "$dataserver" --test-replies || { echo "FAIL server did not start"; exit 1; }
list_server Acqua
run_files "over tcp"
got=$(timeout 30 "$dalrun" --host Acqua --user op1 --password pw1 clamp.dal 2>&1)
[[ $got == '[abc              ] 17' ]] || fail "clamped segment: $got"
kill "$server_pid" && wait "$server_pid" 2>/dev/null
server_pid=

prepare
rm -f hosts.cl1
export BRENVOX_DATA_DIR=D
run_files "in-process"
exit $((failures > 0))
