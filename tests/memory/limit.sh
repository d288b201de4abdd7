#!/usr/bin/env bash
# limit.sh DALRUN: a program whose values grow without end stops with "Out
# of memory" at the pool's configured limit (page size and page count from
# the local environment store) instead of taking the machine's memory. The
# address-space cap turns a missing limit into a failure, not a swap storm.
set -euo pipefail
dalrun=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/system" "$work/run"
cd "$work/run"
export BRENVOX_SYSTEM_DIR="$work/system"
ulimit -v 1000000

# The pool reads its settings when it starts, so a first run stores them.
"$dalrun" > /dev/null <<'DAL'
$putenv('client.env', 311, '1048576');
$putenv('client.env', 312, '4');
DAL

actual=$("$dalrun" <<'DAL' || true
global integer depth = 0;
procedure grow(n) { char[60000] held = 'x'; depth = n; grow(n + 1); } end procedure grow;
grow(1);
go
/* A few megabytes hold some 60 calls. */
print depth > 10 and depth < 200;
DAL
)
expected='error -10112: "API"@client, line 2: Out of memory
$TRUE'
diff -u <(echo "$expected") <(echo "$actual")
