#!/usr/bin/env bash
# demo_site_test.sh DALRUN DATASERVER TAVREL_ADMIN [--postgresql RUNS]:
# "tavrel-admin init --demo" end to end (on SQLite, or with --postgresql on
# a fresh database of the ctest run's cluster): every work area opens with
# its demonstration rows, whose money adds up, and the sessions reach the
# stored procedures and the date picture of the session scripts that init
# installed, and the program's version row matches the scripts'. The
# data reads as every document and mask reads it: customers and meters
# open until 31/12/2029, no invoice number twice in a series and year,
# every reading from a known source, no period description with a year
# (the bills print it after the description). "tavrel-admin upgrade" adds
# the code tables' keys to a site that lacks them, and refuses, naming
# them, while a table holds a code twice. On
# SQLite also: the install keeps a script of a newer version and replaces
# a missing one, an older one, one without a stamp and one of this version
# with another text; and
# --demo-customers makes that many customers, and names its limit when
# asked for more.
source "$(dirname "$0")/site_tests.sh"
fresh_backend || { echo "FAIL no PostgreSQL database"; exit 1; }
scripts=$BRENVOX_SYSTEM_DIR/QUORVANT-SETUP/SCRIPTS

printf 'mario1\n' | timeout 120 "$admin" init D --operator mario --area AREA1 --area AREA2 --demo "${backend[@]}" ||
  { echo "FAIL init --demo"; exit 1; }

# Rows per table, open bills, and the money: each bill's lines make its
# total and, outside the installment plan, its movements what is still
# due on it.
for area in AREA1 AREA2; do
  cat > demo_rows.dal <<DAL
open database $area;
select count(*) from ana__ute; printall;
select count(*) from testboll; printall;
select count(*) from mov__let; printall;
select count(*) from perio; printall;
select count(*) from ute__not; printall;
select count(*) from testboll where blpagato < bltotbo and bldatsc < '30112026'; printall;
select count(*) from testboll t where bltotbo <> (select sum(blimpvo + blivavo) from mov__bol b where b.blidpro = t.blidpro); printall;
select count(*) from testboll t where blidrif is null and bltotbo - blpagato <> (select sum(ctimporto) from mov__cnt c where c.ctblpro = t.blidpro); printall;
select bldatem from testboll where blidpro == 1; printall;
print ArrotondaCent(0.125);
select count(*) from ana__ute where utdatfi is null or utdatfi <> '31122029'; printall;
select count(*) from mov__con where cndatfi is null or cndatfi <> '31122029'; printall;
select count(*) from mov__let where ltcodop <> 100 and ltflag is not null and ltflag <> ''
  and not (ltflag = 'C' and ltcodop = 0) and not (ltflag in ('A', 'C') and ltcodop <> 0); printall;
select count(*) from perio where descri like '%20%'; printall;
select blalffa, blnumfa, count(*) from testboll where blnumfa > 0 and bldatem >= '01012026' and bldatem <= '31122026'
  group by blalffa, blnumfa having count(*) > 1; printall;
DAL
  printf '%s\n' 50 303 350 15 5 38 0 0 10012026 0.13 0 0 0 0 > demo_rows.out
  check_seconds=60 check "demo rows of $area" demo_rows.dal demo_rows.out \
    env BRENVOX_DATA_DIR=D "$dalrun" --host Acqua --user mario --password mario1
done
for name in initialize.dal startup.dal; do
  [[ $(stat -c %a "$scripts/$name") == 600 ]] || fail "$name is not the owner's alone"
  head -n 1 "$scripts/$name" | grep -Eq '^/\* Installed by tavrel [0-9]+\.[0-9]+\.[0-9]+\. \*/$' ||
    fail "$name carries no version stamp"
done
# The program's row of "funzioni" holds the version that stamps the scripts.
printf 'open database Utenti;\nselect Rmaj, Rmin, Rrev from funzioni where programma == "Tavrel";\nprintall;\n' > version.dal
version=$(env BRENVOX_DATA_DIR=D timeout 30 "$dalrun" --host Acqua --user mario --password mario1 version.dal | paste -sd.)
[[ "/* Installed by tavrel $version. */" == "$(head -n 1 "$scripts/initialize.dal")" ]] ||
  fail "the version row $version is not the scripts' version"

# The upgrade: nothing to do on a new site; on a site whose streets lost
# their key and hold code 12 twice, a refusal naming it and no key added;
# once the second street has its own code, the key, which then refuses a
# third street 12.
timeout 60 "$admin" upgrade D || fail "upgrade of a new site"
admin_user=$(sed -n 's/^AdminUser=//p' D/tavrel-admin.ini)
admin_password=$(sed -n 's/^AdminPassword=//p' D/tavrel-admin.ini)
as_admin() { env BRENVOX_DATA_DIR=D timeout 30 "$dalrun" --host Acqua --user "$admin_user" --password-stdin "$@" <<<"$admin_password"; }
printf 'open database AREA2;\ndrop key ana_str_unique_code;\ninsert into ana__str (stcodic, stdescr) values (12, %s);\n' \
  "'VIA NUOVA'" > older.dal
as_admin older.dal > older.log || fail "cannot make the older site: $(cat older.log)"
refusal=$(timeout 60 "$admin" upgrade D 2>&1)
status=$?
[[ $status == 1 ]] || fail "upgrade over a repeated code: status $status (want 1)"
[[ ${refusal,,} == *"area2: ana__str holds the code 12 2 times"* ]] || fail "the refusal names no code: $refusal"
printf 'open database AREA2;\ninsert into ana__str (stcodic, stdescr) values (12, %s);\nselect count(*) from ana__str where stcodic = 12; printall;\n' \
  "'VIA TERZA'" > third.dal
[[ $(as_admin third.dal) == 3 ]] || fail "the refused upgrade added a key"
printf 'open database AREA2;\nupdate ana__str set stcodic = 13 where stdescr = %s;\nupdate ana__str set stcodic = 14 where stdescr = %s;\n' \
  "'VIA NUOVA'" "'VIA TERZA'" > mended.dal
as_admin mended.dal > /dev/null || fail "cannot give the streets their own codes"
timeout 60 "$admin" upgrade D || fail "upgrade once the codes are unique"
[[ $(as_admin third.dal) == *"Duplicate unique key"* ]] || fail "the upgraded streets take a code twice"

[[ -n $postgresql_runs ]] && { ((failures == 0)); exit; }

# The install: each case a stamp line ("-" for no file, "none" for a file
# without a stamp) and whether init replaces the file.
installed=$(head -n 1 "$scripts/initialize.dal")
cases=(
  "-|yes"
  "none|yes"
  "/* Installed by tavrel 0.9.12. */|yes"
  "$installed|yes"
  "/* Installed by tavrel 99.0.0. */|no"
)
n=0
for case in "${cases[@]}"; do
  IFS='|' read -r stamp replaced <<<"$case"
  n=$((n + 1))
  export BRENVOX_SYSTEM_DIR=$PWD/system$n
  scripts=$BRENVOX_SYSTEM_DIR/QUORVANT-SETUP/SCRIPTS
  mkdir -p "$scripts"
  if [[ $stamp != - ]]; then
    for name in initialize.dal startup.dal; do
      { [[ $stamp != none ]] && echo "$stamp"; echo "print 'old $name';"; } > "$scripts/$name"
    done
  fi
  printf 'mario1\n' | timeout 60 "$admin" init S$n --operator mario > /dev/null || fail "init with stamp $stamp"
  for name in initialize.dal startup.dal; do
    first=$(head -n 1 "$scripts/$name")
    if [[ $replaced == yes ]]; then
      [[ $first == "$installed" ]] || fail "$name with stamp $stamp not replaced: $first"
    elif grep -q "print 'old $name';" "$scripts/$name"; then
      [[ $first == "$stamp" ]] || fail "$name with stamp $stamp changed"
    else
      fail "$name with stamp $stamp replaced"
    fi
  done
done

# A generated set: the number of customers asked for, a bill each period.
printf 'mario1\n' | timeout 120 "$admin" init G --operator mario --demo-customers 7 ||
  fail "init --demo-customers"
printf 'open database AREA1;\nselect count(*), count(distinct utposiz) from ana__ute; printall;\nselect count(*) from testboll; printall;\nselect count(*) from ute__not; printall;\nselect utpiva from ana__ute where utposiz == 10003; printall;\n' > generated.dal
printf '%s\n' 7 7 42 0 01000000003 > generated.out
check "generated customers" generated.dal generated.out env BRENVOX_DATA_DIR=G "$dalrun" --host Acqua --user mario --password mario1

# Refusals of the command line: status 2 and no folder.
for arguments in "--demo-customers 0" "--demo-customers x" "--demo --demo-customers 5" "--demo --demo"; do
  read -ra words <<<"$arguments"
  printf 'mario1\n' | timeout 60 "$admin" init E --operator mario "${words[@]}" 2>/dev/null
  status=$?
  [[ $status == 2 ]] || fail "init $arguments: status $status (want 2)"
  [[ -e E ]] && { fail "init $arguments left the folder E"; rm -rf E; }
done
# A count beyond what the ids of the bill lines hold names the limit.
printf 'mario1\n' | timeout 60 "$admin" init E --operator mario --demo-customers 59652324 2> refused.txt
status=$?
[[ $status == 2 && $(cat refused.txt) == *"--demo-customers makes 1 to 59652323 customers"* ]] ||
  fail "init --demo-customers 59652324: status $status, '$(cat refused.txt)'"
[[ -e E ]] && fail "init --demo-customers 59652324 left the folder E"

((failures == 0))
