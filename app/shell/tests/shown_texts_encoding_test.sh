#!/usr/bin/env bash
# shown_texts_encoding_test.sh APP_FOLDER: the program holds its texts as
# Windows-1252 bytes. A C++ source goes into the program as it is, so the
# program's C++ sources are ASCII and write a shown character as its
# Windows-1252 escape ("verr\xE0"); a UTF-8 "à" there would show as "Ã ".
# The form definitions and the DAL scripts are UTF-8 and are converted where
# they are read in, so each must be UTF-8 that Windows-1252 can show.
set -uo pipefail
app=$1
failed=0

outside_ascii=$(LC_ALL=C grep -rlP --include='*.cpp' --include='*.h' --exclude-dir=tests --exclude-dir=testing \
  '[\x80-\xFF]' "$app")
for source in $outside_ascii; do
  echo "FAIL ${source#"$app"/}: bytes outside ASCII, write them as Windows-1252 escapes:"
  LC_ALL=C grep -nP '[\x80-\xFF]' "$source" | head -5
  failed=1
done

while IFS= read -r -d '' data; do
  if ! iconv -f UTF-8 -t WINDOWS-1252 "$data" >/dev/null 2>&1; then
    echo "FAIL ${data#"$app"/}: not UTF-8 text that Windows-1252 can show"
    failed=1
  fi
done < <(find "$app" \( -name tests -o -name testing \) -prune -o \( -name '*.form' -o -name '*.dal' \) -print0)

exit $failed
