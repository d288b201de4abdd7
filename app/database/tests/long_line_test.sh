#!/usr/bin/env bash
# long_line_test.sh DALRUN TAVREL_ADMIN: a payment file with lines of one
# and of four megabytes among good records, on a site made by
# tavrel-admin. Each long line is one notice and the good records are
# posted; the reading costs time in proportion to the file, so the file
# with the four-megabyte line takes well under the time a reading that
# went over each line again would need (a single megabyte line used to
# take seventeen seconds).
set -uo pipefail
dalrun=$1
admin=$2
source "$(dirname "$0")/../../../dataserver/tests/scratch_folders.sh"

printf 'mario1\n' | timeout 120 "$admin" init D --operator mario > /dev/null || { echo "FAIL init"; exit 1; }
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}
run() {
  timeout 60 env BRENVOX_DATA_DIR=D "$dalrun" --host Acqua --user mario --password mario1 "$@" 2>&1 |
    iconv -f WINDOWS-1252 -t UTF-8
}

cat > setup.dal <<'DAL'
open database AREA1;
insert into caucon (codice, descrizione) values (995, 'INCASSO POSTA');
insert into ana__ute (utposiz, ututent, utdatin, utcredit) values (9601, 'ROSSI MARIO', '01012020', 0);
print 'ready';
DAL
[[ $(run setup.dal) == ready ]] || { echo "FAIL setup"; exit 1; }

# payments.txt MEGABYTES: a good record, a line of that many megabytes of
# digits, another good record.
payments() {
  {
    printf 'A001;9601;0;1.00;01032024;04032024\r\n'
    head -c $(($1 * 1048576)) /dev/zero | tr '\0' '7'
    printf '\r\nA001;9601;0;2.00;01032024;04032024\r\n'
  } > payments.txt
}
printf "open database AREA1;\nIncassi('payments.txt', 'A001', 0, 995, '', , , , );\nprint 'done';\n" > acquire.dal

for megabytes in 1 4; do
  payments "$megabytes"
  start=$(date +%s%N)
  got=$(run acquire.dal)
  seconds=$((($(date +%s%N) - start) / 1000000000))
  [[ $got == done ]] || fail "$megabytes MB line: '$got'"
  notices=$(iconv -f WINDOWS-1252 -t UTF-8 payments.txt.Avvisi | tr -d '\r')
  [[ $notices == "Riga 2: riga più lunga di 1024 caratteri: 7777"*$'\n'"Incassi registrati: 2, totale 3.00, righe scartate: 1" ]] ||
    fail "$megabytes MB line: notices '${notices:0:200}'"
  ((seconds < 10)) || fail "$megabytes MB line took $seconds s"
done

cat > credit.dal <<'DAL'
open database AREA1;
select utcredit from ana__ute where utposiz == 9601; printall;
DAL
[[ $(run credit.dal) == 6.00 || $(run credit.dal) == 6.0 ]] || fail "credit after both files: '$(run credit.dal)'"

((failures == 0))
