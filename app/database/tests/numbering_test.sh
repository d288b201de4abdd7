#!/usr/bin/env bash
# numbering_test.sh DALRUN DATASERVER TAVREL_ADMIN [--postgresql RUNS]: the
# numbering of documents at their first print under a served site (on
# SQLite, or with --postgresql on a fresh database of the ctest run's
# cluster). Two dalrun sessions register 40 bills each of one series at the
# same time over TCP: every bill gets a number, and the numbers are 1 to 80
# with none given twice. Every process is stopped on every path. The site's
# init installs the stored procedures and the company row they lock.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../admin/tests/site_tests.sh"
source "$here/site_clients.sh"

serve_new_site

# The company row whose lock orders the numbering, and 80 unnumbered
# bills of series Q: 960001 to 960040 for one session, 960041 to 960080
# for the other.
cat > setup.dal <<'DAL'
open database AREA1;
insert into ana__azi (AziCd, AziRs, azcaufat, azcaunot, azcauper) values (1, 'PROVA', 1, 2, 3);
declare integer i;
for (i = 1; i <= 80; i++) {
  insert into testboll (blidpro, bl_mese, bl_anno, blposiz, blnumfa, blalffa, bldatem, bltippa, bltotbo, blidute)
    values (960000 + i, 11, 2026, 9601, 0, 'Q', '10112026', 'P', 10.00, 96001);
}
print 'ready';
DAL
[[ $(run setup.dal) == ready ]] || { echo "FAIL setup"; exit 1; }

for who in 0 1; do
  cat > printer$who.dal <<DAL
open database AREA1;
declare integer i;
for (i = 1; i <= 40; i++) {
  RegistraDocumento(960000 + $who * 40 + i, 'Q', 2026, '17122026', 'P', 1, 10.00, 96001, $who);
}
print 'numbered';
DAL
done
run_seconds=180 start_client printer0.out printer0.dal
run_seconds=180 start_client printer1.out printer1.dal
wait_clients
for who in 0 1; do
  [[ $(cat printer$who.out) == numbered ]] || fail "session $who: $(cat printer$who.out)"
done

# Count, distinct numbers, lowest, highest; and the movements written.
cat > numbers.dal <<'DAL'
open database AREA1;
select count(*), count(distinct blnumfa), min(blnumfa), max(blnumfa) from testboll
  where blalffa = 'Q' and blnumfa > 0 into n for extract;
fetch next of n;
select count(*) from mov__cnt where ctblpro > 960000 and ctblpro <= 960080 into m for extract;
fetch next of m;
printf('%d %d %d %d %d', n->1, n->2, n->3, n->4, m->1);
DAL
got=$(run numbers.dal)
[[ $got == "80 80 1 80 80" ]] || fail "two sessions numbering at once: got '$got', want '80 80 1 80 80'"

((failures == 0))
