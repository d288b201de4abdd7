#!/usr/bin/env bash
# tavrel_admin_test.sh DALRUN DATASERVER TAVREL_ADMIN [--postgresql RUNS]:
# tavrel-admin end to end. It makes a site (on SQLite, or with --postgresql
# on a fresh database of the ctest run's cluster), adds operators, and
# checks through dalrun, in-process and over TCP, who may open and read
# what; that the site's settings file, which every operator's program
# reads, holds a working update-check account and the administrator's
# account is in a file of the owner's alone; that the backend's own tool shows the
# tables in natural types; and that bad command lines and requests are
# refused with nothing half made.
source "$(dirname "$0")/site_tests.sh"
fresh_backend || { echo "FAIL no PostgreSQL database"; exit 1; }

# The site: two work areas, the first operator mario, then luigi in AREA2
# with code 5 and anna with the next free code.
printf 'mario1\n' | timeout 60 "$admin" init D --operator mario --area AREA1 --area AREA2 "${backend[@]}" ||
  { echo "FAIL init"; exit 1; }
printf 'luigi1\n' | timeout 60 "$admin" operator add D luigi --areas AREA2 --code 5 || fail "operator add luigi"
printf 'anna1\n' | timeout 60 "$admin" operator add D anna --areas AREA1,AREA2 || fail "operator add anna"

[[ $(stat -c %a D) == 700 ]] || fail "the data folder is not the owner's alone"
[[ $(stat -c %a D/tavrel-site.ini) == 644 ]] || fail "the settings file is not readable by every operator's program"
[[ $(stat -c %a D/tavrel-admin.ini) == 600 ]] || fail "the administrator's account is not the owner's alone"
check_user=$(sed -n 's/^UpdateCheckUser=//p' D/tavrel-site.ini)
check_password=$(sed -n 's/^UpdateCheckPassword=//p' D/tavrel-site.ini)
[[ -n $check_user && ${#check_password} == 8 ]] || fail "the settings file names no update-check account"
[[ $(sed -n 's/^DatabaseHost=//p' D/tavrel-site.ini) == Acqua ]] || fail "the database host is not the in-process one"
[[ $(sed -n 's/^CheckInternet=//p' D/tavrel-site.ini) == 0 ]] || fail "the Internet check is on"
[[ -d D/Report && -d D/Parametriche ]] || fail "the program's folders are not made"
for template in Fattura Contratto DocRic Esazione Chiusura Scheda; do
  [[ -s D/Report/$template.txt ]] || fail "the print template $template is not installed"
done
for template in Utenti Strade; do
  [[ -s D/Parametriche/$template.txt ]] || fail "the parametric template $template is not installed"
done

cat > operators.dal <<'DAL'
open database Utenti;
select user, Progamma, Area, CodOp from utenti order by CodOp;
printall;
DAL
cat > operators.out <<'OUT'
mario                          
Tavrel              
AREA1-AREA2
1
luigi                          
Tavrel              
AREA2
5
anna                           
Tavrel              
AREA1-AREA2
6
OUT
printf 'open database Utenti;\nselect count(*) from funzioni where programma == "Tavrel";\nprintall;\n' > version.dal
printf 'open database Utenti;\nselect count(*) from utenti;\nprintall;\n' > users.dal
printf 'open database AREA1;\nselect count(*) from ana__ute;\nprintall;\n' > area1.dal
printf 'open database AREA2;\nselect count(*) from ana__ute;\nprintall;\n' > area2.dal

# rights WAY DALRUN_PREFIX...: what each account may open and read.
rights() {
  local way=$1
  shift
  check "$way: the operators' rows" operators.dal operators.out "$@" --user mario --password mario1
  expect "$way: mario in AREA1" 0 '^0$' "$@" --user mario --password mario1 area1.dal
  expect "$way: mario in AREA2" 0 '^0$' "$@" --user mario --password mario1 area2.dal
  expect "$way: luigi in AREA2" 0 '^0$' "$@" --user luigi --password luigi1 area2.dal
  expect "$way: luigi kept out of AREA1" 1 '^error ' "$@" --user luigi --password luigi1 area1.dal
  expect "$way: the update check reads the version" 0 '^1$' "$@" --user "$check_user" --password "$check_password" version.dal
  expect "$way: the update check cannot read the operators" 1 '^error ' \
    "$@" --user "$check_user" --password "$check_password" users.dal
  expect "$way: the update check kept out of a work area" 1 '^error ' \
    "$@" --user "$check_user" --password "$check_password" area1.dal
}

rights in-process env BRENVOX_DATA_DIR=D "$dalrun" --host Acqua
start_server "$dataserver" || { echo "FAIL server did not start"; exit 1; }
list_server Acqua
rights tcp "$dalrun" --host Acqua

# The backend's own tool shows natural types: integers, dates, texts, and
# exact decimals (NUMERIC in PostgreSQL; whole units of the scale in an
# SQLite INTEGER).
columns=(testboll.blidpro testboll.bldatem testboll.bltippa testboll.bltotbo ana__ute.utcredit utenti.pwultvar)
if [[ -n $postgresql_runs ]]; then
  expected='integer|date|text|numeric(13,2)|numeric(13,2)|date'
  got=$(for c in "${columns[@]}"; do
    schema=area1
    [[ ${c%%.*} == utenti ]] && schema=utenti
    timeout 30 psql -X -A -t "$postgresql_conninfo" -c "select case when data_type = 'numeric'
      then 'numeric(' || numeric_precision || ',' || numeric_scale || ')' else data_type end
      from information_schema.columns where table_schema = '$schema' and table_name = '${c%%.*}'
      and column_name = '${c#*.}'"
  done | paste -sd'|')
else
  expected='INTEGER|TEXT|TEXT|INTEGER|INTEGER|TEXT'
  got=$(for c in "${columns[@]}"; do
    file=D/databases/area1.db
    [[ ${c%%.*} == utenti ]] && file=D/databases/utenti.db
    timeout 30 sqlite3 "$file" "select type from pragma_table_info('${c%%.*}') where name = '${c#*.}'"
  done | paste -sd'|')
fi
[[ $got == "$expected" ]] || fail "declared types: $got (want $expected)"

# Refusals: status 2 for a bad command line, 1 for a request that cannot
# be done; a refused init leaves no folder behind, and a refused operator
# leaves the operators' rows as they were. Each case: name, status, the
# password line ("-" for none), the arguments.
refusals=(
  "init over a site|1|mario1|init D --operator mario"
  "the users' database as a work area|1|mario1|init E --operator mario --area Utenti"
  "a work area named with a digit first|1|mario1|init E --operator mario --area 1X"
  "a work area given twice|1|mario1|init E --operator mario --area A --area a"
  "a work area named as a keyword, made after others|1|mario1|init E --operator mario --area A --area select"
  "an operator named as the site's own account|1|mario1|init E --operator $check_user"
  "init without an operator|2|mario1|init E --area A"
  "init without a password|1|-|init E --operator mario"
  "a password of nine characters|1|123456789|init E --operator mario"
  "an operator added twice|1|luigi2|operator add D luigi --areas AREA2"
  "an operator for a work area that is not there|1|paolo1|operator add D paolo --areas AREA2,AREA9"
  "an operator for the users' database|1|paolo1|operator add D paolo --areas Utenti"
  "an operator on a folder that is no site|1|paolo1|operator add F paolo --areas AREA1"
  "an operator code that is no number|2|paolo1|operator add D paolo --areas AREA1 --code x"
  "an operator without work areas|2|paolo1|operator add D paolo"
  "an unknown command|2|-|serve D"
  "a keyword of eleven characters|1|abc12345678|keyword D"
  "a keyword of thirteen characters|1|abc1234567890|keyword D"
  "a keyword with an upper-case letter|1|Abc123456789|keyword D"
  "a keyword with a blank|1|abc 23456789|keyword D"
  "an empty keyword|1||keyword D"
  "no keyword on standard input|1|-|keyword D"
  "a keyword for a folder that is no site|1|abc123456789|keyword F"
  "a keyword without a folder|2|abc123456789|keyword"
)
mkdir F
for case in "${refusals[@]}"; do
  IFS='|' read -r name want password arguments <<<"$case"
  read -ra words <<<"$arguments"
  if [[ $password == - ]]; then
    timeout 60 "$admin" "${words[@]}" < /dev/null 2>/dev/null
  else
    printf '%s\n' "$password" | timeout 60 "$admin" "${words[@]}" 2>/dev/null
  fi
  status=$?
  [[ $status == "$want" ]] || fail "$name: status $status (want $want)"
  [[ -e E ]] && { fail "$name: left the folder E"; rm -rf E; }
done
[[ -s D/tavrel-site.ini ]] || fail "a refused init took the site's settings away"
[[ -z $(sed -n 's/^BulkBillingKeywordHash=//p' D/tavrel-site.ini) ]] || fail "a refused keyword was kept"

# The keyword is kept as a salted hash, never in the clear, and the rest of
# the settings stay.
printf 'abc123456789\n' | timeout 60 "$admin" keyword D || fail "keyword"
[[ $(stat -c %a D/tavrel-site.ini) == 644 ]] || fail "the settings file's mode changed with the keyword"
[[ $(sed -n 's/^BulkBillingKeywordHash=//p' D/tavrel-site.ini) == '$y$'* ]] || fail "no hash of the keyword"
grep -q abc123456789 D/tavrel-site.ini && fail "the keyword is in the clear"
[[ $(sed -n 's/^UpdateCheckPassword=//p' D/tavrel-site.ini) == "$check_password" ]] ||
  fail "setting the keyword lost the update-check account"
# The customer-deletion keyword is a second hash beside it; an unknown
# option is a bad command line.
bulk_hash=$(sed -n 's/^BulkBillingKeywordHash=//p' D/tavrel-site.ini)
printf 'zz9988776655\n' | timeout 60 "$admin" keyword D --customer-deletion || fail "customer-deletion keyword"
[[ $(sed -n 's/^CustomerDeletionKeywordHash=//p' D/tavrel-site.ini) == '$y$'* ]] ||
  fail "no hash of the customer-deletion keyword"
[[ $(sed -n 's/^BulkBillingKeywordHash=//p' D/tavrel-site.ini) == "$bulk_hash" ]] ||
  fail "setting the customer-deletion keyword changed the bulk-billing one"
grep -q zz9988776655 D/tavrel-site.ini && fail "the customer-deletion keyword is in the clear"
printf 'zz9988776655\n' | timeout 60 "$admin" keyword D --bulk 2>/dev/null
[[ $? == 2 ]] || fail "keyword with an unknown option is not a usage error"
check "tcp: the operators' rows after the refusals" operators.dal operators.out \
  "$dalrun" --host Acqua --user mario --password mario1

# The company's password rules become the server's: tavrel-admin takes the
# strictest of each from the work areas, and from then on every client
# meets them. AREA1 asks for 6 characters, AREA2 for 2 digits.
admin_user=$(sed -n 's/^AdminUser=//p' D/tavrel-admin.ini)
admin_password=$(sed -n 's/^AdminPassword=//p' D/tavrel-admin.ini)
for rules in "AREA1 90 6 1" "AREA2 30 4 2"; do
  read -r area days length digits <<<"$rules"
  printf 'open database %s;\ninsert into ana__azi (azicd, pwvalgg, pwminalf, pwminnum) values (1, %s, %s, %s);\n' \
    "$area" "$days" "$length" "$digits" > company.dal
  timeout 30 "$dalrun" --host Acqua --user "$admin_user" --password "$admin_password" company.dal ||
    fail "the company row of $area"
done
timeout 60 "$admin" password-rules D || fail "password-rules"
# luigi (password luigi1) tries new passwords: each case the password and
# whether the server takes it; a refused one leaves the old.
password=luigi1
for case in "ab12|no" "abcde1|no" "abcdef12|yes" "lu1234|yes"; do
  IFS='|' read -r new taken <<<"$case"
  printf "open database AREA2;\nalter user 'luigi' password '%s';\nprint 'done';\n" "$new" > alter.dal
  if [[ $taken == yes ]]; then
    expect "luigi takes $new" 0 '^done$' "$dalrun" --host Acqua --user luigi --password "$password" alter.dal
    password=$new
  else
    expect "luigi refused $new" 1 '^error -12100: ' "$dalrun" --host Acqua --user luigi --password "$password" alter.dal
  fi
  expect "luigi logs in with $password" 0 '^0$' "$dalrun" --host Acqua --user luigi --password "$password" area2.dal
done
printf 'paolo1\n' | timeout 60 "$admin" operator add D paolo --areas AREA1 2>/dev/null &&
  fail "an operator whose password has one digit"
printf 'paolo12\n' | timeout 60 "$admin" operator add D paolo --areas AREA1 || fail "operator add paolo"

# On PostgreSQL a refused init also takes away the databases it made
# there, so that the same database takes a site again.
if [[ -n $postgresql_runs ]]; then
  fresh_backend || fail "no second PostgreSQL database"
  printf 'mario1\n' | timeout 60 "$admin" init E --operator mario --area AREA1 --area select "${backend[@]}" 2>/dev/null &&
    fail "init with the work area select"
  [[ -e E ]] && fail "the refused init left the folder E"
  left=$(timeout 30 psql -X -A -t "$postgresql_conninfo" -c "select count(*) from pg_namespace
    where nspname in ('utenti', 'area1', 'dal\$server')")
  [[ $left == 0 ]] || fail "the refused init left $left schemas in PostgreSQL"
  printf 'mario1\n' | timeout 60 "$admin" init E --operator mario "${backend[@]}" ||
    fail "init on the database a refused init used"
fi

((failures == 0))
