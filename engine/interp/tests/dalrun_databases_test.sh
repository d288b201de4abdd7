#!/usr/bin/env bash
# dalrun_databases_test.sh DALRUN DATASERVER: OPEN, USE and CLOSE DATABASE,
# COMMENT (also inside a transaction that has changed rows) and the DESCRIBE
# lists through dalrun, against "dataserver serve" over loopback TCP and
# against the in-process dataserver over the same data folder: the
# statement errors, the dataserver's statement log, and the limit of open
# databases that environment item 322 sets. Every command runs under a time
# limit; the server is stopped on every path.
set -uo pipefail
dalrun=$1
dataserver=$2
source "$(dirname "$0")/../../../dataserver/tests/scratch_folders.sh"

printf 'pw1\n' | timeout 30 "$dataserver" init D --user op1 || { echo "FAIL init"; exit 1; }
printf 'pw2\n' | timeout 30 "$dataserver" user add D op2 || { echo "FAIL user add"; exit 1; }
cat > fixture.txt <<'FIXTURE'
table customers
column id integer not null
column name varchar(30)
column balance decimal(10,2)
key id
table orders
column id integer
FIXTURE
timeout 30 "$dataserver" fixture D demo fixture.txt --create op1 || { echo "FAIL fixture"; exit 1; }
printf 'table parts\ncolumn id integer\n' > small.txt
timeout 30 "$dataserver" fixture D plant small.txt --create op1 || { echo "FAIL fixture plant"; exit 1; }
timeout 30 "$dataserver" fixture D private small.txt --create op2 || { echo "FAIL fixture private"; exit 1; }
start_server "$dataserver"

cat > databases.dal <<'DAL'
open database demo;
open database demo alias Second;
use database DEMO;
print 'demo is current';
close database;
close database second;
print 'both closed';
go
close database;
go
use database nowhere;
go
open database demo;
open database demo;
go
use database demo;
close database;
go
open database missing;
go
open database alias only;
go
open database;
go
declare objname bad = 'no good';
open database demo alias bad;
go
open database demo;
comment on table customers is 'Who pays';
comment on column customers.name is 'Surname';
comment on table nothing is 'x';
go
comment on table customers is '1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901';
go
begin;
insert into customers values (7, 'Neri', 1.00);
comment on table customers is 'Pays monthly';
rollback;
print 'comment inside a transaction';
go
DAL
cat > expected <<'OUT'
demo is current
both closed
error -10211: "API"@client, line 1: There is no database open
error -923: "API"@client, line 1: Database with alias 'nowhere' does not exist
error -12035: "API"@client, line 2: Database alias 'demo' already in use
error -12040: "API"@server, line 1: Unknown database
error -12040: "API"@server, line 1: Unknown database
error -12440: "API"@client, line 1: Database name is required
error -12389: "API"@client, line 2: Symbol 'bad' is not a legal object name value
error -12034: "API"@client, line 4: Unknown database object 'demo!op1.nothing'
error -12359: "API"@client, line 1: Comment too long, the limit is 120 characters
comment inside a transaction
OUT

check_over_tcp databases databases.dal expected
# The server keeps one open per connection: the alias opened second only
# counts up, and only the last close goes to the server.
opens=$(grep -c ': open database demo$' D/statements.log)
closes=$(grep -c ': close database demo$' D/statements.log)
if [[ $opens != 4 || $closes != 2 ]]; then
  echo "FAIL statement log: $opens opens, $closes closes"
  cat D/statements.log
  failures=$((failures + 1))
fi

check_in_process databases databases.dal expected

# DESCRIBE through cursors: the open databases current first, the tables,
# a table's columns, an administrator's rights (none listed), a column's
# rights and the link sets (never any), over TCP and in-process.
cat > databases.dal <<'DAL'
open database demo;
open database demo alias other;
describe open databases into o;
for each o { printf('%s %s %s;', o->order, o->alias, o->brand); }
describe tables into t;
for each t { printf('%s %s %s %s;', t->name, t->type, t->colcnt, t->owner); }
describe columns of customers into c;
fetch last of c;
printf('%s %s %s %s %s;', c->colnr, c->name, c->len, c->places, c->nullsok);
describe privileges into p;
print $rows(p);
describe column privileges of other!orders into r;
printall r;
describe linksets into l;
print $rows(l);
DAL
cat > expected <<'OUT'
0 other Acqua;
1 demo Acqua;
customers T 3 op1;
orders T 1 op1;
3 balance 10 2 $TRUE;
0
id
Y
Y
Y
0
OUT
check_both_ways describe databases.dal expected

# DESCRIBE DATABASES asks the server: the databases the user belongs to,
# with the id and access columns as the describe options (control
# parameter 1) add them; the location is evaluated and its errors raised.
cat > databases.dal <<'DAL'
describe databases;
printall;
vardunectl 1 = 3;
describe databases into d;
printall d;
go
describe databases in location nowhere_at_all;
go
vardunectl 1 = 2;
describe databases location 'elsewhere' into d;
for each d { printf('%s %s;', d->name, d->access); }
DAL
cat > expected <<'OUT'
demo
plant
1
demo
DBA
2
plant
DBA
error -10004: "API"@client, line 1: No such symbol 'nowhere_at_all'
demo DBA;
plant DBA;
OUT
check_both_ways "describe databases" databases.dal expected

# A user the database does not know is refused at open.
echo 'open database demo;' > stranger.dal
got=$(BRENVOX_DATA_DIR=D timeout 20 "$dalrun" --host Acqua --user op2 --password pw2 stranger.dal 2>/dev/null)
if [[ $got != 'error -922: "API"@server, line 1: '* ]]; then
  echo "FAIL stranger: $got"
  failures=$((failures + 1))
fi

# Environment item 322 limits the open databases of the process.
echo "\$putenv('client.env', 322, '1');" > limit.dal
timeout 20 "$dalrun" limit.dal > /dev/null 2>&1
printf 'open database demo;\nopen database demo alias other;\n' > two.dal
got=$(BRENVOX_DATA_DIR=D timeout 20 "$dalrun" --host Acqua --user op1 --password pw1 two.dal 2>/dev/null)
if [[ $got != 'error -12036: "API"@client, line 2: '* ]]; then
  echo "FAIL limit: $got"
  failures=$((failures + 1))
fi

exit $((failures > 0))
