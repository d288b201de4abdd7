#!/usr/bin/env bash
# payments_test.sh DALRUN DATASERVER TAVREL_ADMIN [--postgresql RUNS]: the
# collection procedures under a served site (on SQLite, or with
# --postgresql on a fresh database of the ctest run's cluster). Two dalrun
# sessions posting Incasso calls to one customer at once over TCP lose
# nothing: the bill, the credit on account and the movements add up to
# every call. A dataserver killed (SIGKILL) while Incassi runs a long
# payment file inside its transaction leaves the database as it was before
# the call once the server is started again. Every process is stopped on
# every path. The site's init installs the stored procedures.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../admin/tests/site_tests.sh"
source "$here/site_clients.sh"

serve_new_site

# The customer 950001 with one bill 950001, large enough never to be
# settled here.
cat > setup.dal <<'DAL'
open database AREA1;
insert into caucon (codice, descrizione) values (995, 'INCASSO');
insert into ana__ute (iuteid, utposiz, ututent, utdatin, utcredit) values (950001, 9501, 'ROSSI MARIO', '01012020', 0);
insert into testboll (blidpro, blposiz, bldatsc, blpagato, bltotbo, blcredit, blidute)
  values (950001, 9501, '31012024', 0, 100000.00, 0, 950001);
print 'ready';
DAL
[[ $(run setup.dal) == ready ]] || { echo "FAIL setup"; exit 1; }

# What the customer's rows hold: paid on the bill, credit, movements, their sum.
cat > totals.dal <<'DAL'
open database AREA1;
select blpagato from testboll where blidpro == 950001 into b for extract; fetch next of b;
select utcredit from ana__ute where iuteid == 950001 into u for extract; fetch next of u;
select count(*), sum(ctimporto) from mov__cnt where ctidute == 950001 into m for extract; fetch next of m;
printf('%s %s %d %s', varchar(b->1), varchar(u->1), m->1, varchar(m->2));
DAL

# (1) Two sessions, each 60 payments of 1.25 on the bill and 60 of 0.75 on
# account, at the same time.
for who in 1 2; do
  cat > payer$who.dal <<DAL
open database AREA1;
declare integer i;
for (i = 1; i <= 60; i++) {
  Incasso(995, 1.25, '01032024', , 950001, 950001, $who);
  Incasso(995, 0.75, '01032024', , 950001, 0, $who);
}
print 'paid';
DAL
done
run_seconds=180 start_client payer1.out payer1.dal
run_seconds=180 start_client payer2.out payer2.dal
wait_clients
for who in 1 2; do
  [[ $(cat payer$who.out) == paid ]] || fail "session $who: $(cat payer$who.out)"
done
got=$(run totals.dal)
[[ $got == "150.0 90.0 240 -240.0" ]] || fail "two sessions at once: got '$got', want '150.0 90.0 240 -240.0'"

# (2) A payment file of 3000 payments on account, a skipped record after
# every tenth so that its notices show the run under way; the server is
# killed as soon as the first notice is written.
for ((i = 1; i <= 3000; i++)); do
  printf 'A001;9501;0;1.00;01032024;04032024\n'
  ((i % 10 == 0)) && printf 'A001;9599;0;1.00;01032024;04032024\n'
done > long.txt
before=$(run totals.dal)
printf "open database AREA1;\nIncassi('long.txt', 'A001', 0, 995, '', , , , );\nprint 'finished';\n" > long.dal
run_seconds=180 start_client long.out long.dal
for _ in $(seq 600); do [[ -s long.txt.Avvisi ]] && break; sleep 0.05; done
[[ -s long.txt.Avvisi ]] || fail "the long run wrote no notice"
kill -9 "$server_pid"
wait "$server_pid" 2>/dev/null
server_pid=
kill_clients
grep -q '^finished$' long.out && fail "Incassi ended before the server was killed; make the file longer"
start_server "$dataserver" || { echo "FAIL server did not start again"; exit 1; }
list_server Acqua
after=$(run totals.dal)
[[ $after == "$before" ]] || fail "after the killed server: got '$after', want '$before'"

((failures == 0))
