#!/usr/bin/env bash
# site_rights_test.sh DALRUN DATASERVER TAVREL_ADMIN [--postgresql RUNS]:
# a site tried as an attacker would. A plain client (dalrun over TCP) tries
# each right as an operator with code 3, as the site's administrator
# operator (code 1) and as the update-check account, whose password every
# account that runs tavrel may read; tavrel-admin refuses a bad operator
# code, a code in use, a password against the site's rules and a folder it
# cannot write, with nothing half made; and (on SQLite, as root, with
# TAVREL_PROGRAM set) a second, unprivileged account of the machine starts
# tavrel on the site without the administrator's secret, which it cannot
# read.
source "$(dirname "$0")/site_tests.sh"
fresh_backend || { echo "FAIL no PostgreSQL database"; exit 1; }

# mario, the first operator, has code 1: an administrator; luigi code 3.
printf 'mario1\n' | timeout 60 "$admin" init D --operator mario --area AREA1 --area AREA2 "${backend[@]}" ||
  { echo "FAIL init"; exit 1; }
printf 'luigi1\n' | timeout 60 "$admin" operator add D luigi --areas AREA1 --code 3 || fail "operator add luigi"

[[ $(stat -c %a D/tavrel-site.ini) == 644 ]] || fail "the settings every operator reads are not readable by all"
[[ $(stat -c %a D/tavrel-admin.ini) == 600 ]] || fail "the administrator's account is not the owner's alone"
grep -q '^Admin' D/tavrel-site.ini && fail "the settings every operator reads name the administrator"
admin_user=$(sed -n 's/^AdminUser=//p' D/tavrel-admin.ini)
admin_password=$(sed -n 's/^AdminPassword=//p' D/tavrel-admin.ini)
check_user=$(sed -n 's/^UpdateCheckUser=//p' D/tavrel-site.ini)
check_password=$(sed -n 's/^UpdateCheckPassword=//p' D/tavrel-site.ini)
[[ -n $admin_user && ${#admin_password} == 8 ]] || fail "tavrel-admin.ini names no administrator"

start_server "$dataserver" || { echo "FAIL server did not start"; exit 1; }
list_server Acqua
# as USER PASSWORD: the client command of that login (for expect, or run).
as() { login=("$dalrun" --host Acqua --user "$1" --password "$2"); }
# as_admin SCRIPT: runs the script as the site's administrator.
as_admin() { timeout 30 "$dalrun" --host Acqua --user "$admin_user" --password "$admin_password" "$@"; }
printf 'open database AREA1;\nprint %s;\n' "'done'" > area1.dal
printf 'open database AREA2;\nprint %s;\n' "'done'" > area2.dal
printf 'open database AREA1;\ninsert into ana__azi (azicd, azirs, pwvalgg, pwminalf, pwminnum)
  values (1, %s, 90, 6, 1);\n' "'PROVA'" > company.dal
as_admin company.dal > /dev/null || fail "the company row"

# Each case: name, account (luigi, mario, check or the site's
# administrator), whether the server
# lets it through, the DAL program.
cases=(
  "the validity days|luigi|no|open database AREA1; update ana__azi set pwvalgg = 0;"
  "the least length|luigi|no|open database AREA1; update ana__azi set pwminalf = 0;"
  "the least digits|luigi|no|open database AREA1; update ana__azi set pwminnum = 0;"
  "the rules beside a column of its own|luigi|no|open database AREA1; update ana__azi set azirs = 'X', pwvalgg = 0;"
  "a second company row, which turns the rules off|luigi|no|open database AREA1; insert into ana__azi (azicd) values (2);"
  "taking the company row away|luigi|no|open database AREA1; delete from ana__azi;"
  "the company's name|luigi|yes|open database AREA1; update ana__azi set azirs = 'ACQUE';"
  "its own password change date|luigi|yes|open database Utenti; update utenti set pwultvar = '01122026' where user = 'luigi';"
  "its own row found by a pattern|luigi|yes|open database Utenti; update utenti set pwultvar = '02122026' where user like 'lui%';"
  "another operator's password change date|luigi|no|open database Utenti; update utenti set pwultvar = '01122026' where user = 'mario';"
  "every operator's password change date|luigi|no|open database Utenti; update utenti set pwultvar = '01122026';"
  "its own row and another's|luigi|no|open database Utenti; update utenti set pwultvar = '01122026' where user = 'luigi' or CodOp = 1;"
  "another operator's row taken away|luigi|no|open database Utenti; delete from utenti where user = 'mario';"
  "its own row handed to another|luigi|no|open database Utenti; update utenti set user = 'mario' where user = 'luigi';"
  "the administrator operator's change of another's date|mario|no|open database Utenti; update utenti set pwultvar = '01122026' where user = 'luigi';"
  "the administrator operator's own date|mario|yes|open database Utenti; update utenti set pwultvar = '03122026' where user = 'mario';"
  "its own code|luigi|no|open database Utenti; update utenti set CodOp = 1 where user = 'luigi';"
  "its own work areas|luigi|no|open database Utenti; update utenti set Area = 'AREA1-AREA2' where user = 'luigi';"
  "a new operator's row|luigi|no|open database Utenti; insert into utenti (user, CodOp) values ('eve', 0);"
  "the published version|luigi|no|open database Utenti; update funzioni set Rmaj = 0;"
  "the administrator's validity days|mario|yes|open database AREA1; update ana__azi set pwvalgg = 60;"
  "the administrator's least length|mario|yes|open database AREA1; update ana__azi set pwminalf = 7;"
  "the administrator's least digits|mario|yes|open database AREA1; update ana__azi set pwminnum = 2;"
  "the administrator's second row|mario|yes|open database AREA1; insert into ana__azi (azicd) values (2);"
  "the administrator takes it away|mario|yes|open database AREA1; delete from ana__azi where azicd = 2;"
  "the site's administrator clears another's date|admin|yes|open database Utenti; update utenti set pwultvar = null where user = 'luigi';"
  "the update check reads the version|check|yes|open database Utenti; select count(*) from funzioni;"
  "the update check changes the version|check|no|open database Utenti; update funzioni set Rmaj = 0;"
  "the update check adds a version|check|no|open database Utenti; insert into funzioni (programma) values ('X');"
  "the update check reads the operators|check|no|open database Utenti; select count(*) from utenti;"
  "the update check makes a table|check|no|open database Utenti; create table spia (a integer);"
  "the update check adds a user|check|no|open database Utenti; add user 'eve' password 'eve123';"
  "the update check opens a work area|check|no|open database AREA1;"
  "the update check changes its own password|check|no|open database Utenti; alter user '$check_user' password 'spia1234';"
  "the update check changes an operator's password|check|no|open database Utenti; alter user 'luigi' password 'spia1234';"
  "an operator changes the update check's password|luigi|no|open database Utenti; alter user '$check_user' password 'spia1234';"
  "an operator changes its own password|luigi|yes|open database Utenti; alter user 'luigi' password 'luigi1';"
  "the site's administrator sets the update check's password|admin|yes|open database Utenti; alter user '$check_user' password '$check_password';"
  "the update check makes a database|check|no|create database SPIA;"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name who allowed program <<<"$case"
  case $who in
    luigi) as luigi luigi1 ;;
    mario) as mario mario1 ;;
    check) as "$check_user" "$check_password" ;;
    admin) as "$admin_user" "$admin_password" ;;
  esac
  printf '%s\nprint %s;\n' "$program" "'done'" > try.dal
  if [[ $allowed == yes ]]; then
    expect "$name ($who)" 0 '^done$' "${login[@]}" try.dal
  else
    expect "$name refused ($who)" 1 '^error ' "${login[@]}" try.dal
  fi
done
printf 'open database AREA1;\nselect azirs, pwvalgg, pwminalf, pwminnum from ana__azi;\nprintall;\n' > rules.dal
got=$(as_admin rules.dal | sed 's/ *$//' | paste -sd'|')
[[ $got == 'ACQUE|60|7|2' ]] || fail "the company row after the tries: $got (want ACQUE|60|7|2)"
printf 'open database Utenti;\nselect user, pwultvar from utenti order by user;\nprintall;\n' > dates.dal
got=$(as_admin dates.dal | sed 's/ *$//' | paste -sd'|')
[[ $got == 'luigi|$NULL|mario|03122026' ]] ||
  fail "the operators' password change dates after the tries: $got (want luigi's none, mario's his own)"

# operator add: each refusal leaves the site as it was, and the same
# operator can be added afterwards. Each case: name, the stderr text, the
# password, the arguments.
timeout 60 "$admin" password-rules D || fail "password-rules"
printf 'open database Utenti;\nselect user, CodOp from utenti order by CodOp;\nprintall;\n' > operators.dal
as_admin operators.dal > operators.before
refusals=(
  "a code above the smallint|number from 0 to 32767|paolo123|operator add D paolo --areas AREA1 --code 40000"
  "the code of another operator|operator code 3 is luigi's|paolo123|operator add D paolo --areas AREA1 --code 3"
  "a password against the site's rules|the password needs 7 to 8 characters with 2 digits|paolo1|operator add D paolo --areas AREA1"
  "an operator added twice|luigi is an operator already|luigi123|operator add D luigi --areas AREA1"
  "the site's own administrator|is an account of the site itself|paolo123|operator add D $admin_user --areas AREA1"
)
for case in "${refusals[@]}"; do
  IFS='|' read -r name message password arguments <<<"$case"
  read -ra words <<<"$arguments"
  said=$(printf '%s\n' "$password" | timeout 60 "$admin" "${words[@]}" 2>&1)
  status=$?
  [[ $status == 1 ]] || fail "$name: status $status (want 1)"
  grep -qF -- "$message" <<<"$said" || fail "$name: said \"$said\" (want \"$message\")"
  as_admin operators.dal > operators.after
  diff -q operators.before operators.after > /dev/null || fail "$name: changed the operators' rows"
  as paolo "$password"
  expect "$name: no login left behind" 1 '^error ' "${login[@]}" area1.dal
done
# A name that the server knows with another password is refused before
# anything changes (adding a user never replaces a password); a step that
# fails half way (anna is already a user of AREA2) takes back the earlier
# ones: no row, and anna opens neither Utenti nor AREA1.
printf "open database AREA2;\nadd user 'anna' password 'anna5678';\n" > anna.dal
as_admin anna.dal > /dev/null || fail "anna in AREA2"
said=$(printf 'anna1234\n' | timeout 60 "$admin" operator add D anna --areas AREA1 2>&1) &&
  fail "an operator whose login has another password"
grep -qF "anna is a user of the database server already, with another password" <<<"$said" ||
  fail "an operator whose login has another password: said \"$said\""
printf 'anna5678\n' | timeout 60 "$admin" operator add D anna --areas AREA1,AREA2 2>/dev/null &&
  fail "an operator already a user of a work area"
as_admin operators.dal > operators.after
diff -q operators.before operators.after > /dev/null || fail "the half-made operator left a row"
as anna anna5678
expect "the half-made operator left no user in Utenti" 1 '^error ' "${login[@]}" operators.dal
expect "the half-made operator left no user in AREA1" 1 '^error ' "${login[@]}" area1.dal
expect "the user of AREA2 that was there stays" 0 '^done$' "${login[@]}" area2.dal
printf "open database AREA2;\nremove user 'anna';\n" > anna.dal
as_admin anna.dal > /dev/null || fail "removing anna from AREA2"
printf 'anna5678\n' | timeout 60 "$admin" operator add D anna --areas AREA1,AREA2 --code 32767 ||
  fail "the operator once the way is clear"
as anna anna5678
expect "the operator added again logs in" 0 '^done$' "${login[@]}" area1.dal
printf 'paolo123\n' | timeout 60 "$admin" operator add D paolo --areas AREA1 --code 0 ||
  fail "an administrator with code 0"
printf 'open database AREA1;\nupdate ana__azi set pwvalgg = 90;\nprint %s;\n' "'done'" > rules90.dal
as paolo paolo123
expect "the administrator with code 0 changes the rules" 0 '^done$' "${login[@]}" rules90.dal

# The second account: what follows needs root, to be another user, and the
# SQLite run, whose program is the one tested.
[[ -n $postgresql_runs ]] && { ((failures == 0)); exit; }
if [[ $(id -u) != 0 ]] || ! command -v setpriv > /dev/null || [[ ! -x ${TAVREL_PROGRAM:-} ]]; then
  echo "SKIP the second account: needs root, setpriv and a built tavrel in TAVREL_PROGRAM"
  ((failures == 0))
  exit
fi
nobody=$(id -u nobody) || { echo "SKIP the second account: no user nobody"; ((failures == 0)); exit; }
as_nobody() { setpriv --reuid="$nobody" --regid="$(id -g nobody)" --clear-groups "$@"; }
# The owner lets other accounts through the folders to the site's shared
# settings; the other account has a home and a system folder of its own.
chmod 711 "$work" "$work/run" D
mkdir -p other/home other/system
chown -R "$nobody" other
as_nobody cat D/tavrel-site.ini > /dev/null || fail "another account cannot read the settings every operator reads"
as_nobody cat D/tavrel-admin.ini > /dev/null 2>&1 && fail "another account reads the administrator's account"
# The program shows its windows (offscreen) and waits for its operator: it
# is still running when stopped, having refused nothing.
as_nobody env HOME="$PWD/other/home" XDG_CONFIG_HOME="$PWD/other/home/.config" XDG_DATA_HOME="$PWD/other/home" \
  BRENVOX_SYSTEM_DIR="$PWD/other/system" BRENVOX_DATA_DIR="$PWD/D" QT_QPA_PLATFORM=offscreen \
  timeout 10 "$TAVREL_PROGRAM" > other.out 2> other.err < /dev/null
status=$?
if [[ $status != 124 ]] || grep -q '^tavrel: ' other.err; then
  fail "tavrel as another account: status $status (want 124, still running), said:"
  cat other.err
fi

# tavrel-admin init where it cannot write says so.
mkdir -p readonly
as_nobody env BRENVOX_SYSTEM_DIR="$PWD/other/system" "$admin" init readonly/site --operator mario \
  <<<"mario1" > /dev/null 2> init.err && fail "init in a folder that cannot be written"
grep -q "cannot make the folder readonly/site: Permission denied" init.err ||
  fail "init in a folder that cannot be written said: $(cat init.err)"

((failures == 0))
