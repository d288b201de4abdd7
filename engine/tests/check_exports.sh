#!/usr/bin/env bash
# Fails when libbrenvox.so exports a symbol outside the CL*, XCL*, xDB* families.
set -euo pipefail
lib=$1
bad=$(nm -D --defined-only "$lib" | awk '{print $3}' | grep -Ev '^(CL|XCL|xDB|xInitDBPack)' | grep -Ev '^(_init|_fini|_edata|_end|__bss_start)$' || true)
if [ -n "$bad" ]; then
  echo "unexpected exports:"; echo "$bad"; exit 1
fi
# The families must be there, too: an empty export list would pass the above.
exported=$(nm -D --defined-only "$lib" | awk '{print $3}')
for name in CLInit CLGetItem CL1_Lib xDBInit xInitDBPack; do
  grep -qx "$name" <<<"$exported" || { echo "missing export: $name"; exit 1; }
done
echo "exports ok"
