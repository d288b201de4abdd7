#!/usr/bin/env bash
# run_golden.sh DALRUN SCRIPT.dal [FIXED_CLOCK_DALRUN]: runs the script in a
# fresh working folder with a fresh system folder and compares the output
# with SCRIPT.out. With SCRIPT.now beside it the script runs through the
# fixed-clock dalrun at the milliseconds that file holds. Local time is UTC.
set -euo pipefail
dalrun=$1
script=$2
fixed_clock=${3:-}
expected=${script%.dal}.out
now_file=${script%.dal}.now
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/system" "$work/run"
cd "$work/run"
export TZ=UTC
if [[ -f $now_file ]]; then
  [[ -n $fixed_clock ]] || { echo "no fixed-clock dalrun for $now_file" >&2; exit 1; }
  dalrun=$fixed_clock
  export DALRUN_FIXED_NOW=$(<"$now_file")
fi
BRENVOX_SYSTEM_DIR="$work/system" "$dalrun" "$script" > "$work/actual" || true
diff -u "$expected" "$work/actual"
