#!/usr/bin/env bash
# concurrency_test.sh DALRUN DATASERVER: many dalrun clients on one
# "dataserver serve" over TCP.
#  1. Eight writers each insert 1,000 rows in transactions of 10 while two
#     readers count the table: the table ends with exactly 8,000 rows, each
#     writer's in full, no reader sees a transaction in part, and no client
#     meets an error but the lock code, which the writers retry.
#  2. A client killed inside its transaction leaves no lock: another client
#     writes at once.
#  3. A server killed with SIGKILL in the middle of the load keeps every
#     transaction a client saw committed and no part of any other.
# Every client has a time limit; every process is stopped on every path.
set -uo pipefail
dalrun=$1
dataserver=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scratch_folders.sh"
source "$here/load_clients.sh"
trap 'stop_all; cleanup' EXIT

client_seconds=240  # the load alone takes over a minute in a sanitizer build on two cores
writers=8
rows=1000

prepare() {
  rm -rf D
  printf 'pw1\n' | timeout 30 "$dataserver" init D --user op1 > /dev/null || { echo "FAIL init"; exit 1; }
  timeout 30 "$dataserver" fixture D water "$templates/fixture.txt" --create op1 || { echo "FAIL fixture"; exit 1; }
}

# serve: starts the server on D and names it as host Acqua.
serve() {
  start_server "$dataserver" || { echo "FAIL server did not start"; exit 1; }
  list_server Acqua
}

# client SCRIPT: runs the script as op1 in the background, its output in
# SCRIPT.out, its errors in SCRIPT.err and its exit status in SCRIPT.rc.
client() {
  ( timeout "$client_seconds" "$dalrun" --host Acqua --user op1 --password pw1 "$1" > "$1.out" 2> "$1.err"
    echo $? > "$1.rc" ) &
  pids+=($!)
}

run_now() {
  timeout "$client_seconds" "$dalrun" --host Acqua --user op1 --password pw1 "$1" 2>&1
}

wait_clients() {
  local pid
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  pids=()
}

started=$SECONDS
# --- 1. eight writers and two readers ---------------------------------------
prepare
serve
for w in $(seq 0 $((writers - 1))); do
  script writer.dal "w$w.dal" WRITER="$w" ROWS=$rows LOCKMS=1000
  client "w$w.dal"
done
for r in 1 2; do
  script reader.dal "r$r.dal" READS=300
  client "r$r.dal"
done
wait_clients
check_load $writers r1.dal r2.dal
script tally.dal tally.dal WRITERS=$writers
expected=$(for w in $(seq 0 $((writers - 1))); do echo "$w $rows 1 $rows"; done; echo "total $((writers * rows))")
actual=$(run_now tally.dal)
[[ $actual == "$expected" ]] || fail "the table after the load: $actual"
echo "load: $((writers * rows)) rows in $((SECONDS - started)) s, $retries transactions retried for a lock"

# --- 2. a client killed inside its transaction --------------------------------
# The holder then waits in opening a pipe that nothing ever writes: asleep,
# not spinning, until it is killed.
cat > hold.dal <<'DAL'
open database water;
begin;
insert into readings values (90, 1, 9000001);
declare integer until_killed = $openreadonly('never');
DAL
mkfifo never || fail "no pipe for the holder to wait on"
cat > probe.dal <<'DAL'
open database water;
errorctl 2 = 1;
$locktimeout = 0;
delete from readings where writer = 91;
printf('%d', $sqlcode);
DAL
# The waiter first meets the held lock itself, then waits for it in a
# program of its own, whose only request is the insert.
cat > waiter.template <<'DAL'
open database water;
errorctl 2 = 1;
$locktimeout = 0;
insert into readings values (92, @N@, 9200000 + @N@);
printf('%d', $sqlcode);
go
$locktimeout = 30000;
insert into readings values (92, @N@, 9200000 + @N@);
printf('%d', $sqlcode);
DAL

# process_fields PID: the fields of /proc/PID/stat after the program's
# name, the state first, in fields; false once the process is gone.
process_fields() {
  local stat
  { read -r stat < "/proc/$1/stat"; } 2>/dev/null || return 1
  read -ra fields <<< "${stat##*) }"
}

# asleep PID: the process sleeps, waiting on something (state S).
asleep() { process_fields "$1" && [[ ${fields[0]} == S ]]; }

# processor_ticks PID: the processor time the process has used (user and
# system, in clock ticks).
processor_ticks() { process_fields "$1" && echo $((fields[11] + fields[12])); }

# waiting WAITER [SERVER]: the waiter has met the held lock in its first
# program and waits for it in the insert of its second. Over TCP it sleeps
# until the server answers, and the server asleep after it has read the
# request and keeps it waiting. In-process the waiter tries the lock again
# and again itself: once it has spent a tenth of a second of processor time
# since it met the lock, far more than the rest of its second program takes,
# it is in that wait (started_ticks holds its time when it met the lock).
waiting() {
  [[ $(head -1 waiter.out) == "$locked" ]] || return 1
  (($# > 1)) && { asleep "$1" && asleep "$2"; return; }
  local ticks
  ticks=$(processor_ticks "$1") || return 1
  started_ticks=${started_ticks:-$ticks}
  ((ticks - started_ticks >= $(getconf CLK_TCK) / 10))
}

# killed_holder HOST N [SERVER]: a client on HOST holds the write lock and is
# killed while another waits for it; the waiter gets the lock at once and
# the holder's row is gone. A host that hosts.cl1 does not name is the
# in-process dataserver of each client, over D.
killed_holder() {
  local host=$1 n=$2 server=${3:-} held= waited= started_ticks=
  # The holder is dalrun itself, so that the kill reaches it and no other.
  "$dalrun" --host "$host" --user op1 --password pw1 hold.dal > /dev/null 2>&1 &
  local holder=$!
  pids+=($holder)
  for _ in $(seq 100); do
    [[ $(run_on "$host" probe.dal) == "$locked" ]] && { held=1; break; }
    sleep 0.1
  done
  [[ -n $held ]] || fail "$host: the holding client never held the lock"
  sed "s/@N@/$n/g" waiter.template > waiter.dal
  : > waiter.out
  # dalrun itself, so that its state shows; its lock timeout ends its wait.
  "$dalrun" --host "$host" --user op1 --password pw1 waiter.dal > waiter.out 2>&1 &
  local waiter=$!
  pids+=($waiter)
  for _ in $(seq 300); do
    waiting "$waiter" $server && { waited=1; break; }
    sleep 0.1
  done
  [[ -n $waited ]] || fail "$host: the waiter never waited for the lock: $(cat waiter.out)"
  kill -9 "$holder"
  wait "$holder" 2>/dev/null
  for _ in $(seq 400); do kill -0 "$waiter" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$waiter" 2>/dev/null
  wait "$waiter" 2>/dev/null
  [[ $(cat waiter.out) == "$locked"$'\n'0 ]] || fail "$host: the waiter after the holder was killed: $(cat waiter.out)"
  pids=()
}

run_on() {
  timeout "$client_seconds" "$dalrun" --host "$1" --user op1 --password pw1 "$2" 2>&1
}

export BRENVOX_DATA_DIR=$PWD/D
killed_holder Acqua 1 "$server_pid"
killed_holder Vicino 2
unset BRENVOX_DATA_DIR
printf 'open database water;\ncursor c;\nselect count(*) from readings where writer >= 90 into c;\nfetch next of c;\nprint c->1;\n' > left.dal
[[ $(run_now left.dal) == 2 ]] || fail "rows of killed holders and waiters: $(run_now left.dal) (the two waiters' only)"
kill "$server_pid" && wait "$server_pid" 2>/dev/null
server_pid=

# --- 3. the server killed under load -------------------------------------------
prepare
serve
for w in 0 1 2 3; do
  script writer.dal "k$w.dal" WRITER="$w" ROWS=100000 LOCKMS=1000
  client "k$w.dal"
done
# Killed with the load well under way (the clients' output shows only when
# they end).
sleep 3
kill -9 "$server_pid"
wait "$server_pid" 2>/dev/null
server_pid=
wait_clients
serve
script tally.dal tally.dal WRITERS=4
tally=$(run_now tally.dal)
grep -q '^total ' <<< "$tally" || fail "the restarted server: $tally"
for w in 0 1 2 3; do
  seen=$(grep '^committed ' "k$w.dal.out" | tail -1 | cut -d' ' -f2)
  seen=${seen:-0}
  read -r _ count first last <<< "$(grep "^$w " <<< "$tally")"
  # A commit whose answer the kill cut off may be kept too: at most one
  # transaction more than the client saw, and never part of one.
  if ((count != seen && count != seen + 10)) || ((count > 0 && (first != 1 || last != count))); then
    fail "writer $w saw $seen committed, the restarted server holds $count ($first..$last)"
  fi
done
acknowledged=$(cat k*.dal.out | grep -c '^committed')
((acknowledged > 0)) || fail "no commit before the kill"
echo "crash: $acknowledged commits acknowledged before the kill"
exit $((failures > 0))
