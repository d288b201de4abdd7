#!/usr/bin/env bash
# long_line_test.sh DALRUN TAVREL_ADMIN: a payment file with lines of one
# and of four megabytes among good records, on a site made by
# tavrel-admin. Each long line is one notice and the good records are
# posted; the reading costs time in proportion to the file, so the file
# with the four-megabyte line takes well under the time a reading that
# went over each line again would need (a single megabyte line used to
# take seventeen seconds).
source "$(dirname "$0")/local_site.sh" "$@"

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
got=$(run credit.dal)
[[ $got == 6.0* ]] || fail "credit after both files: '$got', want 6.00"

((failures == 0))
