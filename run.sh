#!/usr/bin/env bash
# Installs what is missing, brings the build up to date and opens the main
# program tavrel on its site. On the first run it makes the demonstration
# site with tavrel-admin: the work area AREA1 with a small demonstration
# company and the operator "operatore", whose generated password is shown
# once and kept, readable by its owner alone, beside the site (the first
# login replaces it with one of the operator's own); the bulk-billing
# keyword and the customer-deletion keyword are generated too and shown
# once. BRENVOX_DATA_DIR names another site; it also points dalrun and
# tavrel-admin at it.
set -euo pipefail
cd "$(dirname "$0")"
./install-packages.sh
programs=(tavrel tavrel-admin dalrun dataserver gavrotti stampa nerbal)
# The first build shows its progress; later ones only say what they do, as
# they mostly find everything up to date. The build itself configures the
# tree again when a CMakeLists.txt has changed.
if [ ! -e build/CMakeCache.txt ] || [ ! -x build/app/shell/tavrel ]; then
  echo "Building ${programs[*]} in build/ with every core (a first build takes a while) ..."
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build -j "$(nproc)" --target "${programs[@]}"
else
  echo "Bringing ${programs[*]} in build/ up to date ..."
  cmake --build build -j "$(nproc)" --target "${programs[@]}" >/dev/null
fi

export BRENVOX_DATA_DIR="${BRENVOX_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/tavrel/site}"
operator=operatore
password_file="$BRENVOX_DATA_DIR.operator-password"
# Letters and digits from the kernel's random source, cut to length.
random_text() {
  local text
  text=$(head -c 512 /dev/urandom | tr -dc "$1")
  printf '%s' "${text:0:$2}"
}
if [ ! -e "$BRENVOX_DATA_DIR" ]; then
  mkdir -p "$(dirname "$BRENVOX_DATA_DIR")"
  # Eight characters: the longest password a login carries.
  (umask 077 && random_text 'A-Za-z0-9' 8 >"$password_file" && echo >>"$password_file")
  keyword=$(random_text 'a-z0-9' 12)
  deletion_keyword=$(random_text 'a-z0-9' 12)
  echo "Making the demonstration site $BRENVOX_DATA_DIR ..."
  if ! build/app/admin/tavrel-admin init "$BRENVOX_DATA_DIR" --operator "$operator" --demo <"$password_file" ||
     ! printf '%s\n' "$keyword" | build/app/admin/tavrel-admin keyword "$BRENVOX_DATA_DIR" ||
     ! printf '%s\n' "$deletion_keyword" |
       build/app/admin/tavrel-admin keyword "$BRENVOX_DATA_DIR" --customer-deletion; then
    rm -rf "$BRENVOX_DATA_DIR" "$password_file"
    exit 1
  fi
  echo "Made the site with the work area AREA1. Its operator is \"$operator\" with the password $(cat "$password_file")"
  echo "(kept in $password_file, readable by you alone; it is not shown again)."
  echo "At the first login type a password of your own (up to 8 characters, at least 6 with a digit) into"
  echo "\"Nuova Password\" and \"Riscrivi nuova password\": the demonstration company's rules count the"
  echo "generated one as expired. From then on only your own password logs in: the file keeps the generated"
  echo "one, which is refused (\"Invalid login parameters\"); README.md says how an administrator sets a"
  echo "forgotten password."
  echo "The keyword of \"Elabora periodo\" is $keyword (kept only as a hash: it is not shown again;"
  echo "build/app/admin/tavrel-admin keyword $BRENVOX_DATA_DIR sets a new one)."
  echo "The keyword that deletes a whole customer on the customer form is $deletion_keyword (kept the same way;"
  echo "build/app/admin/tavrel-admin keyword $BRENVOX_DATA_DIR --customer-deletion sets a new one)."
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "There is no desktop to open tavrel on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "Run ./run.sh in a desktop session, or on a virtual display: xvfb-run -a ./run.sh" >&2
  exit 2
fi
echo "Opening tavrel on $BRENVOX_DATA_DIR: log in to the work area AREA1 as \"$operator\"."
exec build/app/shell/tavrel
