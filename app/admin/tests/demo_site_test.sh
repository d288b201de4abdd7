#!/usr/bin/env bash
# demo_site_test.sh DALRUN DATASERVER TAVREL_ADMIN [--postgresql RUNS]:
# "tavrel-admin init --demo" end to end (on SQLite, or with --postgresql on
# a fresh database of the ctest run's cluster): every work area opens with
# its demonstration rows, whose money adds up, and the sessions reach the
# stored procedures and the date picture of the session scripts that init
# installed. On SQLite also: the install keeps a script of a newer version
# and replaces a missing one, an older one and one without a stamp; and
# --demo-customers makes that many customers.
source "$(dirname "$0")/site_tests.sh"
fresh_backend || { echo "FAIL no PostgreSQL database"; exit 1; }
scripts=$BRENVOX_SYSTEM_DIR/QUORVANT-SETUP/SCRIPTS

printf 'mario1\n' | timeout 120 "$admin" init D --operator mario --area AREA1 --area AREA2 --demo "${backend[@]}" ||
  { echo "FAIL init --demo"; exit 1; }

# Rows per table, open bills, and the money: each bill's lines make its
# total and its movements what is still due on it.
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
select count(*) from testboll t where bltotbo - blpagato <> (select sum(ctimporto) from mov__cnt c where c.ctblpro = t.blidpro); printall;
select bldatem from testboll where blidpro == 1; printall;
print ArrotondaCent(0.125);
DAL
  printf '%s\n' 50 300 350 15 5 40 0 0 10012026 0.13 > demo_rows.out
  check_seconds=60 check "demo rows of $area" demo_rows.dal demo_rows.out \
    env BRENVOX_DATA_DIR=D "$dalrun" --host Acqua --user mario --password mario1
done
for name in initialize.dal startup.dal; do
  [[ $(stat -c %a "$scripts/$name") == 600 ]] || fail "$name is not the owner's alone"
  head -n 1 "$scripts/$name" | grep -Eq '^/\* Installed by tavrel [0-9]+\.[0-9]+\.[0-9]+\. \*/$' ||
    fail "$name carries no version stamp"
done
[[ -n $postgresql_runs ]] && { ((failures == 0)); exit; }

# The install: each case a stamp line ("-" for no file, "none" for a file
# without a stamp) and whether init replaces the file.
installed=$(head -n 1 "$scripts/initialize.dal")
cases=(
  "-|yes"
  "none|yes"
  "/* Installed by tavrel 0.9.12. */|yes"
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
printf 'open database AREA1;\nselect count(*), count(distinct utposiz) from ana__ute; printall;\nselect count(*) from testboll; printall;\nselect count(*) from ute__not; printall;\n' > generated.dal
printf '%s\n' 7 7 42 0 > generated.out
check "generated customers" generated.dal generated.out env BRENVOX_DATA_DIR=G "$dalrun" --host Acqua --user mario --password mario1

# Refusals of the command line: status 2 and no folder.
for arguments in "--demo-customers 0" "--demo-customers x" "--demo --demo-customers 5" "--demo --demo"; do
  read -ra words <<<"$arguments"
  printf 'mario1\n' | timeout 60 "$admin" init E --operator mario "${words[@]}" 2>/dev/null
  status=$?
  [[ $status == 2 ]] || fail "init $arguments: status $status (want 2)"
  [[ -e E ]] && { fail "init $arguments left the folder E"; rm -rf E; }
done

((failures == 0))
