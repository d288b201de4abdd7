#!/usr/bin/env bash
# dalrun_select_test.sh DALRUN DATASERVER: SELECT through dalrun over a
# fixture database, against "dataserver serve" over loopback TCP and the
# in-process dataserver over the same data folder: the compile errors that
# the client finds in the database's dictionary, and the selects that the
# client answers itself. Every command runs under a time limit; the server
# is stopped on every path.
set -uo pipefail
dalrun=$1
dataserver=$2
source "$(dirname "$0")/../../../dataserver/tests/scratch_folders.sh"

printf 'pw1\n' | timeout 30 "$dataserver" init D --user op1 || { echo "FAIL init"; exit 1; }
cat > fixture.txt <<'FIXTURE'
table customers
column id integer not null
column name varchar(30)
column balance decimal(10,2)
key id
row 1|Rossi|10.50
table orders
column id integer not null
column customer integer
column amount money(12,2)
key id
FIXTURE
timeout 30 "$dataserver" fixture D demo fixture.txt --create op1 || { echo "FAIL fixture"; exit 1; }
start_server "$dataserver"

cat > select.dal <<'DAL'
select name from customers;
go
open database demo;
select name from customers where 1 = 2 into c;
print $rowcnt, $colcnt;
select 1 + 1 where 'a' < 'b';
print $rowcnt;
go
select nothing from customers;
go
select c.name from customers k;
go
select name from invoices;
go
select * from customers c, orders c;
go
select 1 from customers;
go
select id from customers order by 2;
go
select id from customers order by id, 1;
go
select id from customers where name;
go
select id from customers where id in (1, $null);
go
select id from customers where id like 'x%';
go
select sum(name) from customers;
go
select id from customers group by amount;
go
select id from customers group by id having 1 = 1;
go
select id from customers where name = any (select amount from orders) and id + 'x' = 1;
go
select name from customers, orders for update of name;
go
select id + 1 from customers for update (name);
go
select name from customers for update of nothing;
go
select d.name from (select name x from customers) d;
go
select {id, name} x from customers;
go
select id from customers where {id, name} = 1;
go
select id from customers where {id, name} = any (select id from orders);
go
select id + {1, 2} from customers;
go
select id from customers where integer {id, name} = 1;
go
select id from customers where {id, name} in (1, 2);
go
select id from customers where name * 2 = 1;
go
select id from customers where -name = 1;
go
select id from customers where name like $null;
go
select name, count(*) from customers;
go
select name from customers group by name having id > 1;
go
DAL
# One table more than a FROM list holds.
{
  printf 'select name from customers t0'
  for i in $(seq 128); do printf ', customers t%s' "$i"; done
  printf ';\ngo\n'
} >> select.dal
cat > expected <<'OUT'
error -10211: "API"@client, line 1: There is no database open
0
1
1
error -206: "API"@client, line 1: Unknown column nothing
error -10209: "API"@client, line 1: Unknown table alias 'c'
error -12034: "API"@client, line 1: Unknown database object 'demo!op1.invoices'
error -10205: "API"@client, line 1: Table alias 'c' already exists
error -12242: "API"@client, line 1: No columns selected
error -125: "API"@client, line 1: Column specified as an integer is out of range in ORDER BY clause
error -12239: "API"@client, line 1: Column 'id' has been repeated in order by list
error -12249: "API"@client, line 1: Boolean search condition required
error -12251: "API"@client, line 1: NULL values are not allowed in an inlist
error -131: "API"@client, line 1: Like comparison can only be done on date and string types
error -12255: "API"@client, line 1: Aggregate function cannot be applied to the given type
error -206: "API"@client, line 1: Unknown column amount
error -12243: "API"@client, line 1: No column variable in row expression
error -103: "API"@client, line 1: Invalid integer literal
error -12254: "API"@client, line 1: Only one table allowed in select for update
error -12240: "API"@client, line 1: Illegal select for update
error -206: "API"@client, line 1: Unknown column nothing
error -206: "API"@client, line 1: Unknown column d.name
error -12245: "API"@client, line 1: Composite column expressions cannot have an alias
error -12246: "API"@client, line 1: Mismatch in number of expression components
error -12246: "API"@client, line 1: Mismatch in number of expression components
error -12258: "API"@client, line 1: Illegal operation on column based on domain ''
error -12260: "API"@client, line 1: Cannot convert composite columns
error -12266: "API"@client, line 1: Illegal data type placed in value list
error -401: "API"@client, line 1: Operation cannot be performed on given datatype
error -12469: "API"@client, line 1: Illegal combination of unary operation and data type
error -12250: "API"@client, line 1: Like comparison against an unknown (NULL) value
error -119: "API"@client, line 1: Invalid column in SELECT list. Column must occur in GROUP BY list, to get selected together with aggregate function
error -119: "API"@client, line 1: Invalid column in SELECT list. Column must occur in GROUP BY list, to get selected together with aggregate function
error -129: "API"@client, line 1: Too many tables in FROM list
OUT

check_both_ways select select.dal expected

exit $((failures > 0))
