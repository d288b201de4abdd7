#!/usr/bin/env bash
# Compiler launcher of the targets that make precompiled headers:
#   precompiled_header_sum.sh ROOT COMPILER ARGS...
# Runs the compile as asked; when it makes a precompiled header OUT, writes
# OUT.sum, which the compiler cache hashes in place of OUT for the files
# that use it. The header itself names its inputs by full path, so the same
# header made in another clone differs in bytes; the sum stands for what
# makes its content instead: the compiler, the command with the clone's
# folder left out, and every file it read (the clone's folder left out of
# their names). The header is never taken from the cache: one made in
# another clone would name that clone's files.
set -euo pipefail
root=$1
shift
"$@"
out= depfile= emits=
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case ${args[i]} in
    -o) out=${args[i + 1]} ;;
    -MF) depfile=${args[i + 1]} ;;
    -emit-pch) emits=1 ;;
  esac
done
[[ $emits && $out && $depfile ]] || exit 0
compiler=$(readlink -f "$(command -v "$1")")
text=$(
  "$1" --version
  stat -c '%s %Y' "$compiler"
  printf '%s\n' "${args[@]}"
  # The dependency file: "target: a b \" lines, one or more names a line.
  sed -e '1s/^[^:]*://' -e 's/\\$//' "$depfile" | tr -s ' \t' '\n\n' | sed '/^$/d' | sort -u |
    while IFS= read -r file; do sha256sum "$file"; done
)
printf '%s\n' "${text//"$root"/@ROOT@}" | sha256sum | cut -d' ' -f1 > "$out.sum.new"
mv "$out.sum.new" "$out.sum"
