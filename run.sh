#!/usr/bin/env bash
# Installs what is missing, brings the build up to date and runs
# examples/hello.dal through dalrun, then examples/demo_query.dal against
# the in-process dataserver as the DBA user. On the first run it makes the
# embedded data folder that the in-process dataserver serves: a DBA user
# "dba" whose generated password is kept owner-only beside the folder and
# shown once, and the demonstration database "demo"
# (examples/demo_database.fixture).
set -euo pipefail
cd "$(dirname "$0")"
./install-packages.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target dalrun dataserver >/dev/null

export BRENVOX_DATA_DIR="${BRENVOX_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/brenvox/data}"
password_file="$BRENVOX_DATA_DIR.dba-password"
if [ ! -e "$BRENVOX_DATA_DIR" ]; then
  mkdir -p "$(dirname "$BRENVOX_DATA_DIR")"
  # Eight letters and digits: the longest password a login carries.
  password=$(head -c 64 /dev/urandom | base64 -w0 | tr -dc 'A-Za-z0-9')
  (umask 077 && printf '%s\n' "${password:0:8}" >"$password_file")
  if ! build/dataserver/dataserver init "$BRENVOX_DATA_DIR" --user dba <"$password_file" ||
     ! build/dataserver/dataserver fixture "$BRENVOX_DATA_DIR" demo examples/demo_database.fixture --create dba; then
    rm -rf "$BRENVOX_DATA_DIR" "$password_file"
    exit 1
  fi
  echo "Made the data folder $BRENVOX_DATA_DIR with the database \"demo\"."
  echo "Its DBA user is \"dba\" with the password $(cat "$password_file")"
  echo "(kept in $password_file, readable by you alone; it is not shown again)."
  echo "Connect with: build/tools/dalrun/dalrun --host demo --user dba --password-stdin <\"$password_file\""
fi
build/tools/dalrun/dalrun examples/hello.dal
if [ -r "$password_file" ]; then
  echo
  echo "The demonstration database, queried in-process (examples/demo_query.dal):"
  # No hosts-file line names "demo": the engine's own dataserver answers.
  exec build/tools/dalrun/dalrun --host demo --user dba --password-stdin examples/demo_query.dal <"$password_file"
fi
