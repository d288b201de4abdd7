#!/usr/bin/env bash
# make_demo_site.sh TAVREL_ADMIN DIR: a fresh demonstration site for the
# forms' scenarios, made once per test run: DIR/system (the engine's system
# folder with the session scripts) and DIR/data (the data folder), operator
# "mario" with password "mario1", work area AREA1. Each scenario copies it.
set -euo pipefail
admin=$1
dir=$2
rm -rf "$dir"
mkdir -p "$dir/system"
export BRENVOX_SYSTEM_DIR=$dir/system
printf 'mario1\n' | timeout 120 "$admin" init "$dir/data" --operator mario --area AREA1 --demo > /dev/null
echo "demo site in $dir"
