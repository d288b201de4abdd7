#!/usr/bin/env bash
# terminal_file_test.sh DALRUN TAVREL_ADMIN: TermOut puts its file in the
# place of the path in one step, on a site made by tavrel-admin. An old
# regular file there is replaced; a symbolic link there is refused with an
# error naming the path, and neither the link nor its target changes (the
# same for a folder); no half-written file is left beside the path.
source "$(dirname "$0")/local_site.sh" "$@"

cat > round.dal <<'DAL'
open database AREA1;
insert into ana__ute (utposiz, ututent, utdatin, ut_giro, ut_prog, utmatco) values (9601, 'ROSSI MARIO', '01012020', 96, 1, 'M9601');
DAL
run round.dal > /dev/null
printf "open database AREA1;\nTermOut('%s', '01042024', , , 96, , '');\nprint 'written';\n" Giro96.txt > out.dal

# An old file is replaced by the new records.
printf 'old\n' > Giro96.txt
got=$(run out.dal)
[[ $got == written ]] || fail "over an old file: '$got'"
[[ $(head -c 2 Giro96.txt) == 96 && ! -L Giro96.txt ]] || fail "the old file was not replaced: '$(cat Giro96.txt)'"

# A link to another file, and a folder, are refused and stay as they were.
printf 'precious\n' > target.txt
rm Giro96.txt
ln -s target.txt Giro96.txt
got=$(run out.dal)
[[ $got == *"Il file Giro96.txt non è un file normale"* ]] || fail "through a link: '$got'"
[[ -L Giro96.txt && $(cat target.txt) == precious ]] || fail "the link or its target changed: '$(cat target.txt)'"
rm Giro96.txt
mkdir Giro96.txt
got=$(run out.dal)
[[ $got == *"Il file Giro96.txt non è un file normale"* && -d Giro96.txt ]] || fail "over a folder: '$got'"
[[ ! -e Giro96.txt.nuovo ]] || fail "a refused run left its new file"

((failures == 0))
