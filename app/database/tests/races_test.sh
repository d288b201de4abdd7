#!/usr/bin/env bash
# races_test.sh DALRUN DATASERVER TAVREL_ADMIN [--postgresql RUNS]: two
# sessions running stored procedures on one bill at the same time, on a
# served site (on SQLite, or with --postgresql on a fresh database of the
# ctest run's cluster). A third session holds the locks of the customer and
# the bill while the two are started, so that both have read the bill
# before either may change it; then it lets them go. Each pair runs a few
# rounds, one bill each:
#   plan/plan        GeneraRate twice on one bill: one plan settles it, the
#                    other is refused as not open and stores nothing;
#   payment/cancel   Incasso and CancBoll on one bill: no movement is left
#                    pointing at the deleted bill, and a refused payment
#                    names the bill;
#   payment/payment  two Incasso that together settle the bill: both count,
#                    and the bill is paid on that day.
# Every process is stopped on every path.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../admin/tests/site_tests.sh"
source "$here/site_clients.sh"

rounds=3
serve_new_site

# Round r uses customer 97000+r (position 9700+r) and its bills:
# 971r0 for the plans, 971r1 for payment/cancel, 971r2 for two payments.
{
  printf 'open database AREA1;\n'
  printf "insert into caucon (codice, descrizione) values (995, 'INCASSO');\n"
  for ((r = 1; r <= rounds; r++)); do
    printf "insert into ana__ute (iuteid, utposiz, ututent, utdatin, utcredit) values (%d, %d, 'CLIENTE %d', '01012020', 0);\n" \
      $((97000 + r)) $((9700 + r)) "$r"
    for k in 0 1 2; do
      printf "insert into testboll (blidpro, bl_mese, bl_anno, blposiz, blnumfa, bldatsc, blpagato, bltippa, bltotbo, blcredit, blidute) values (%d, 11, 2026, %d, 0, '31122026', 0, 'C', 10.00, 0, %d);\n" \
        $((97100 + r * 10 + k)) $((9700 + r)) $((97000 + r))
    done
  done
  printf "print 'ready';\n"
} > setup.dal
[[ $(run setup.dal) == ready ]] || { echo "FAIL setup"; exit 1; }

# holder.dal CUSTOMER BILL: takes both locks, says so in the file "held",
# and keeps them until the pipe "release" is opened for writing. Opening
# the pipe blocks without using the processor, where polling for a file
# would spin for the whole race; its session's time limit still bounds it.
holder() {
  cat > holder.dal <<DAL
open database AREA1;
begin work;
update ana__ute set utcredit = utcredit where iuteid == $1;
update testboll set blpagato = blpagato where blidpro == $2;
\$create('held');
declare integer until_released = \$openreadonly('release');
commit work;
DAL
}

# race NAME A.dal B.dal: the two sessions started while the holder holds
# the locks, let go together; their outputs in NAME.a and NAME.b.
race() {
  rm -f held release
  mkfifo release || fail "$1: no pipe to release the holder"
  run_seconds=60 start_client "$1.holder" holder.dal
  for _ in $(seq 200); do [[ -e held ]] && break; sleep 0.05; done
  [[ -e held ]] || fail "$1: the holder took no lock: $(cat "$1.holder")"
  run_seconds=60 start_client "$1.a" "$2"
  run_seconds=60 start_client "$1.b" "$3"
  # Both sessions reach the held lock well within this.
  sleep 2
  # A holder that is gone opens no end of the pipe: the write gives up.
  timeout 10 bash -c ': > release' || fail "$1: the holder was not there to let go"
  wait_clients
}

plan() {  # plan.dal NAME CUSTOMER BILL
  cat > "$1" <<DAL
open database AREA1;
declare cursor blp;
declare cursor mbr;
select blidpro from testboll where \$false into blp for extract;
select bl_mese as mese, bl_mese as rata, bl_anno, bldatsc, bltotbo as credito, blidpro as codmor,
  bltotbo as impmor, blidpro as ivamor, blidpro as codint, bltotbo as impint, blidpro as ivaint
  from testboll where \$false into mbr for extract;
\$insertrow(blp, $3);
\$insertrow(mbr, 12, 1, 2026, '31012027', 5.00, 0, 0, 0, 0, 0, 0);
\$insertrow(mbr, 12, 2, 2027, '28022027', 5.00, 0, 0, 0, 0, 0, 0);
GeneraRate(mbr, blp, $2, '17122026', 'mario');
print 'planned';
DAL
}

# What a round left: installments of the customer and plans among them;
# whether the bill is there, what was paid on it and its payment day;
# movements pointing at a bill that is gone; the bill's movements and
# their sum.
cat > state.dal <<'DAL'
open database AREA1;
select count(*), count(distinct blidrif) from testboll where blidute == $1 and bltippa == 'X'
  into x for extract;
fetch next of x;
select count(*), sum(blpagato), max(bldatpa) from testboll where blidpro == $2 into b for extract;
fetch next of b;
select count(*) from mov__cnt where ctblpro > 0 and ctblpro not in (select blidpro from testboll)
  into o for extract;
fetch next of o;
select count(*), sum(ctimporto) from mov__cnt where ctblpro == $2 into m for extract;
fetch next of m;
printf('%d %d %d %s %s %d %d %s', x->1, x->2, b->1, varchar(b->2), varchar(b->3), o->1, m->1, varchar(m->2));
DAL
state() { sed -e "s/\\\$1/$1/g" -e "s/\\\$2/$2/g" state.dal > state_now.dal; run state_now.dal; }

for ((r = 1; r <= rounds; r++)); do
  customer=$((97000 + r))
  base=$((97100 + r * 10))

  # plan/plan
  holder "$customer" "$base"
  plan plan_a.dal "$customer" "$base"
  plan plan_b.dal "$customer" "$base"
  race plan$r plan_a.dal plan_b.dal
  outcomes=$(cat plan$r.a plan$r.b | grep -c '^planned$')
  refused=$(cat plan$r.a plan$r.b | grep -c "La bolletta $base non e' aperta")
  ((outcomes == 1 && refused == 1)) ||
    fail "plan/plan round $r: '$(cat plan$r.a)' and '$(cat plan$r.b)'"
  got=$(state "$customer" "$base")
  [[ $got == "2 1 1 10.0 17122026 0 0 "* ]] || fail "plan/plan round $r: got '$got', want one plan of 2 installments"

  # payment/cancel
  bill=$((base + 1))
  holder "$customer" "$bill"
  printf "open database AREA1;\nIncasso(995, 4.00, '17122026', , %d, %d, 1);\nprint 'paid';\n" \
    "$customer" "$bill" > pay.dal
  printf "open database AREA1;\nCancBoll(%d);\nprint 'deleted';\n" "$bill" > cancel.dal
  race cancel$r pay.dal cancel.dal
  [[ $(cat cancel$r.b) == deleted ]] || fail "payment/cancel round $r: cancel said '$(cat cancel$r.b)'"
  [[ $(cat cancel$r.a) == paid ]] || grep -q "Bolletta $bill sconosciuta" cancel$r.a ||
    fail "payment/cancel round $r: payment said '$(cat cancel$r.a)'"
  got=$(state "$customer" "$bill")
  [[ $got == '2 1 0 $NULL $NULL 0 0 $NULL' ]] || fail "payment/cancel round $r: got '$got', want no movement left on the deleted bill"

  # payment/payment
  bill=$((base + 2))
  holder "$customer" "$bill"
  printf "open database AREA1;\nIncasso(995, 6.00, '17122026', , %d, %d, 1);\nprint 'paid';\n" \
    "$customer" "$bill" > pay_a.dal
  printf "open database AREA1;\nIncasso(995, 4.00, '18122026', , %d, %d, 2);\nprint 'paid';\n" \
    "$customer" "$bill" > pay_b.dal
  race pay$r pay_a.dal pay_b.dal
  [[ $(cat pay$r.a) == paid && $(cat pay$r.b) == paid ]] ||
    fail "payment/payment round $r: '$(cat pay$r.a)' and '$(cat pay$r.b)'"
  got=$(state "$customer" "$bill")
  [[ $got == "2 1 1 10.0 1"[78]"122026 0 2 -10.0" ]] ||
    fail "payment/payment round $r: got '$got', want the bill paid by both"
done

((failures == 0))
