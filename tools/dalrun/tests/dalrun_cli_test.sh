#!/usr/bin/env bash
# dalrun_cli_test.sh DALRUN: the command line of dalrun as callers use it:
# programs from standard input, cut at "go" lines, the exit status, and
# several files in one run. Runs in a fresh working and system folder.
set -uo pipefail
dalrun=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/system" "$work/run"
cd "$work/run"
export BRENVOX_SYSTEM_DIR="$work/system"
failures=0

# expect NAME STATUS EXPECTED_OUTPUT INPUT [ARGUMENTS...]: runs dalrun with
# INPUT on standard input and compares its output and exit status.
expect() {
  local name=$1 want_status=$2 want=$3 input=$4
  shift 4
  local got status
  got=$(printf '%b' "$input" | "$dalrun" "$@" 2>/dev/null)
  status=$?
  if [[ $status != "$want_status" || $got != "$want" ]]; then
    echo "FAIL $name: status $status (want $want_status)"
    diff <(printf '%s\n' "$want") <(printf '%s\n' "$got")
    failures=$((failures + 1))
  fi
}

expect "sum from standard input" 0 '3' 'print 1+2;\n'
expect "a value per line" 0 $'ab\n$NULL' "print 'ab', \$NULL;\n"
expect "run-time error on line 3" 1 $'1\nerror -12124: "API"@client, line 3: Divide by zero' \
  'print 1;\n\nprint 1/0;\nprint 2;\n'
# A failed program does not stop the run; the status still says it failed.
expect "the run goes on after a failure" 1 $'error -12124: "API"@client, line 1: Divide by zero\nnext' \
  "print 1/0;\ngo\nprint 'next';\n"
# Only a line that reads exactly "go" cuts (a CR before the line end is
# allowed); the line count starts again in each program.
expect "go lines" 1 $'a\nerror -10005: "API"@client, line 3: \'(\' token expected in place of \'print\'' \
  "print 'a';\r\ngo\r\nprint 'b';\n go\nprint 1/0;\n"

printf "print 'one';\n" > one.dal
printf "print 'two';\ngo\nprint 'three';\n" > two.dal
expect "files in order, standard input unread" 0 $'one\ntwo\nthree' "print 'stdin';\n" one.dal two.dal
expect "a missing file" 2 "" "" missing.dal
expect "an unknown option" 2 "" "" --colour one.dal

exit $((failures > 0))
