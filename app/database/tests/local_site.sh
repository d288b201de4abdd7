# Sourced by the tests that run dalrun sessions in-process on a site of
# their own, with DALRUN and TAVREL_ADMIN as the test's first arguments:
# makes the site D (operator mario, password mario1) in a scratch folder
# that is the current folder from here on, and offers
#   fail TEXT...   says FAIL and counts the failure
#   run FILE...    one session, its output in UTF-8 (dalrun prints the
#                  system's Windows-1252 texts as they are)
set -uo pipefail
dalrun=$1
admin=$2
source "$(dirname "${BASH_SOURCE[0]}")/../../../dataserver/tests/scratch_folders.sh"

printf 'mario1\n' | timeout 120 "$admin" init D --operator mario > /dev/null || { echo "FAIL init"; exit 1; }
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}
run() {
  timeout 60 env BRENVOX_DATA_DIR=D "$dalrun" --host Acqua --user mario --password mario1 "$@" 2>&1 |
    iconv -f WINDOWS-1252 -t UTF-8
}
