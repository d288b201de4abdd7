# Sourced by the dalrun end-to-end tests: a scratch folder with a system
# folder and a working folder (the current folder from here on), no data
# folder from the caller's environment, a clean-up on every exit that stops
# the test's server (server_pid) and removes the scratch folder, and the
# helpers that start the server and check a script's output over TCP and
# in-process.
work=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/system" "$work/run"
cd "$work/run"
export BRENVOX_SYSTEM_DIR="$work/system"
unset BRENVOX_DATA_DIR
failures=0

# start_server DATASERVER [OPTION...]: "dataserver serve" on the data folder D
# over a free loopback port, its process in server_pid and its port in port;
# fails when the port file does not appear in 30 seconds (a sanitizer build
# on a busy two-core machine starts slowly).
start_server() {
  local program=$1
  shift
  rm -f D/port
  "$program" serve D --tcp 127.0.0.1:0 --port-file D/port "$@" 2>/dev/null &
  server_pid=$!
  for _ in $(seq 300); do [[ -s D/port ]] && break; sleep 0.1; done
  port=$(cat D/port 2>/dev/null)
  [[ -n $port ]]
}

# list_server HOST...: "hosts.cl1" names the started server under each host.
list_server() {
  local host
  : > hosts.cl1
  for host in "$@"; do printf '%s:tcp:127.0.0.1:%s\n' "$host" "$port" >> hosts.cl1; done
}

# check NAME SCRIPT EXPECTED COMMAND...: runs COMMAND SCRIPT (check_seconds,
# 20 by default, at most) and compares its output with the file EXPECTED.
check() {
  local name=$1 script=$2 expected=$3
  shift 3
  timeout "${check_seconds:-20}" "$@" "$script" > actual 2>/dev/null
  if ! diff -u "$expected" actual; then
    echo "FAIL $name"
    failures=$((failures + 1))
  fi
}

# check_over_tcp NAME SCRIPT EXPECTED [HOST...]: checks the script run by
# dalrun ($dalrun) as op1 on host Acqua, with "hosts.cl1" naming the started
# server under each HOST (Acqua alone by default).
check_over_tcp() {
  local name=$1 script=$2 expected=$3
  shift 3
  (($#)) || set -- Acqua
  list_server "$@"
  check "$name over tcp" "$script" "$expected" "$dalrun" --host Acqua --user op1 --password pw1
}

# check_in_process NAME SCRIPT EXPECTED: the same with no host file, so the
# in-process dataserver answers over the data folder D.
check_in_process() {
  local name=$1 script=$2 expected=$3
  rm -f hosts.cl1
  check "$name in-process" "$script" "$expected" env BRENVOX_DATA_DIR=D "$dalrun" --host Acqua --user op1 --password pw1
}

# check_both_ways NAME SCRIPT EXPECTED [HOST...]: over TCP, then in-process.
check_both_ways() {
  check_over_tcp "$@"
  check_in_process "$1" "$2" "$3"
}

# expect NAME STATUS PATTERN COMMAND...: runs the command (10 s at most) and
# checks its exit status and that its output matches the extended regex.
expect() {
  local name=$1 want_status=$2 pattern=$3
  shift 3
  local got status
  got=$(timeout 10 "$@" 2>/dev/null)
  status=$?
  if [[ $status != "$want_status" ]] || ! grep -Eq "$pattern" <<<"$got"; then
    echo "FAIL $name: status $status (want $want_status), output:"
    echo "$got"
    failures=$((failures + 1))
  fi
}

# init_server_users DATASERVER: the data folder D with the server
# administrator op1 (password pw1) and the plain user op2 (pw2), as the
# tests of the server statements log in; a failure ends the test.
init_server_users() {
  printf 'pw1\n' | timeout 30 "$1" init D --user op1 > /dev/null || { echo "FAIL init"; exit 1; }
  printf 'pw2\n' | timeout 30 "$1" user add D op2 > /dev/null || { echo "FAIL user add"; exit 1; }
}
