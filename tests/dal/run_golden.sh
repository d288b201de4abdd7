#!/usr/bin/env bash
# run_golden.sh DALRUN SCRIPT.dal: runs the script in a fresh working folder
# with a fresh system folder and compares the output with SCRIPT.out.
set -euo pipefail
dalrun=$1
script=$2
expected=${script%.dal}.out
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/system" "$work/run"
cd "$work/run"
BRENVOX_SYSTEM_DIR="$work/system" "$dalrun" "$script" > "$work/actual" || true
diff -u "$expected" "$work/actual"
