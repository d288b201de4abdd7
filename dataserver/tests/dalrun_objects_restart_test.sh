#!/usr/bin/env bash
# dalrun_objects_restart_test.sh DALRUN DATASERVER: a view, a counter, a
# default, a table's rule, a domain's rule and a collating sequence created
# through one "dataserver serve" are all still there, and still work, after
# the server is stopped and started again; a table made after the restart
# takes the domain's rule up.
set -uo pipefail
dalrun=$1
dataserver=$2
source "$(dirname "$0")/scratch_folders.sh"
check_seconds=30

printf 'pw1\n' | timeout 30 "$dataserver" init D --user op1 > /dev/null || { echo "FAIL init"; exit 1; }
cat > fixture.txt <<'FIXTURE'
table items
column id integer not null
column qty integer
column tag char(8)
key id
row 1|5|old
FIXTURE
timeout 30 "$dataserver" fixture D shop fixture.txt --create op1 || { echo "FAIL fixture"; exit 1; }

cat > create.dal <<'DAL'
open database shop;
create counter integer next_id = 10;
create default item_id on items.id as serial next_id;
create default item_tag on items.tag as 'new';
create rule positive on items as qty > 0;
create view stock as select id, qty from items where qty > 1;
create domain level integer;
create table bins (id integer not null, lv level);
create rule level_ok on domain level check level >= 0;
create collating sequence caseless = (('a', 'A'), ('b', 'B'));
create domain tag_text char(4) order as collating sequence caseless;
create table labels (id integer not null, name tag_text);
insert into labels values (1, 'b');
insert into labels values (2, 'A');
insert into labels values (3, 'a');
print "created";
DAL
cat > use.dal <<'DAL'
open database shop;
insert into items (qty) values (7);
select id, qty, tag from items order by id;
printall;
select * from stock order by id;
printall;
insert into items (qty) values (0);
DAL
cat > created.out <<'OUT'
created
OUT
printf '%s\n' 1 5 'old     ' 10 7 'new     ' 1 5 10 7 'error -12060: "API"@server, line 7: Rule violation' > used.out
cat > use_domain.dal <<'DAL'
open database shop;
insert into bins (id, lv) values (1, 2);
insert into bins (id, lv) values (2, -5);
go
create table more_bins (id integer not null, lv level);
insert into more_bins (id, lv) values (1, -1);
DAL
cat > use_sequence.dal <<'DAL'
open database shop;
select id from labels order by name;
printall;
DAL
printf '%s\n' 3 2 1 > used_sequence.out
printf '%s\n' 'error -12060: "API"@server, line 3: Rule violation' \
  'error -12060: "API"@server, line 2: Rule violation' > used_domain.out

start_server "$dataserver" || { echo "FAIL server did not start"; exit 1; }
check_over_tcp "create" create.dal created.out
kill "$server_pid" && wait "$server_pid" 2>/dev/null
server_pid=
start_server "$dataserver" || { echo "FAIL server did not start again"; exit 1; }
check_over_tcp "use after restart" use.dal used.out
check_over_tcp "domain rule after restart" use_domain.dal used_domain.out
check_over_tcp "collating sequence after restart" use_sequence.dal used_sequence.out
exit $((failures > 0))
